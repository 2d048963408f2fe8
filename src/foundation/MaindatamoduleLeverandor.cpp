// The supplier services of the main data module: the wholesaler's stock and price at
// the AutoData gateway, the service job the AutoFrontal program leaves in the temporary
// folder with its conversion to the shop's articles, and prices from a supplier basket.

#include "Maindatamodule.h"

#include "platform/Conversions.h"
#include "shared/ErrorLog.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "services/AutoDataGateway.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QStringDecoder>

#include <chrono>
#include <optional>

using platform::Dataset;
using platform::DataSource;
using platform::Field;
using platform::MemoryTable;

namespace {

// Takes the literal byte for byte as Latin-1, so it suits plain ASCII such as SQL, field names and
// the literals here. An å in a UTF-8 source would come out as two characters; texts with such
// letters go through S instead.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// The gateway id of the Skien warehouse itself: its answer's third item is no second
// warehouse.
const QString kRomnesSkien = QStringLiteral("9631");

// The answer split at "|"; the first and third items count only up to their first ","
// and are "0" when nothing is left.
QStringList lesSvar(const QString &svar)
{
    // For example "12,00|1450,00|x4,00" becomes "12", "1450,00" and "x4": the price in the middle
    // keeps its decimals, and the callers drop the first character of the third item themselves.
    QStringList items = svar.split(QLatin1Char('|'));
    for (int i : {0, 2}) {
        // A short answer stays short, since the callers test the number of items to see whether a
        // second warehouse answered at all.
        if (i >= items.size())
            continue;
        QString &v = items[i];
        const qsizetype komma = v.indexOf(QLatin1Char(','));
        if (komma >= 0)
            v.truncate(komma);
        if (v.isEmpty())
            v = QStringLiteral("0");
    }
    return items;
}

// A number in the program's own format (the shop's locale).
std::optional<double> lesTall(const QString &t)
{
    // The flag keeps text that is no number apart from a real 0: the import stops on the first,
    // while the basket prices turn it into 0.
    bool ok = false;
    const double v = QLocale().toDouble(t.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The whole number counterpart of lesTall. Empty text and values outside the range of int also
// give nullopt.
std::optional<int> lesHeltall(const QString &t)
{
    bool ok = false;
    const int v = QLocale().toInt(t.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The file as the AutoFrontal program left it: UTF-8 when it is valid UTF-8, else the
// Windows code page of older versions.
QString lesTekst(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the file count as an error instead of being
    // held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8(bytes);
    // The decoding runs when its result is converted to the QString above, so the error can only
    // be asked for after t is filled.
    if (utf8.hasError()) {
        QStringDecoder cp1252("windows-1252");
        t = cp1252(bytes);
    }
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    return t;
}

// One part under one generic number, kept aside until the whole file has been read. A line with
// three generic numbers gives three of these with the same name and quantity.
struct JobbRad
{
    QString delenavn;
    double antall = 0;
    int generiskNr = 0;
};

} // namespace

// Builds the two in-memory tables, the job as read from the file and the articles it is converted
// to, each with its data source. HentAutoFrontalService and KonverterTilRomnesDelenr use the
// tables and their fields by name, so this must have run before either of them.
void TMaindatamodule::createLeverandorDatasets()
{
    // Ownership moves into m_settingsObjects, while the members hold plain pointers that are valid
    // only as long as the entry stays in that list.
    auto keep = [this](auto p) {
        auto *raw = p.get();
        raw->setParent(this);
        m_settingsObjects.objects.push_back(std::move(p));
        return raw;
    };
    const QMetaType text = QMetaType::fromType<QString>();
    const QMetaType integer = QMetaType::fromType<int>();
    const QMetaType real = QMetaType::fromType<double>();
    const QMetaType boolean = QMetaType::fromType<bool>();

    mAutofrontalService = keep(std::make_unique<MemoryTable>());
    mAutofrontalService->setObjectName(L("mAutofrontalService"));
    dsAutofrontalService = keep(std::make_unique<DataSource>(mAutofrontalService));
    dsAutofrontalService->setObjectName(L("dsAutofrontalService"));
    MemoryTable &a = *mAutofrontalService;
    a.addField(L("Servicenavn"), text, 255);
    a.addField(L("ServiceNavnEkstra"), text, 255);
    a.addField(L("ArbeidsTid"), real);
    a.addField(L("Linkparameter"), text);
    a.addField(L("Delenavn"), text, 255);
    a.addField(L("AntallEnheter"), real);
    a.addField(L("GeneriskTecdocNr"), integer);
    a.addField(L("TecdocNr"), integer);

    mRomnesDeler = keep(std::make_unique<MemoryTable>());
    mRomnesDeler->setObjectName(L("mRomnesDeler"));
    dsRomnesDeler = keep(std::make_unique<DataSource>(mRomnesDeler));
    dsRomnesDeler->setObjectName(L("dsRomnesDeler"));
    MemoryTable &r = *mRomnesDeler;
    // Setting an article number looks up its name and price through the handler, so code that
    // wants another name must set VareNavn after VareNr.
    r.addField(L("VareNr"), text, 30).onChange = [this](Field &f) { mRomnesDelerVareNrChange(f); };
    r.addField(L("VareNavn"), text, 255);
    r.addField(L("Mengde"), real);
    r.addField(L("SkalVereMed"), boolean);
    r.addField(L("Hovedkategori"), text, 100);
    r.addField(L("Pris"), real);
    // Not stored with the row: mRomnesDelerCalcFields works it out from quantity, price and the
    // SkalVereMed mark.
    r.declareField(L("PrisTot"), platform::FieldKind::Calculated, real);
    // A new row starts as included; the conversion turns this off again for the parts it suggests.
    r.onNewRecord = [](Dataset &ds) { ds.fieldByName(L("SkalVereMed")).setValue(true); };
    r.onCalcFields = [this](Dataset &ds) { mRomnesDelerCalcFields(ds); };
    a.open();
    r.open();
}

// ---------------------------------------------------------------- the gateway

bool TMaindatamodule::FinnAutodataLink(const QString &va_id, TAutodataLink &link)
{
    // The inner join gives no row when the article is unknown or its supplier has no gateway
    // entry; link is then left untouched. The cast to citext makes the article number compare
    // without case.
    QSqlQuery q = dbMain->exec(L("select adl_autodata_ku_id, adl_le_id, adl_navn from "
                                 "autodata_leverandor, vare where adl_molvex_le_id = va_le_id "
                                 "and va_id = :va::citext"),
                               {{L("va"), va_id}});
    if (!q.next())
        return false;
    link.kundeId = q.value(0).toString();
    link.leId = q.value(1).toString();
    link.navn = q.value(2).toString();
    return true;
}

// Both stock enquiries build their query here: SjekkBeholdningPris with the quantity asked for,
// HentBeholdningPris with 1.
QByteArray TMaindatamodule::AutodataSporring(const QString &va_id, const TAutodataLink &link,
                                             double Antall)
{
    // Always a decimal comma, whatever the locale: the gateway reads "2,50" as it stands.
    const QString antall =
        QString::number(Antall, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    return AutoDataGateway::articleQuery(va_id, link.kundeId, link.leId, antall.toLatin1(), "01");
}

// Shows the answer in a message box. An article whose supplier has no gateway link ends quietly,
// without a message.
void TMaindatamodule::SjekkBeholdningPris(const QString &va_id, double Antall)
{
    TAutodataLink link;
    if (!FinnAutodataLink(va_id, link))
        return;
    const QStringList svar =
        lesSvar(AutoDataGateway::get(AutodataSporring(va_id, link, Antall), HttpMedProxy()));
    // value() gives empty text for an item the answer lacks, so a short answer leaves the price
    // blank instead of reading past the list.
    QString melding = L("Beholdning ") + link.navn + L(": ") + svar.value(0) +
                      L(" stk, pris kr. ") + svar.value(1);
    if (svar.size() > 2 && link.leId.trimmed() != kRomnesSkien)
        melding += L("\nBeholdning Romnes Skien hovedlager: ") + svar.value(2).mid(1);
    platform::showMessage(melding);
}

// The short text form of the same enquiry, returned rather than shown; empty when the supplier has
// no gateway link.
QString TMaindatamodule::HentBeholdningPris(const QString &va_id)
{
    TAutodataLink link;
    if (!FinnAutodataLink(va_id, link))
        return QString();
    using std::chrono::milliseconds;
    // Two limits of one second are given here, where SjekkBeholdningPris leaves them to the
    // defaults.
    const QString tekst = AutoDataGateway::get(AutodataSporring(va_id, link, 1), HttpMedProxy(),
                                               milliseconds(1000), milliseconds(1000));
    // Tested on the raw answer, before the split could take an error text for a stock figure. The
    // comparison is case-sensitive.
    if (tekst.contains(L("Teknisk")))
        return S("Ikke tilgjengelig!");
    const QStringList svar = lesSvar(tekst);
    // The price shown is the shop's own sales price, not the one in the gateway's answer; a
    // missing price shows as zero.
    const QVariant pris = dbMain->scalar(L("select va_prisut from vare where va_id = :va::citext"),
                                         {{L("va"), va_id}});
    const QString prisTekst =
        platform::formatValue(pris.isNull() ? 0.0 : pris.toDouble(), L("0.00"));
    const QString antall = Conversions::FyllBlanke(3, L(" "), svar.value(0), false);
    if (svar.size() > 2 && link.leId.trimmed() != kRomnesSkien)
        return antall + L("(") + svar.value(2).mid(1) + L(")stk/kr.") + prisTekst;
    return antall + L("stk/kr.") + prisTekst;
}

// ---------------------------------------------------------------- the service job

QString TMaindatamodule::AutofrontalFil()
{
    return QDir(QDir::tempPath()).filePath(L("AutofrontalTilMolvex.txt"));
}

bool TMaindatamodule::HentAutoFrontalService()
{
    const QString fil = AutofrontalFil();
    QFile f(fil);
    if (!f.exists())
        return false;
    // Emptied as soon as a file is found, so a failed import leaves no rows of the previous job
    // behind. Without a file the previous job stays.
    mAutofrontalService->emptyTable();
    if (!f.open(QIODevice::ReadOnly)) {
        platform::showMessage(S("Kunne ikke lese %1: %2").arg(fil, f.errorString()));
        return false;
    }
    QStringList linjer = lesTekst(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    for (QString &l : linjer)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // The line break after the last line ends that line; it starts none.
    if (!linjer.isEmpty() && linjer.last().isEmpty())
        linjer.removeLast();

    // A value that is no number stops the whole import, so that a half job never
    // reaches an order and the file is still there to be looked at.
    auto ugyldig = [&fil](int linjeNr, const QString &verdi) {
        // The path and the value go in through one call of arg, so that a percent sign with a
        // digit in the path is not taken for the value's place. The false returned lets the
        // callers leave the import in the same statement.
        platform::showMessage(S("Linje %1 i %2 har et ugyldig tall: \"%3\".\nIngenting er "
                                "lest inn, og filen er beholdt.")
                                  .arg(linjeNr)
                                  .arg(QDir::toNativeSeparators(fil), verdi));
        return false;
    };

    int tecdocNr = 0;
    double arbeidstid = 0;
    QString servicenavn, ekstra, linkparameter;
    std::vector<JobbRad> rader;
    for (int i = 0; i < linjer.size(); ++i) {
        // Counted from 1, to match both the cases below and the line number shown to the user.
        const int nr = i + 1;
        const QString &linje = linjer[i];
        switch (nr) {
        case 1:
        case 2:
        case 4:
        case 7:
            continue;
        case 3: {
            const auto v = lesHeltall(linje);
            if (!v)
                return ugyldig(nr, linje.trimmed());
            tecdocNr = *v;
            continue;
        }
        case 5:
            // Alternative names come separated by semicolons: "A;B" is shown as "A eller B".
            servicenavn = QString(linje).replace(QLatin1Char(';'), L(" eller "));
            continue;
        case 6:
            ekstra = QString(linje).replace(QLatin1Char(';'), L(" eller "));
            continue;
        case 8: {
            const QString t = linje.trimmed().isEmpty() ? L("0,0") : linje.trimmed();
            const auto v = lesTall(t);
            if (!v)
                return ugyldig(nr, t);
            arbeidstid = *v;
            continue;
        }
        case 9:
            linkparameter = linje;
            continue;
        default:
            break;
        }
        // A part line is name;quantity;generic number, with more generic numbers allowed after
        // that. Lines with fewer than three fields, blank ones among them, are passed over.
        const QStringList felt = linje.split(QLatin1Char(';'));
        if (felt.size() < 3)
            continue;
        QString delenavn = felt[0].trimmed();
        QString antall = felt[1].trimmed();
        // The steps below keep just one number, so a longer quantity text is first saved behind
        // the name. "4,0-5,0" for "Olje" gives the name "Olje. (4,0-5,0)" and the quantity 5.
        if (antall.size() > 4)
            delenavn += L(". (") + antall + L(")");
        // Of a range the part after the first hyphen counts, the upper end in "4,0-5,0".
        const qsizetype strek = antall.indexOf(QLatin1Char('-'));
        if (strek >= 0)
            antall = antall.mid(strek + 1);
        // After an equals sign at most three characters count: "V6=4,5" gives "4,5".
        const qsizetype lik = antall.indexOf(QLatin1Char('='));
        if (lik >= 0)
            antall = antall.mid(lik + 1, 3);
        // Checked after the cuts above, so a quantity they leave empty, such as "4-", also counts
        // as 1.
        if (antall.isEmpty() || antall == QLatin1String("null,00"))
            antall = L("1,0");
        const auto mengde = lesTall(antall);
        if (!mengde)
            return ugyldig(nr, antall);
        // "Kloss;4,0;402;;407" gives two rows, 402 and 407, both with the quantity 4; the empty
        // field gives none.
        for (int k = 2; k < felt.size(); ++k) {
            const QString generisk = felt[k].trimmed();
            if (generisk.isEmpty())
                continue;
            const auto g = lesHeltall(generisk);
            if (!g)
                return ugyldig(nr, generisk);
            rader.push_back({delenavn, *mengde, *g});
        }
    }

    MemoryTable &t = *mAutofrontalService;
    // The job's head is repeated on every row; KonverterTilRomnesDelenr reads the working time
    // from the first row and the TecDoc number from each.
    for (const JobbRad &r : rader) {
        t.append();
        t.fieldByName(L("Servicenavn")).setValue(servicenavn);
        t.fieldByName(L("ServiceNavnEkstra")).setValue(ekstra);
        t.fieldByName(L("ArbeidsTid")).setValue(arbeidstid);
        t.fieldByName(L("Linkparameter")).setValue(linkparameter);
        t.fieldByName(L("Delenavn")).setValue(r.delenavn);
        t.fieldByName(L("AntallEnheter")).setValue(r.antall);
        t.fieldByName(L("GeneriskTecdocNr")).setValue(r.generiskNr);
        t.fieldByName(L("TecdocNr")).setValue(tecdocNr);
        t.post();
    }
    t.first();
    // Read to the end: the job is in the table and the file has served.
    if (!QFile::remove(fil)) {
        try {
            ErrorLog::write(S("Kunne ikke slette %1").arg(fil));
        } catch (...) {
            // The log is a courtesy; the import itself succeeded.
        }
    }
    // False also for a readable file without any part rows, although that file has been removed by
    // now.
    return !rader.empty();
}

// Runs when the article number of a row changes. An unknown number leaves the name and price as
// they were.
void TMaindatamodule::mRomnesDelerVareNrChange(Field &f)
{
    QSqlQuery q = dbMain->exec(L("select va_navn, va_prisut from vare where va_id = :va::citext"),
                               {{L("va"), f.asString()}});
    if (!q.next())
        return;
    Dataset &ds = *mRomnesDeler;
    ds.fieldByName(L("VareNavn")).setValue(q.value(0));
    ds.fieldByName(L("Pris")).setValue(q.value(1));
}

// A row with quantity 4 and price 250 totals 1000 while it is marked for inclusion and 0
// otherwise; Pris itself is left alone.
void TMaindatamodule::mRomnesDelerCalcFields(Dataset &ds)
{
    const bool med = ds.fieldByName(L("SkalVereMed")).asBoolean();
    ds.fieldByName(L("PrisTot"))
        .setValue(med ? ds.fieldByName(L("Mengde")).asFloat() * ds.fieldByName(L("Pris")).asFloat()
                      : 0.0);
}

// Rebuilds the article table from the job: first a labour row, then the articles the service
// returns for each job row. HentAutoFrontalService must have filled the job table beforehand.
void TMaindatamodule::KonverterTilRomnesDelenr()
{
    MemoryTable &r = *mRomnesDeler;
    MemoryTable &jobb = *mAutofrontalService;
    r.emptyTable();
    {
        // The labour row appears only if the shop has an article ARB. Its quantity is the job's
        // working time, and it starts as included.
        QSqlQuery q = dbMain->exec(L("select va_navn, va_prisut from vare where va_id = 'ARB'"));
        if (q.next()) {
            jobb.first();
            const double tid = jobb.isEmpty() ? 0.0 : jobb.fieldByName(L("ArbeidsTid")).asFloat();
            r.append();
            r.fieldByName(L("VareNr")).setValue(L("ARB"));
            r.fieldByName(L("VareNavn")).setValue(q.value(0));
            r.fieldByName(L("Mengde")).setValue(tid);
            r.fieldByName(L("SkalVereMed")).setValue(true);
            r.fieldByName(L("Pris")).setValue(q.value(1));
            r.post();
        }
    }

    for (jobb.first(); !jobb.eof(); jobb.next()) {
        // One request per job row, so the time this takes grows with the number of parts and their
        // generic numbers.
        const QString svar = HentMotorvognTjeneste(
            L("gettecdocservice.asp?tecdoc_id=") + jobb.fieldByName(L("TecdocNr")).asString() +
            L("&genart_id=") + jobb.fieldByName(L("GeneriskTecdocNr")).asString());
        const QString delenavn = jobb.fieldByName(L("Delenavn")).asString().trimmed();
        const double mengde = jobb.fieldByName(L("AntallEnheter")).asFloat();
        for (QString linje : svar.split(QLatin1Char('\n'))) {
            linje = linje.trimmed().remove(L("<br>"), Qt::CaseInsensitive).trimmed();
            if (linje.isEmpty())
                continue;
            // The first four characters are kept as they came and only the rest is passed through
            // FiksvareId; the joined text must then match an article number in the shop.
            QString kandidat = linje.left(4) + Conversions::FiksvareId(linje.mid(4));
            QString navn;
            QSqlQuery q = dbMain->exec(L("select va_navn from vare where va_id = :va::citext"),
                                       {{L("va"), kandidat}});
            if (q.next()) {
                navn = q.value(0).toString();
            } else {
                navn = L("NB! mangler link til varenummer!: ***") + delenavn + L("***");
                kandidat = L("-");
            }
            // An article already in the table keeps its first row and quantity; a later hit
            // neither adds to it nor changes it.
            if (r.locate(L("VareNr"), kandidat))
                continue;
            r.append();
            // Set first, since its change handler fills in name and price. The price of a part
            // comes from there alone; the name is written again just below.
            r.fieldByName(L("VareNr")).setValue(kandidat);
            r.fieldByName(L("VareNavn")).setValue(navn);
            r.fieldByName(L("Mengde")).setValue(mengde);
            r.fieldByName(L("Hovedkategori")).setValue(delenavn);
            // Overrides the default for new rows: suggested parts stay out of the total until they
            // are marked.
            r.fieldByName(L("SkalVereMed")).setValue(false);
            r.post();
        }
    }
    r.first();
}

// ---------------------------------------------------------------- basket prices

bool TMaindatamodule::OppdaterVarePris(const QString &sVarenr, const QString &sPris,
                                       const QString &sNettopris)
{
    // Text that cannot be read as a number becomes 0, which the tests below treat as no price
    // given, so the stored price stays.
    const auto tall = [](const QString &s) {
        return lesTall(Conversions::MakeFloatDelphi(s)).value_or(0.0);
    };
    const double pris = tall(sPris);
    const double netto = tall(sNettopris);
    try {
        // The basket price is multiplied by the factor of the article's group: 100 with a factor
        // of 1.25 is stored as 125. An article without a matching group is not updated.
        if (pris > 0)
            dbMain->exec(L("update vare set va_prisut = :pris * vg_utprisfaktor from varegruppe "
                           "where vg_id = va_vg_id and va_id = :va::citext"),
                         {{L("pris"), pris}, {L("va"), sVarenr}});
        // The net price is stored as it is, without the group's factor.
        if (netto > 0)
            dbMain->exec(L("update vare set va_prisinn = :netto where va_id = :va::citext"),
                         {{L("netto"), netto}, {L("va"), sVarenr}});
    } catch (const std::exception &e) {
        try {
            ErrorLog::write(
                S("Oppdatering av pris på vare %1: %2").arg(sVarenr, platform::errorText(e)));
        } catch (...) {
            // The caller tells the user; the log is a courtesy.
        }
        return false;
    }
    // True means that no statement failed, not that a price changed: an unknown article or two
    // empty prices also end here.
    return true;
}
