/*
 * Turns a directory hit for a phone number into field values on the current customer row. The
 * lookup runs in a fixed order: prompt, search, duplicate check, edit mode, fill. Each earlier
 * step can end it before the fill. The duplicate check gets a reduced card, while the fill reads
 * the full one and writes to the dataset it is given, which must already be in editing.
 */
#include "KundeEniro.h"

#include "KundeDataModule.h"
#include "foundation/Innstill.h"
#include "frmKunde.h"
#include "platform/Conversions.h"
#include "shared/SharedDialogs.h"
#include "orders/OrdreHusket.h"
#include "platform/data/dataset.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "services/EniroSearch.h"

// Carries over just the names and postal codes, untrimmed and in their original case; the phone
// number goes to the duplicate check separately.
TVCard DuplikatKort(const platform::VCard &card)
{
    TVCard v;
    v.FirstName = card.Name.FirstName;
    v.SurName = card.Name.SurName;
    for (const platform::VCardAddress &a : card.Addresses)
        v.Addresses.append({a.PostalCode});
    return v;
}

void FyllKundeFraVCard(platform::Dataset &kunde, const platform::VCard &card,
                       const QString &sTelefonNr)
{
    // Without a stored setting, names and address lines become upper case. The postal code,
    // numbers and e-mail address are only trimmed.
    const bool store = Innstill().IN_STORE_BOKSTAVER().boolOr(true);
    auto tekst = [store](const QString &s) { return store ? s.trimmed().toUpper() : s.trimmed(); };
    auto sett = [&kunde](const char *felt, const QString &verdi) {
        kunde.fieldByName(QString::fromLatin1(felt)).setValue(verdi);
    };

    const QString fornavn = tekst(card.Name.FirstName);
    const QString etternavn = tekst(card.Name.SurName);
    // A hit without a first name, such as a firm, is stored under its surname alone. Otherwise
    // "Kari" and "Nordmann" give "KARI NORDMANN" by default, and "NORDMANN KARI" with the surname
    // setting on.
    if (fornavn.isEmpty())
        sett("KU_NAVN", etternavn);
    else if (Innstill().IN_ENIRO_ETTERNAVN().boolOr(false))
        sett("KU_NAVN", etternavn + QLatin1Char(' ') + fornavn);
    else
        sett("KU_NAVN", fornavn + QLatin1Char(' ') + etternavn);

    // A hit without an address leaves the row's address fields as they were.
    if (!card.Addresses.isEmpty()) {
        const platform::VCardAddress &a = card.Addresses.first();
        sett("KU_ADRESSE1", tekst(a.StreetAddress));
        sett("KU_ADRESSE2", tekst(a.POBox));
        sett("KU_PO_ID", a.PostalCode.trimmed());
    }

    const QString nummer = sTelefonNr.trimmed();
    const bool mobil = nummer.startsWith(QLatin1Char('4')) || nummer.startsWith(QLatin1Char('9'));
    // A typed number starting with 4 or 9 goes to KU_MOBIL, and KU_TELEFON comes from a matching
    // card entry. Any other typed number goes to KU_TELEFON, and KU_MOBIL comes from a CELL entry.
    // When several entries match, the last one wins.
    for (const platform::VCardTelephone &t : card.Telephones) {
        if (mobil) {
            if (t.hasExactly({"HOME", "PREF"}) || t.hasExactly({"WORK", "PREF"}) ||
                t.hasExactly({"VOICE"}))
                sett("KU_TELEFON", t.Number.trimmed());
        } else {
            sett("KU_TELEFON", nummer);
        }
        if (t.hasExactly({"FAX"}))
            sett("KU_TELEFAKS", t.Number.trimmed());
        if (mobil)
            sett("KU_MOBIL", Conversions::MakeValidPhoneNo(nummer));
        else if (t.hasExactly({"CELL"}))
            sett("KU_MOBIL", Conversions::MakeValidPhoneNo(t.Number.trimmed()));
    }
    if (!card.EmailAddresses.isEmpty())
        sett("KU_EPOST", card.EmailAddresses.first().trimmed());
}

void KundeEniroOppslag(TfrmKunde &window)
{
    (void)window;
    if (!KundeDataModule)
        return;
    QString nummer = OrdreHusket().sNyOrdreKunde;
    // Cleared before the prompt, so a number handed over by the order is offered once, even if the
    // user cancels.
    OrdreHusket().sNyOrdreKunde.clear();
    const QString tekst = QStringLiteral("Skriv inn telefon- eller mobilnummeret til kunden du "
                                         "vil opprette");
    if (!platform::prompts().inputText(tekst, tekst, nummer, false) || nummer.trimmed().isEmpty())
        return;

    const std::unique_ptr<TEniroSearch> eniroSearch = TEniroSearch::FraInnstillinger();
    if (!eniroSearch->SearchByNumber(nummer)) {
        platform::showMessage(QStringLiteral("Oppslaget i telefonkatalogen feilet: ") +
                              eniroSearch->LastError());
        return;
    }
    if (eniroSearch->Count() == 0) {
        platform::showMessage(QStringLiteral("Finner ingen navn på nummer: ") + nummer +
                              QStringLiteral(", sjekk at nummer er skrevet rett!"));
        return;
    }
    // The customer window takes the last hit; the order's panel lets the user choose.
    const platform::VCard &kort = *eniroSearch->GetVCard(eniroSearch->Count() - 1);
    platform::Dataset &kunde = *KundeDataModule->tblKunde;
    int funnetKundeId = -1;
    if (!SharedDialogs::SjekkOmKundeIkkeEksisterer(
            DuplikatKort(kort), &kunde, QStringLiteral("KU_NAVN"), nummer, funnetKundeId)) {
        // Declining to change an existing customer ends its edit; declining a duplicate
        // leaves the new row for the user.
        if (funnetKundeId == -1 && kunde.isEditing())
            kunde.cancel();
        return;
    }
    // A row already in editing, such as a new one, keeps its pending values.
    if (!kunde.isEditing())
        kunde.edit();
    FyllKundeFraVCard(kunde, kort, nummer);
}
