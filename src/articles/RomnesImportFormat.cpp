/*
 * Tells what kind of supplier file a semicolon-separated text is, and which staging table and
 * columns its fields belong to. Detection runs from AapneFil and Dekoder through FinnFiltype,
 * which pulls lines out of a LinjeLeser and hands each to FinnLinjetype. The table and column
 * lookups go through one list of definitions, built once and then only read. FinnLinjetype does
 * not consult that list, so a changed field count has to be changed in both places. LinjeLeser
 * carries the reading state, and its device has to be open before the first line is asked for.
 */
#include "RomnesImportFormat.h"

#include "platform/errors.h"

#include <QFile>
#include <QStringDecoder>
#include <array>

namespace RomnesImportFormat {

namespace {

// Ties one kind to its table and columns. In each entry the number of columns is one more than the
// separator count by which FinnLinjetype picks the kind: `vareimport` has 13 columns and is
// recognised by 12 semicolons.
struct Definisjon
{
    Linjetype type;
    const char *tabell;
    // The position in the list is the field's position in the file, so reordering names would
    // shift values into the wrong columns.
    QStringList kolonner;
};

// Returns a new list and leaves `names` as it was, so callers can append further columns to the
// result without changing the shared list.
QStringList prefixed(const char *prefix, const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << QString::fromLatin1(prefix) + n;
    return out;
}

// The 32 fields shared by the three tyre layouts, held without a prefix because the tables use
// different ones (di_ and di2_). Alone they make a line with 31 semicolons; a name added here
// lengthens all three layouts.
const QStringList kDekk{
    "va_id",    "pris",     "leverandor", "produsent", "varegruppe", "monster",  "loadindex",
    "hastighet", "hoyde",   "bredde",     "profil",    "vinter",     "sommer",   "regummi",
    "nytt",     "personbil", "varebil",   "4x4",       "lettlast",   "last",     "truck",
    "anlegg",   "landbruk", "implement",  "mc",        "info",       "slange",   "styrehjul",
    "drivhjul", "radial",   "diagonal",   "pigg"};
// The 13 leading fields of three article layouts, already prefixed. The longer layouts add their
// fields at the end: two more give 15 columns (14 semicolons), four more give 17 (16 semicolons).
const QStringList kVare{"vi_va_id",     "vi_varegruppe",    "vi_leverandor", "vi_navn",
                        "vi_prisinn",   "vi_prisut",        "vi_minlager",   "vi_makslager",
                        "vi_enhet",     "vi_lagerstyres",   "vi_fritekst",   "vi_monteringstid",
                        "vi_tilleggsinfo"};

// The list is built on the first call and never changed afterwards, so pointers and references
// into it stay good. It copies from kDekk and kVare, so the first call must come after those two
// have been constructed.
const std::vector<Definisjon> &definisjoner()
{
    static const std::vector<Definisjon> d = [] {
        std::vector<Definisjon> v;
        v.push_back({Linjetype::TypegodkjenningImport, "typegodkjenning_import",
                     {"tgi_id",
                      "tgi_merkekode",
                      "tgi_modellnavn",
                      "tgi_typenavn",
                      "tgi_mg_id",
                      "tgi_motoreffekt",
                      "tgi_slagvolum",
                      "tgi_drivstoffkode",
                      "tgi_bredde",
                      "tgi_lengde",
                      "tgi_stddekkforan",
                      "tgi_stddekkbak",
                      "tgi_stdfelgforan",
                      "tgi_stdfelgbak",
                      "tgi_minliforan",
                      "tgi_minlibak",
                      "tgi_minhastforan",
                      "tgi_minhastbak",
                      "tgi_mininnpressforan",
                      "tgi_mininnpressbak",
                      "tgi_makssporvforan",
                      "tgi_makssporvbak",
                      "tgi_standdba",
                      "tgi_omdreininger",
                      "tgi_tillatttotalvekt",
                      "tgi_egenvekt",
                      "tgi_tillforaksellast",
                      "tgi_tillbakaksellast",
                      "tgi_variant",
                      "tgi_versjon",
                      "tgi_gyldigfraunr",
                      "tgi_drivendehjul",
                      "tgi_vognkortanm",
                      "tgi_identitetanm"}});
        v.push_back({Linjetype::Dekkimport, "dekkimport", prefixed("di_", kDekk)});
        v.push_back({Linjetype::DekkimportNy, "dekkimport_ny",
                     prefixed("di2_", kDekk) << QStringLiteral("di2_ean_id")});
        // 32 shared names and four more make 36 columns, matching the 35 semicolons in
        // FinnLinjetype. The di2_ prefix is the same as in `dekkimport_ny`, so a column name alone
        // does not tell the two tables apart.
        v.push_back({Linjetype::DekkimportLabel, "dekkimport_label",
                     prefixed("di2_", kDekk) << QStringList{"di2_ean_id", "di2_rr", "di2_db",
                                                             "di2_wg"}});
        v.push_back({Linjetype::VareimportAutodata, "vareimport_autodata",
                     kVare + QStringList{"vi_filler", "vi_ean", "vi_avgift", "vi_avgiftkode"}});
        v.push_back(
            {Linjetype::VareimportNy, "vareimport_ny", kVare + QStringList{"vi_filler", "vi_ean"}});
        v.push_back({Linjetype::Pakkeimport, "pakkeimport",
                     {"pi_momentnr", "pi_modellnr", "pi_prod_aar", "pi_alf", "pi_art_nr",
                      "pi_antall", "pi_tid", "pi_obs1", "pi_obs2", "pi_obs3", "pi_obs4",
                      "pi_tilleggsinfo", "pi_v", "pi_filler"}});
        v.push_back({Linjetype::Vareimport, "vareimport", kVare});
        v.push_back({Linjetype::Kundeimport, "kundeimport",
                     {"ki_id", "ki_navn", "ki_adresse1", "ki_adresse2", "ki_po_id",
                      "ki_kontaktperson", "ki_telefon", "ki_telefaks", "ki_mobil", "ki_epost",
                      "ki_web", "ki_dummy"}});
        v.push_back({Linjetype::KundeimportNy, "kundeimport_ny",
                     {"kin_id", "kin_navn", "kin_adresse1", "kin_adresse2", "kin_po_id",
                      "kin_kontaktperson", "kin_telefon", "kin_telefaks", "kin_mobil",
                      "kin_epost", "kin_web", "kin_kundegruppe", "kin_betalingsbetingelse",
                      "kin_leveringsbetingelse", "kin_samlefaktura", "kin_fritekst",
                      "kin_eier_id", "kin_fakt_eier_id"}});
        // The engine code was added to the table after the others; in the file it is last.
        v.push_back({Linjetype::Modellimport, "modellimport",
                     {"moi_modellnr", "moi_bilmodell", "moi_type", "moi_ccm", "moi_produsert",
                      "moi_effekt", "moi_serie", "moi_motorkode"}});
        v.push_back({Linjetype::Felgimport, "felgimport",
                     {"fi_va_id", "fi_varegruppe", "fi_leverandor", "fi_navn", "fi_bredde",
                      "fi_hoyde", "fi_bolter", "fi_boltsirkel", "fi_innpress", "fi_navopning",
                      "fi_prisut", "fi_enhet", "fi_fritekst", "fi_tilleggsinfo",
                      "fi_bildefilnavn", "fi_ean"}});
        v.push_back({Linjetype::BeholdningerImport, "beholdninger_import",
                     {"beh_type", "beh_va_id", "beh_beholdning", "beh_minlager", "beh_maxlager",
                      "beh_lokasjon"}});
        v.push_back({Linjetype::MotorvogngirImport, "motorvogngir_import",
                     {"mvgi_dummy1", "mvgi_dummy2", "mvgi_dummy3", "mvgi_dummy4", "mvgi_tg_id",
                      "mvgi_gir"}});
        v.push_back({Linjetype::KalkyleImport, "kalkyle_import",
                     {"kki_filtype", "kki_vg_navn", "kki_vg_pakkefaktor", "kki_vg_innprisfaktor",
                      "kki_vg_utprisfaktor"}});
        // The EU inspection dates were added to the table later; the file has five fields.
        v.push_back({Linjetype::MotorvognImport, "motorvogn_import",
                     {"mvi_regnr", "mvi_understellsnr", "mvi_reg1gang", "mvi_regaar",
                      "mvi_tg_id"}});
        v.push_back(
            {Linjetype::PoststedImport, "poststed_import", {"poi_type", "poi_po_id", "poi_sted"}});
        v.push_back({Linjetype::TypegodtilleggBruktimport, "typegodtillegg_bruktimport",
                     {"ttbi_tekst", "ttbi_bd_id", "ttbi_regnr"}});
        v.push_back({Linjetype::BilderefImport, "bilderef_import",
                     {"bri_type", "bri_va_id", "bri_filnavn"}});
        v.push_back({Linjetype::MotorvognkodeImport, "motorvognkode_import",
                     {"mvki_dummy", "mvki_tg_id", "mvki_motorkode"}});
        v.push_back({Linjetype::BilmerkeImport, "bilmerke_import", {"bmi_merkekode", "bmi_navn"}});
        v.push_back({Linjetype::TypegodTilleggImport, "typegod_tillegg_import",
                     {"tti_tg_id", "tti_bd_id"}});
        v.push_back({Linjetype::BilmerkeImportNy, "bilmerke_import_ny",
                     {"bmi_type", "bmi_bm_typegod_id", "bmi_bm_merkekode", "bmi_merke"}});
        v.push_back({Linjetype::Menyimport, "menyimport",
                     {"mei_filtype", "mei_verdi", "mei_momentnr", "mei_info"}});
        v.push_back({Linjetype::PrisimportNy, "prisimport_ny",
                     {"pri2_filtype", "pri2_leverandor", "pri2_va_id", "pri2_pris"}});
        v.push_back({Linjetype::Prisimport, "prisimport",
                     {"pri_alf", "pri_art_nr", "pri_pris", "pri_betegnelse"}});
        return v;
    }();
    return d;
}

// A linear search by kind. Ukjent has no entry and gives null, which Tabell and Kolonner turn into
// an empty result.
const Definisjon *finn(Linjetype kind)
{
    for (const Definisjon &d : definisjoner())
        if (d.type == kind)
            return &d;
    return nullptr;
}

// The first `n` characters in upper case, letters a to z only, equal to `word`.
bool begynnerMed(QStringView line, QLatin1StringView word)
{
    // Without this, indexing a line shorter than the word would run past its end.
    if (line.size() < word.size())
        return false;
    // Only the line is folded, so `word` has to be given in upper case: "Kalkyle" matches
    // "KALKYLE", but a word in lower case would never match.
    for (qsizetype i = 0; i < word.size(); ++i) {
        QChar c = line[i];
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
        if (c != QLatin1Char(word[i]))
            return false;
    }
    return true;
}

} // namespace

// The separator count decides first and the text is looked at only where several layouts share a
// count. Every semicolon counts, also one inside quotes or free text, so an extra one moves the
// line to another kind or to Ukjent. An empty line has none and is Ukjent.
Linjetype FinnLinjetype(QStringView line)
{
    using L = Linjetype;
    const qsizetype n = line.count(QLatin1Char(';'));
    switch (n) {
    case 33: return L::TypegodkjenningImport;
    case 31: return L::Dekkimport;
    case 32: return L::DekkimportNy;
    case 35: return L::DekkimportLabel;
    case 16: return L::VareimportAutodata;
    case 14: return L::VareimportNy;
    case 13: return L::Pakkeimport;
    case 12: return L::Vareimport;
    case 11: return L::Kundeimport;
    case 17: return L::KundeimportNy;
    case 7: return L::Modellimport;
    case 15: return L::Felgimport;
    case 5:
        return begynnerMed(line, QLatin1StringView("BEHOLDNING")) ? L::BeholdningerImport
                                                                  : L::MotorvogngirImport;
    case 4:
        return begynnerMed(line, QLatin1StringView("KALKYLE")) ? L::KalkyleImport
                                                               : L::MotorvognImport;
    // Three layouts are known by their first word and everything else with two semicolons is
    // MotorvognkodeImport. "BILDE;" includes the separator, so the whole first field must be
    // BILDE, while the other two words also match as the start of a longer field.
    case 2:
        if (begynnerMed(line, QLatin1StringView("POSTSTED")))
            return L::PoststedImport;
        if (begynnerMed(line, QLatin1StringView("BRUKTIMPORT")))
            return L::TypegodtilleggBruktimport;
        if (begynnerMed(line, QLatin1StringView("BILDE;")))
            return L::BilderefImport;
        return L::MotorvognkodeImport;
    case 1:
        // With a single separator, the length of the first field tells the kinds apart: "ABCD;x"
        // has its semicolon at index 4 and is BilmerkeImport, "ABCDE;x" is TypegodTilleggImport.
        // The size test guards the index for lines such as "A;B".
        return line.size() > 4 && line[4] == QLatin1Char(';') ? L::BilmerkeImport
                                                              : L::TypegodTilleggImport;
    default: break;
    }
    // Three semicolons are left out of the switch because the marker test below must come between
    // these checks. BILMERKE wins over the marker, and the marker wins over both price kinds.
    if (n == 3 && begynnerMed(line, QLatin1StringView("BILMERKE")))
        return L::BilmerkeImportNy;
    // Looks anywhere in the line, with case respected, and for any count the switch did not
    // settle. A line with 12 semicolons that holds the marker is therefore still Vareimport.
    if (line.contains(QLatin1StringView("ROMNPAK-"), Qt::CaseSensitive))
        return L::Menyimport;
    if (n == 3)
        return begynnerMed(line, QLatin1StringView("PRISFIL")) ? L::PrisimportNy : L::Prisimport;
    return L::Ukjent;
}

QString Tabell(Linjetype kind)
{
    const Definisjon *d = finn(kind);
    return d ? QString::fromLatin1(d->tabell) : QString();
}

const QStringList &Kolonner(Linjetype kind)
{
    // Static because the function returns a reference, which has to outlive the call for Ukjent
    // too.
    static const QStringList none;
    const Definisjon *d = finn(kind);
    return d ? d->kolonner : none;
}

const QStringList &AlleStagingtabeller()
{
    static const QStringList all = [] {
        QStringList t;
        for (const Definisjon &d : definisjoner())
            t << QString::fromLatin1(d.tabell);
        // This table has no kind, so it cannot come from the definitions, and Tabell never returns
        // it.
        t << QStringLiteral("varegruppeimport");
        return t;
    }();
    return all;
}

QVector<Linjetype> AlleTyper()
{
    QVector<Linjetype> t;
    for (const Definisjon &d : definisjoner())
        t << d.type;
    return t;
}

// The choice is compared without regard to case or surrounding blanks. `oem` matters only for
// "OEM", and an empty one falls back to IBM850. The name is not checked here; Dekoder raises if Qt
// does not know it.
QByteArray TegnsettNavn(const QString &valg, const QByteArray &oem)
{
    const QString v = valg.trimmed().toUpper();
    if (v == QLatin1String("OEM"))
        return oem.isEmpty() ? QByteArray("IBM850") : oem;
    if (v == QLatin1String("850"))
        return "IBM850";
    if (v == QLatin1String("865"))
        return "IBM865";
    return "windows-1252";
}

// A chunk of at least one byte is forced, since a read of zero bytes would look like the end of
// the device. The device is held by reference and must outlive the reader.
LinjeLeser::LinjeLeser(QIODevice &device, qint64 chunkBytes)
    : m_device(device), m_chunk(qMax<qint64>(chunkBytes, 1))
{}

// Drops the lines already returned, then appends one chunk behind the unfinished line. The buffer
// thus holds at most that remainder plus a chunk, and grows only for a line longer than a chunk.
// Returns false when nothing was added.
bool LinjeLeser::fyll()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype before = m_buf.size();
    m_buf.resize(before + m_chunk);
    const qint64 got = m_device.read(m_buf.data() + before, m_chunk);
    // Cuts the buffer back to what really arrived: with a chunk of 4 and 2 bytes read, two are
    // removed. A failed read gives -1, which is raised to 0 here and then ends the reading just as
    // 0 does.
    m_buf.resize(before + qMax<qint64>(got, 0));
    if (got <= 0)
        m_eof = true;
    return got > 0;
}

// Gives out a line only once its line feed is in the buffer, so a carriage return and line feed
// split between two chunks are still removed together. For "ab\r\ncd" the calls give "ab" with 4
// bytes consumed, "cd" with 6, then false.
bool LinjeLeser::neste(QByteArray &line)
{
    for (;;) {
        const qsizetype nl = m_buf.indexOf('\n', m_pos);
        if (nl >= 0) {
            qsizetype end = nl;
            // For an empty line `end` equals m_pos, and the byte before it belongs to the previous
            // line or lies before the buffer.
            if (end > m_pos && m_buf[end - 1] == '\r')
                --end;
            line = m_buf.mid(m_pos, end - m_pos);
            m_consumed += nl + 1 - m_pos;
            m_pos = nl + 1;
            ++m_linjenr;
            return true;
        }
        if (!fyll()) {
            if (m_pos >= m_buf.size())
                return false;
            // The last line, without a line feed.
            qsizetype end = m_buf.size();
            // The remainder is known to hold at least one byte, so the index is valid. A lone
            // carriage return gives an empty line that is still counted.
            if (m_buf[end - 1] == '\r')
                --end;
            line = m_buf.mid(m_pos, end - m_pos);
            m_consumed += m_buf.size() - m_pos;
            m_pos = m_buf.size();
            ++m_linjenr;
            return true;
        }
    }
}

QString LinjeFeilmelding(qint64 linjenr, const QString &path, const QString &line)
{
    // Path and line go into one arg call, which fills both places in a single pass. Chained calls
    // would also replace a "%3" occurring in the path.
    return QStringLiteral("Det er en feil på linje %1 i filen %2\r%3").arg(linjenr).arg(path, line);
}

// Each line overwrites the kind of the one before without comparing them: 31 semicolons on the
// first line and 32 on the last give DekkimportNy. A blank line among those read makes the file
// Ukjent. The device is left further on, so loading has to start again from the beginning.
Filtype FinnFiltype(QIODevice &device, const QString &path,
                    const std::function<QString(const QByteArray &)> &decode)
{
    LinjeLeser leser(device, 64 * 1024);
    Filtype result;
    QByteArray raw;
    while (leser.linjenr() < 30 && leser.neste(raw)) {
        const QString line = decode(raw);
        result.type = FinnLinjetype(line);
        if (result.type == Linjetype::Ukjent) {
            result.melding = LinjeFeilmelding(leser.linjenr(), path, line);
            return result;
        }
    }
    return result;
}

// Opened without the text flag, so line ends reach LinjeLeser untouched and its byte count agrees
// with the file's size.
void AapneFil(QFile &f)
{
    if (!f.open(QIODevice::ReadOnly))
        throw platform::Error(
            QStringLiteral("Filen %1 kan ikke åpnes: %2").arg(f.fileName(), f.errorString()));
}

QStringDecoder Dekoder(const QByteArray &codepage)
{
    QStringDecoder decoder(codepage.constData());
    if (!decoder.isValid())
        throw platform::Error(
            QStringLiteral("Tegnsettet %1 er ikke kjent.").arg(QString::fromLatin1(codepage)));
    return decoder;
}

// The file is opened before the code page is looked up, so a file that cannot be opened is
// reported first. One decoder serves all the lines. Lines are split on the single byte of a line
// feed before decoding, so the code page must be one where that byte means nothing else.
Filtype FinnFiltype(const QString &path, const QByteArray &codepage)
{
    QFile f(path);
    AapneFil(f);
    QStringDecoder decoder = Dekoder(codepage);
    return FinnFiltype(f, path, [&decoder](const QByteArray &b) { return decoder.decode(b); });
}

} // namespace RomnesImportFormat
