/*
 * Turns phone-directory hits into the cards the customer panel works with, and gives that panel
 * its lookups as callbacks. A search yields cards that each keep their source vCard, which the
 * chooser is later handed back. The callbacks capture nothing, so they share no state.
 */
#include "OrdrekundeKatalog.h"

#include "customers/KundeEniro.h"
#include "customers/frmVelgEniroKunde.h"
#include "frmOrdrekunde.h"
#include "platform/errors.h"
#include "services/BisnodeBileier.h"
#include "services/EniroSearch.h"

TKatalogKort KatalogKort(const platform::VCard &card)
{
    TKatalogKort k;
    k.Card = DuplikatKort(card);
    k.VCard = card;
    // Only the first address counts; without one, street and box stay as constructed.
    if (!card.Addresses.isEmpty()) {
        k.Street = card.Addresses.first().StreetAddress;
        k.PostOfficeBox = card.Addresses.first().POBox;
    }
    for (const platform::VCardTelephone &t : card.Telephones) {
        TKatalogTelefon p;
        p.Number = t.Number.trimmed();
        p.Home = t.has("HOME");
        p.Work = t.has("WORK");
        p.Preferred = t.has("PREF");
        p.Voice = t.has("VOICE");
        p.Fax = t.has("FAX");
        p.Cellular = t.has("CELL");
        k.Phones << p;
    }
    for (const QString &e : card.EmailAddresses)
        k.Emails << e.trimmed();
    return k;
}

void SettKatalogtjenester(TfrmOrdrekunde &panel)
{
    panel.EniroSok = [](const QString &query, bool byNumber) {
        // Built anew for each search; the hits are copied into `treff` before it is destroyed.
        const std::unique_ptr<TEniroSearch> eniroSearch = TEniroSearch::FraInnstillinger();
        const bool ok =
            byNumber ? eniroSearch->SearchByNumber(query) : eniroSearch->SearchByName(query);
        // Since a failed search throws, an empty list means a search without hits.
        if (!ok)
            throw platform::Error(QStringLiteral("Oppslaget i telefonkatalogen feilet: ") +
                                  eniroSearch->LastError());
        QList<TKatalogKort> treff;
        for (int i = 0; i < eniroSearch->Count(); ++i)
            treff << KatalogKort(*eniroSearch->GetVCard(i));
        return treff;
    };
    panel.VelgKort = [](const QList<TKatalogKort> &kort) {
        // Same order as `kort`, so a position fits both lists.
        QList<platform::VCard> cards;
        for (const TKatalogKort &k : kort)
            cards << k.VCard;
        return ValgtVCardNo(cards);
    };
    panel.OpprettBisNodeKunde = [](const QString &regnr, TBisnodeKunde &kunde) {
        kunde = BisnodeBileier::OpprettBisNodeKunde(regnr);
        // Reached whenever the lookup did not throw, whatever it put in `kunde`.
        return true;
    };
}
