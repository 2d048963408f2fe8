/*
 * Holds the table that the settings window's plain editors are built from, together with the group
 * titles and the naming of editors. TfrmInnstill::buildFields walks the table twice, first to lay
 * out group boxes on their pages and then to create and bind the editors. The order of the entries
 * is therefore the order on screen. Tabs and groups are tied to widgets purely by name, so a
 * misspelt name gives no compile error.
 */
#include "foundation/frmInnstillFields.h"

namespace InnstillFields {

// The table is built on the first call and the same one is returned by reference after that, so
// callers may keep references to its entries.
const std::vector<Def> &All()
{
    using K = Kind;
    // An entry gives column, caption, kind, page, group and width in pixels, where 0 leaves the
    // natural width. To add a field, name a page that exists in pcMain and a group listed in
    // GroupTitle, and place the entry where it should appear within its group. Captions are read
    // as UTF-8 because of letters such as ø; the other names are read as Latin-1.
    static const std::vector<Def> defs = {
        // Company data
        {"IN_NAVN", "Firmanavn:", K::Text, "tsGenerelt", "gbFirma", 300},
        {"IN_ADRESSE1", "Besøksadresse:", K::Text, "tsGenerelt", "gbFirma", 300},
        {"IN_ADRESSE2", "Postadresse:", K::Text, "tsGenerelt", "gbFirma", 300},
        {"IN_ADRESSE3", "Postnr og sted:", K::Text, "tsGenerelt", "gbFirma", 300},
        {"IN_TELEFON", "Telefon:", K::Text, "tsGenerelt", "gbFirma", 150},
        {"IN_TELEFAX", "Telefaks:", K::Text, "tsGenerelt", "gbFirma", 150},
        {"IN_ORGNR", "Organisasjonsnr:", K::Text, "tsGenerelt", "gbFirma", 150},
        {"IN_BANK", "Bankforbindelse:", K::Text, "tsGenerelt", "gbFirma", 300},
        {"IN_BANKKONTO", "Bankonto:", K::Text, "tsGenerelt", "gbFirma", 150},
        {"IN_POSTKONTO", "Postgiro konto:", K::Text, "tsGenerelt", "gbFirma", 150},
        // General settings
        {"IN_MVASATS", "Mva %", K::Number, "tsGenerelt", "gbtilleggsinfo1", 80},
        {"IN_MATERIALSATS", "Verkstedmateriell %", K::Number, "tsGenerelt", "gbtilleggsinfo1", 80},
        {"IN_DATOFORMAT", "Datoformat", K::Text, "tsGenerelt", "gbtilleggsinfo1", 120},
        {"IN_FLYTTALLFORMAT", "Desimaltall format", K::Text, "tsGenerelt", "gbtilleggsinfo1", 120},
        {"IN_KONTANT_KU_ID", "Kontant kunde nr.", K::Number, "tsGenerelt", "gbtilleggsinfo1", 100},
        {"IN_FAST_VA_ID", "Vare som alltid legges på ordre", K::Text, "tsGenerelt",
         "gbtilleggsinfo1", 150},
        {"IN_LEVERINGSKONTROLL", "Leveringskontroll:", K::Check, "tsGenerelt", "gbtilleggsinfo2",
         0},
        {"IN_KUNENHURTIGVARE", "Tillat kun 1 hurtigvare pr. ordre", K::Check, "tsGenerelt",
         "gbtilleggsinfo2", 0},
        {"IN_VELGKONTAKTKUNDE", "Alltid foreslå kontantkunde ved ny ordre", K::Check, "tsGenerelt",
         "gbtilleggsinfo2", 0},
        {"IN_AUTOORDRELINJEMEKANIKER", "Alltid spør om fordeling av arbeidstid pr. mekaniker.",
         K::Check, "tsGenerelt", "gbtilleggsinfo2", 0},
        // Services and their logins
        {"IN_PROXY_PASSWORD", "Passord", K::Secret, "tsProxy", "gbProxy", 150},
        {"IN_UPARTS_PASSORD", "Passord", K::Secret, "tsProxy", "gbUparts", 150},
        {"IN_BISNODE_PASSORD", "Passord:", K::Secret, "tsProxy", "gbBisnode", 150},
        {"IN_PASSORD_BILVISION", "Passord", K::Secret, "tsBilvision", "gbBilvision", 150},
        {"IN_PASSORD_MICHELIN", "Passord", K::Secret, "tsBestilling", "gbMichelin", 150},
        {"IN_HELLA_PASSORD", "Passord", K::Secret, "tsBestilling", "gbHellanor", 150},
        {"IN_VIS_ORDREBETALING", "Vis betalingsvindu ved utkjøring av kontantnota", K::Check,
         "tsBankterminal", "gbBankterminal", 0},
        {"IN_VIPPS_PASSWORD", "Passord", K::Secret, "tsBankterminal", "gbVipps", 150},
        {"IN_SENTRAL_PASSORD", "Ulmaro passord", K::Secret, "tsSentralstyring", "gbSentral", 150},
    };
    return defs;
}

// The group is looked up by its object name, with exact case, in a linear search that is short
// enough for the few groups there are.
QString GroupTitle(const char *group)
{
    static const std::vector<std::pair<const char *, const char *>> titles = {
        {"gbFirma", "Firma"},
        {"gbtilleggsinfo1", "Generelle innstillinger"},
        {"gbtilleggsinfo2", "Tilleggsinformasjon"},
        {"gbProxy", "Proxy"},
        {"gbUparts", "Uparts"},
        {"gbBisnode", "Bisnode"},
        {"gbBilvision", "Bilvision"},
        {"gbMichelin", "Michelin"},
        {"gbHellanor", "Hellanor webservice"},
        {"gbBankterminal", "Bankterminal"},
        {"gbVipps", "Vipps"},
        {"gbSentral", "Sentralstyring"},
    };
    for (const auto &[name, title] : titles)
        if (qstrcmp(name, group) == 0)
            return QString::fromUtf8(title);
    // An unknown group gets an empty title, so its box is still built but has no heading.
    return {};
}

// Column "IN_NAVN" gives "edIN_NAVN". The name follows from the column alone, so a column listed
// twice in the table would give two editors with the same name, and a search by name could not
// tell them apart.
QString EditorName(const char *column)
{
    return QStringLiteral("ed") + QString::fromLatin1(column);
}

} // namespace InnstillFields
