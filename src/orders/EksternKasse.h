#pragma once

class TFaktureringMiljo;
class TOrdreDataModule;

// Hands the current cash order of the module to the outside cash register chosen by
// IN_KASSASYSTEM (1 the Duell cash system, 2 another system that only locks it).
class TEksternKasse
{
public:
    explicit TEksternKasse(TOrdreDataModule &om, TFaktureringMiljo *miljo = nullptr);

    // The hand-over; the order row is read again at the end. An order whose hand-over
    // failed goes back to status 2 unless the work order reached the service already.
    void OverforTilEksternKasse();
    bool OverforOrdreTilDuell();
    // klarSjekket: the invoicing check already passed in this hand-over, so its questions
    // are not asked twice.
    bool RegistrerKontantsalgEksternKasse(bool klarSjekket = false);
    bool SettOrdreOverfortTilKasse();

private:
    int orId() const;
    bool arbeidsordreSendt() const;
    void tilbakeTilOrdre(bool overfort);

    TOrdreDataModule &m_om;
    TFaktureringMiljo *m_miljo;
};
