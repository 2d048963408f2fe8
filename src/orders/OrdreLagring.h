#pragma once

#include <QString>
#include <QStringList>

// What storing an order asks of the main window, the order window and its customer
// panel. The order data module reaches them only through this, so the storing rules run
// headless; the default reads the main window and finds the order window's controls by
// name when they are there, and does nothing otherwise.
class TOrdreLagringContext
{
public:
    virtual ~TOrdreLagringContext() = default;

    // The order window is the active docked window; a refusal then speaks of the order
    // in front of the user, otherwise of the one left in the order window.
    virtual bool OrdrevinduAktivt() const;
    // The order window has been created.
    virtual bool OrdrevinduFinnes() const;
    // Its page control pcTop shows the header tab tsOrdrehode.
    virtual void VisOrdrehode();
    // Its employee field dblcOR_AN_ID can take the focus.
    virtual bool AnsattfeltKanFokuseres() const;
    // Its text pages return to their normal size (dbmTekstOrdreExit).
    virtual void TeksterNormalStorrelse();
    // Its time-clock button sbStempling and time-clock total dbtTotStempling.
    virtual void SetStemplingSynlig(bool knapp, bool total);

    // The order-customer panel has been created; its customer field dblcOrdreKunde,
    // which takes the focus when it is visible and can.
    virtual bool KundepanelFinnes() const;
    virtual QString KundefeltTekst() const;
    virtual void FokuserKundefelt();

    // The status-bar text statusbarOrdrenr.
    virtual void SetStatusOrdrenr(const QString &text);
    // The status-bar text barbtnStatusbarCarInfo.
    virtual void SetStatusBil(const QString &text);

    // The head office's credit limit check; false with its message when the order
    // would pass the limit or the head office could not be asked.
    virtual bool SjekkKredittgrense(const QString &avdeling, const QString &bruker,
                                    const QString &kundeNr, double belop, int status,
                                    QString &melding);
    // The credit check's message with the heading "Kredittsjekk", as a warning or an
    // error (MolvexMessageDlgBareOkBtn).
    virtual void VisKredittsjekk(const QString &melding, bool feil);
    // Runs the main window's accounts-receivable action and, when it succeeds, sets the
    // receivables window to the customer's open items.
    virtual void VisApnePoster(int kuId);
    // The main window counts internal orders and appointments again.
    virtual void SjekkInternOrdrerOgAvtaler();
    // The main data module's current tyre-hotel reservation is read again.
    virtual void OppdaterDekkhotellReservasjon();
};
