#pragma once

#include "foundation/DekkhotellUtvalgView.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

// The conditions of the mail-out window's three selections, as the customer data module
// turns them into the slots and bound values of its mailing queries. Empty texts, null
// dates and negative ids are "not chosen".

// Which consent a recipient must have given for the channel, when the consent box is
// ticked and shown.
enum class TUtsendelseSamtykke { Ingen, Sms, Epost };

// Inspection reminders of one control month.
struct TPkkUtvalg
{
    int aar = 0;
    int maaned = 0; // 1-12
    bool tung = false; // "> 3500 (hvert år)"
    int kunKuId = -1; // "Kunden du står på"
    int utelukkVgId = -1; // buyers of this article group are left out
    QString utelukkVarenr; // ... and of this article (when it exists)
    QDate handletSiden; // "Har handlet siden:"
    int kgId = -1; // discount agreement (customer group)
    bool kunUtenMobilEpost = false; // "Ved brev, send kun til de uten mobil eller e-post"
    QString postFra = QStringLiteral("0000"), postTil = QStringLiteral("ZZZZ");
    TUtsendelseSamtykke samtykke = TUtsendelseSamtykke::Ingen;

    // "yyyymm" and the first day of the month.
    QString regnr() const;
    QDate kontrolldato() const { return QDate(aar, maaned, 1); }
};

using TDekkhotellUtvalg = TDekkhotellSqlUtvalg;

// Customer letters.
struct TKundebrevUtvalg
{
    bool enPrKunde = true; // "En utsending pr. kunde"
    int kunKuId = -1;
    QString postFra = QStringLiteral("0000"), postTil = QStringLiteral("ZZZZ");
    int kgId = -1; // "Utvalg på rabattavtale"
    QDate handletFra, handletTil; // "Handlet i periode:"
    QString varegruppe; // "Handlet i varegruppe:" (by name)
    QString varenr; // "Handlet vare:"
    bool ikkeHandlet = false; // "Lag utvalg på de som ikke har handlet basert på utvalget over"
    int bmId = -1; // make, page "Utvalg på bilmodeller"
    QString modell; // begins with, in capitals
    int aarFra = 0, aarTil = 0; // first registration year
    TUtsendelseSamtykke samtykke = TUtsendelseSamtykke::Ingen;
    // Chosen on the page "Utvalg fra Dekkhotell": the tyre hotel's search instead.
    bool fraDekkhotell = false;
    TDekkhotellUtvalg dekkhotell;
};

// Consent requests.
struct TSamtykkeUtvalg
{
    // The consent columns, in the order of the window's boxes: customers missing any of
    // the ticked ones.
    bool mangler[7] = {};
    QDate handletSiden;
    int kgId = -1;
    int ktId = -1;
    bool kunUtenEpost = false; // "Velg kun de som ikke har e-post adresse"
};

// The consent columns of KUNDE in the order of the window's boxes.
extern const char *const kSamtykkeKolonner[7];
