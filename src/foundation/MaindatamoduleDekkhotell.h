#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// What the tyre-hotel rules of the main data module adjust in the tyre-hotel window.
// The window registers one as Maindatamodule->DekkhotellView while it exists; without
// it (headless, or the window closed) the rules only work on the data.
class TDekkhotellView
{
public:
    virtual ~TDekkhotellView() = default;

    // A new agreement: the "Send velkomstmelding" button hidden, the agreement page
    // shown (one page in a standard installation, another otherwise) and the cursor in
    // the customer number.
    virtual void NyAvtale(bool standard) = 0;
    // btnVelkomstmelding.
    virtual void SetVelkomstmeldingVisible(bool on) = 0;
    // gbReservasjon, the period group.
    virtual void SetReservasjonEnabled(bool on) = 0;
    // dbnDHRes, the period navigator.
    virtual void SetReservasjonNavigatorVisible(bool on) = 0;
    // pnlDekk and pnlOrdrelinje, the tyre and order-line panels.
    virtual void SetDekkOgOrdrelinjerEnabled(bool on) = 0;
    // edInnkallingsId and edInnkallingsTid, the recall fields (null: empty).
    virtual void SetInnkalling(const QVariant &id, const QVariant &tid) = 0;
    // The two tyre-pressure-sensor columns, by name: their width now and a new one
    // (0 hides a column).
    virtual int TpmsKolonnebredde(const QString &kolonne) const = 0;
    virtual void SetTpmsKolonnebredde(const QString &kolonne, int bredde) = 0;
    // gbForrigeSessong, the previous-season group.
    virtual void SetForrigeSesongVisible(bool on) = 0;
    // dxDBEpost and dxDBMobil: marked when recalls go that way and the address is empty.
    virtual void MerkEpost(bool merket) = 0;
    virtual void MerkMobil(bool merket) = 0;
    // The agreement list qryDekkhotellListe read again and positioned on the agreement.
    virtual void OppdaterAvtaleliste(int dhaId) = 0;
};

// The tyre hotel's selection as the mail-outs reuse it: the fragment for a WHERE clause
// that already ends in a condition, the values bound beside it (":dh_…") and the
// ordering for "order by".
struct TDekkhotellSqlUtvalg
{
    QString sSelection;
    QVariantMap params;
    QString sOrder;
};

// Registered by the tyre-hotel window as Maindatamodule->DekkhotellUtvalgView while it
// exists (null while it is closed).
class TDekkhotellUtvalgView
{
public:
    virtual ~TDekkhotellUtvalgView() = default;
    virtual TDekkhotellSqlUtvalg MakeSqlSelection() = 0;
    // cbDekkPaaBilen: the wheels of the previous season's period.
    virtual bool DekkPaaBilen() const = 0;
};
