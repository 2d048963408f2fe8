// The vehicle register lookups of the main data module: fetching a vehicle from the
// vehicle web service, refreshing inspection dates, the next periodic inspection, the
// car models of a part, and the notes and hand-entered data of a vehicle.

#include "Maindatamodule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"

#include "Filserver.h"
#include "Hovedvindu.h"
#include "articles/frmVareSok.h"
#include "frmMotorvognManuell.h"
#include "frmMotorvognTillegg.h"
#include "frmVisBilmodeller.h"
#include "shared/ErrorLog.h"
#include "platform/frmProgressBar.h"
#include "orders/frmMotorvogn.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>

using platform::DataSource;
using platform::Dataset;
using platform::DatasetState;
using platform::MemoryTable;
using platform::Query;

namespace {

// Turns each byte into one character, so it fits ASCII text such as column names and SQL. A UTF-8
// literal with Norwegian letters would come out garbled here; such messages go through S instead.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// The module whose operation the article search's hook calls.
TMaindatamodule *g_hookOwner = nullptr;

// The answer has 46 fields (0 to 45); field 0 is not used.
constexpr int kFeltIMotorvognSvar = 46;

enum class Slag { Tekst, Heltall, Desimal };

// Ties a position in the split answer to the column that stores it. The name goes unquoted into
// the SQL and also serves as the bind parameter's name, so it must be a plain identifier.
struct Kolonne
{
    int felt;
    const char *navn;
    Slag slag;
};

// The type approval: fields 7 to 42, in the table's column names.
const Kolonne kTypegodkjenning[] = {
    {7, "tg_id", Slag::Tekst},
    {8, "tg_merkekode", Slag::Heltall},
    {9, "tg_modellnavn", Slag::Tekst},
    {10, "tg_typenavn", Slag::Tekst},
    {11, "tg_mg_id", Slag::Heltall},
    {12, "tg_motoreffekt", Slag::Desimal},
    {13, "tg_slagvolum", Slag::Tekst},
    {14, "tg_drivstoffkode", Slag::Heltall},
    {15, "tg_bredde", Slag::Heltall},
    {16, "tg_lengde", Slag::Heltall},
    {17, "tg_stddekkforan", Slag::Tekst},
    {18, "tg_stddekkbak", Slag::Tekst},
    {19, "tg_stdfelgforan", Slag::Tekst},
    {20, "tg_stdfelgbak", Slag::Tekst},
    {21, "tg_minliforan", Slag::Tekst},
    {22, "tg_minlibak", Slag::Tekst},
    {23, "tg_minhastforan", Slag::Tekst},
    {24, "tg_minhastbak", Slag::Tekst},
    {25, "tg_mininnpressforan", Slag::Tekst},
    {26, "tg_mininnpressbak", Slag::Tekst},
    {27, "tg_makssporvforan", Slag::Tekst},
    {28, "tg_makssporvbak", Slag::Tekst},
    {29, "tg_standdba", Slag::Tekst},
    {30, "tg_omdreininger", Slag::Tekst},
    {31, "tg_tillatttotalvekt", Slag::Heltall},
    {32, "tg_egenvekt", Slag::Heltall},
    {33, "tg_tillforakselLast", Slag::Heltall},
    {34, "tg_tillbakakselLast", Slag::Heltall},
    {35, "tg_variant", Slag::Tekst},
    {36, "tg_versjon", Slag::Tekst},
    {37, "tg_gyldigfraunr", Slag::Tekst},
    {38, "tg_drivendehjul", Slag::Tekst},
    {39, "tg_vognkortanm", Slag::Tekst},
    {40, "tg_identitetanm", Slag::Tekst},
    {41, "tg_motorkode", Slag::Tekst},
    {42, "tg_gir", Slag::Tekst},
};

// A number field of the answer; empty or not a number: null.
QVariant tall(const QString &felt, Slag slag)
{
    // Spaces around a number are accepted. The result of the conversion, not the text, decides
    // between a value and null, so an empty field and a word both end as null.
    const QString t = felt.trimmed();
    bool ok = false;
    if (slag == Slag::Desimal) {
        // The conversion expects a point as decimal sign: "12,5" is read as 12.5.
        const double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    // A whole number is required here, so "12.5" in an integer column gives null and not 12.
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// An inspection date of the answer: 0 when empty or not a number.
QVariant euDato(const QString &felt)
{
    // Zero and null differ for the refresh: OppdaterEuAlleRegnr picks vehicles whose next date is
    // null or near, so a vehicle stored with 0 is not asked for again there.
    const QVariant v = tall(felt, Slag::Heltall);
    return v.isNull() ? QVariant(qlonglong(0)) : v;
}

// The position is not checked here; the caller must have made sure that the answer has enough
// fields. Text is stored as it came, so an empty text field becomes an empty string and not null.
QVariant verdi(const QStringList &f, const Kolonne &k)
{
    return k.slag == Slag::Tekst ? QVariant(f.at(k.felt)) : tall(f.at(k.felt), k.slag);
}

// The register's tables, by the schema the main window names; the name is quoted.
QString registerTabell(platform::Connection &c, const char *tabell)
{
    // Quoting keeps the schema's letter case and lets it hold characters that a bare name could
    // not. The table name is added unquoted and comes from the literals in this code.
    return c.database().driver()->escapeIdentifier(MotorvognSkjema(), QSqlDriver::TableName) +
           QLatin1Char('.') + L(tabell);
}

// Packs a date in the form the inspection columns use: 5 March 2024 becomes 20240000 + 300 + 5 =
// 20240305. Numbers in this form sort as the dates do, so the server can compare them directly.
int somYyyymmdd(const QDate &d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

void loggFeil(const QString &hva, const std::exception &e)
{
    try {
        ErrorLog::write(hva + L(": ") + platform::errorText(e));
    } catch (...) {
        // The log is a courtesy; an unwritable file must not stop the work.
    }
}

// Shows the debug notices of the fetch when the main window's flag asks for them.
void debugMelding(const char *tekst)
{
    if (Driftsmodus().GlobalDebugFlag)
        platform::showMessage(S(tekst));
}

// The database-wait cursor, reset on every way out.
struct VenteMarkor
{
    VenteMarkor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~VenteMarkor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps a stack of override cursors, and a copy would take one off too many when destroyed.
    VenteMarkor(const VenteMarkor &) = delete;
    VenteMarkor &operator=(const VenteMarkor &) = delete;
};

} // namespace

// Needs dbMain, since the queries are built on it. A data source is made after its dataset, and
// the make's source before the model query that uses it as master.
void TMaindatamodule::createMotorvognDatasets()
{
    // The list owns the object and the returned pointer merely borrows it, so a member set from it
    // is valid as long as the list keeps the object. The pointer is read before the move empties
    // p.
    auto keep = [this](auto p) {
        auto *raw = p.get();
        raw->setParent(this);
        m_settingsObjects.objects.push_back(std::move(p));
        return raw;
    };
    // The update table and the key are given for the two queries whose rows are edited and written
    // back; the make and model lists go without them.
    auto query = [&](const char *name, const char *sql, const char *updateTable = nullptr,
                     const char *key = nullptr) {
        Query *q = keep(std::make_unique<Query>(dbMain.get()));
        q->setObjectName(L(name));
        q->setSql(L(sql));
        if (updateTable)
            q->setUpdateTable(L(updateTable));
        if (key)
            q->setKeyFields(L(key));
        return q;
    };
    auto source = [&](const char *name, Dataset *ds) {
        DataSource *s = keep(std::make_unique<DataSource>(ds));
        s->setObjectName(L(name));
        return s;
    };

    // One vehicle's row at a time: the number is a parameter, never a filter over all.
    tblMotorvognInfo =
        query("tblMotorvognInfo", "select * from motorvogn_tillegg where mot_regnr = :regnr",
              "motorvogn_tillegg", "MOT_REGNR");
    dsMotorvognInfo = source("dsMotorvognInfo", tblMotorvognInfo);
    tblMotorvognManuell =
        query("tblMotorvognManuell", "select * from motorvogn_manuell where mom_regnr = :regnr",
              "motorvogn_manuell", "MOM_REGNR");
    dsMotorvognManuell = source("dsMotorvognManuell", tblMotorvognManuell);
    qryBilmerke = query("qryBilmerke", "select * from bilmerke order by bm_navn");
    dsBilmerke = source("dsBilmerke", qryBilmerke);
    qryBilmodell =
        query("qryBilmodell", "select * from bilmodell where bd_bm_id = :bm_id order by bd_navn");
    // The current make supplies :bm_id, so the model list follows the make that is chosen.
    qryBilmodell->setMasterSource(dsBilmerke);
    dsBilmodell = source("dsBilmodell", qryBilmodell);

    // Filled by GetAndShowCarModelsByItem, which finds the fields by these names and opens the
    // table on first use. A renamed field must be renamed there too.
    memDataBilmodeller = keep(std::make_unique<MemoryTable>());
    memDataBilmodeller->setObjectName(L("memDataBilmodeller"));
    memDataBilmodeller->addField(L("Bilmodell"), QMetaType(QMetaType::QString), 50);
    memDataBilmodeller->addField(L("Produsert"), QMetaType(QMetaType::QString), 20);
    memDataBilmodeller->addField(L("Effekt"), QMetaType(QMetaType::QString), 5);
    memDataBilmodeller->addField(L("Serie"), QMetaType(QMetaType::QString), 50);
    memDataBilmodeller->addField(L("Motorkode"), QMetaType(QMetaType::QString), 150);
    dsBilmodeller = source("dsBilmodeller", memDataBilmodeller);

    // The article search and the order line menu ask for car models through this.
    TfrmVareSok::GetAndShowCarModelsByItem = [this](const QString &vaId) {
        GetAndShowCarModelsByItem(vaId);
    };
    // The hook is one for the whole program, so the module created last answers it. The owner is
    // remembered so that ClearMotorvognHooks can tell whether the hook is still its own.
    g_hookOwner = this;
}

// Works one character at a time, so an escape written here is not escaped again: a second pass
// would turn the % of %26 into %25. Unescaped, an & in a part number would start a new query
// parameter, # would end the query and + could be read as a space.
QString TMaindatamodule::FiksOEUrl(const QString &s)
{
    QString r;
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&':
            r += L("%26");
            break;
        case '#':
            r += L("%23");
            break;
        case '%':
            r += L("%25");
            break;
        case '+':
            r += L("%2B");
            break;
        default:
            r += FiksOE(QString(c));
        }
    }
    return r;
}

// Splits one answer line into fields by position. With the line ;"AB12345";"O'X" the result is an
// empty field 0, then AB12345 and O-X. Quotes are removed before the split, so they do not protect
// a semicolon inside a text.
QStringList TMaindatamodule::LesMotorvognSvar(const QString &answer)
{
    QString t = answer;
    // One line: what follows the first line end is not part of the answer.
    const qsizetype slutt = t.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (slutt >= 0)
        t.truncate(slutt);
    t.remove(QLatin1Char('"'));
    t.replace(QLatin1Char('\''), QLatin1Char('-'));
    // Empty parts are kept, which holds the field numbers steady when a value is missing. An empty
    // answer gives one empty field, so callers must check the size before they read by position.
    return t.split(QLatin1Char(';'));
}

platform::HttpClientSettings TMaindatamodule::HttpMedProxy() const
{
    return Filserver::MedProxy(HTTP);
}

// Sends one request and returns the body as text. A failure leaves as an exception, which the
// three callers in this code catch in their own way: two log it and go on, the part lookup tells
// the user.
QString TMaindatamodule::HentMotorvognTjeneste(const QString &pageAndQuery)
{
    const platform::HttpClientSettings s = HttpMedProxy();
    platform::net::HttpClient client(s);
    platform::net::HttpRequest req;
    req.service = L("Motorvognregister");
    // The page name is added straight after this address with no separator, so the setting must
    // end where the page name can follow.
    const QString base = Innstill(dbMain.get()).IN_TECDOC_URL().text().trimmed();
    // The query is escaped already; the address is read as it stands.
    req.url = QUrl(base + pageAndQuery, QUrl::TolerantMode);
    req.setHeader("Accept", s.accept.toLatin1());
    // The service is a Latin-1 server (its queries are encoded for one): an answer that
    // names no charset is ISO-8859-1.
    return client.send(req).text("ISO-8859-1");
}

// ---------------------------------------------------------------- fetching a vehicle

void TMaindatamodule::LastNedOgOpprettMV(const QString &sRegnr, bool bDoUpdate)
{
    // Fetches one vehicle and stores make, type approval and vehicle in one transaction. Without
    // bDoUpdate a vehicle already in the local register is left alone and the service is not
    // asked; with it the stored rows are overwritten by the answer.
    platform::Connection &c = *dbMain;
    if (!bDoUpdate &&
        c.exec(L("select mv_regnr from motorvogn where mv_regnr = :regnr"),
               {{L("regnr"), sRegnr}})
            .next())
        return;

    // Without the service's address there is nobody to ask (a new shop): not an error.
    if (Innstill(dbMain.get()).IN_TECDOC_URL().text().trimmed().isEmpty())
        return;
    debugMelding("Henter bil fra sentralt register");
    QString svar;
    try {
        svar = HentMotorvognTjeneste(L("getmveu.asp?regnr=") + FiksOEUrl(sRegnr));
    } catch (const std::exception &e) {
        // No answer: the vehicle stays as it was, the clerk is not stopped.
        loggFeil(L("Henting av bil ") + sRegnr + L(" fra sentralt register"), e);
        svar.clear();
    }
    debugMelding("Ferdig med å hente bil fra sentralt register");
    // An answer of two characters or fewer counts as no vehicle, so nothing local is touched.
    if (svar.trimmed().length() <= 2)
        return;
    // The highest position read below is 45, which is why 46 fields are the least that will do.
    // Further fields are ignored.
    const QStringList f = LesMotorvognSvar(svar);
    // A cut-off answer would store a half vehicle: it counts as none.
    if (f.size() < kFeltIMotorvognSvar)
        return;

    debugMelding("Oppdaterer lokalt motorvognregister med data hentet fra sentralt register");
    // Each statement the server refuses is shown and the next still runs; PostgreSQL
    // would otherwise abort the rest, hence a savepoint each.
    auto utfor = [&c](const QString &sql, const QVariantMap &p) {
        // The result tells three cases apart: the rows touched, 0 when nothing matched, and -1
        // when the server refused. The make is inserted on 0 alone, so a refused update is not
        // followed by an insert.
        int rader = 0;
        try {
            platform::withSavepoint(c, [&] { rader = c.exec(sql, p).numRowsAffected(); });
        } catch (const std::exception &e) {
            platform::showMessage(platform::errorText(e));
            platform::Pause::wait(1000);
            return -1;
        }
        return rader;
    };

    platform::Transaction tx(c);
    // The make; without a make number there is no row to recognise it by.
    const QVariant merkeId = tall(f.at(44), Slag::Heltall);
    if (!merkeId.isNull()) {
        const QVariantMap p{{L("navn"), f.at(43)}, {L("id"), merkeId}, {L("kode"), f.at(45)}};
        // Updates first and inserts when no row has this make number. Running the insert without
        // the test would add the make again for each vehicle fetched.
        const int n = utfor(L("update bilmerke set bm_navn = :navn, bm_typegodmerkeid = :id, "
                              "bm_bokstavkode = :kode where bm_typegodmerkeid = :id"),
                            p);
        if (n == 0)
            utfor(L("insert into bilmerke (bm_navn, bm_typegodmerkeid, bm_bokstavkode) "
                    "values (:navn, :id, :kode)"),
                  p);
    }

    // The type approval, all 36 columns.
    {
        // The three lists are built from the same table, so columns, values and assignments cannot
        // drift apart. For tg_lengde they get "tg_lengde", ":tg_lengde" and "tg_lengde =
        // excluded.tg_lengde".
        QStringList kolonner, verdier, sett;
        QVariantMap p;
        for (const Kolonne &k : kTypegodkjenning) {
            const QString navn = L(k.navn);
            kolonner << navn;
            verdier << L(":") + navn;
            // Field 7 is tg_id, the key the conflict is found by, so it is left out of the
            // assignments.
            if (k.felt != 7)
                sett << navn + L(" = excluded.") + navn;
            p.insert(navn, verdi(f, k));
        }
        // The four texts go in with one arg call, which replaces the marks in a single pass; a %
        // inside an inserted name is then not taken for another mark.
        utfor(L("insert into %1 (%2) values (%3) on conflict (tg_id) do update set %4")
                  .arg(registerTabell(c, "typegodkjenning"), kolonner.join(L(", ")),
                       verdier.join(L(", ")), sett.join(L(", "))),
              p);
    }

    // The vehicle.
    utfor(L("insert into %1 (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_siste_eu, "
            "mv_neste_eu, mv_tg_id) values (:regnr, :understell, :reg1gang, :regaar, :siste, "
            ":neste, :tg) on conflict (mv_regnr) do update set mv_understellsnr = "
            "excluded.mv_understellsnr, mv_reg1gang = excluded.mv_reg1gang, mv_regaar = "
            "excluded.mv_regaar, mv_siste_eu = excluded.mv_siste_eu, mv_neste_eu = "
            "excluded.mv_neste_eu, mv_tg_id = excluded.mv_tg_id")
              .arg(registerTabell(c, "motorvogn")),
          {{L("regnr"), f.at(1)},
           {L("understell"), f.at(2)},
           {L("reg1gang"), tall(f.at(3), Slag::Heltall)},
           {L("regaar"), tall(f.at(4), Slag::Heltall)},
           {L("siste"), euDato(f.at(5))},
           {L("neste"), euDato(f.at(6))},
           {L("tg"), f.at(7)}});
    // A refused statement was undone to its own savepoint, so what is committed here is whatever
    // the server accepted, possibly a vehicle without its make.
    tx.commit();
    debugMelding("Ferdig med å oppdatere lokalt motorvognregister med data hentet fra sentralt "
                 "register");
}

// ---------------------------------------------------------------- inspection dates

void TMaindatamodule::OppdaterEuAlleRegnr()
{
    // Refreshes the two inspection dates of vehicles known from orders or tyre hotel agreements,
    // one request per vehicle. Only rows already in motorvogn are updated; nothing is inserted.
    platform::Connection &c = *dbMain;
    const QDate idag = platform::ShopClock::today();
    QStringList regnr;
    {
        // Takes vehicles with no next date, or one between 400 days back and 300 days ahead, both
        // ends excluded. On 10 June 2024 the limits are 20230507 and 20250406. The union removes a
        // number found in both tables, and the list is read out before the updates start.
        QSqlQuery q = c.exec(
            L("select distinct x.regnr from (select or_bilregnr as regnr from ordre "
              "union select dha_regnr from dekkhotellavtale) x "
              "join motorvogn on mv_regnr = x.regnr "
              "where length(x.regnr) = 7 and (mv_neste_eu is null or "
              "(mv_neste_eu < :fram and mv_neste_eu > :tilbake)) order by x.regnr"),
            {{L("fram"), somYyyymmdd(idag.addDays(300))},
             {L("tilbake"), somYyyymmdd(idag.addDays(-400))}});
        while (q.next())
            regnr << q.value(0).toString();
    }
    if (regnr.isEmpty() || Innstill(dbMain.get()).IN_TECDOC_URL().text().trimmed().isEmpty())
        return;

    TfrmProgressBar progress(HovedvinduWidget());
    progress.lProgress->setText(L("Oppdaterer EU kontrolldata - vennligst vent!"));
    progress.ProgressBar1->setMaximum(int(regnr.size()));
    progress.ProgressBar1->setValue(0);
    progress.show();
    // The loop below runs on this thread, so the window gets its chance to paint here.
    QApplication::processEvents();
    for (const QString &nr : regnr) {
        // Caught per vehicle: a failed request is logged, the bar still steps and the next number
        // is tried.
        try {
            const QString svar =
                HentMotorvognTjeneste(L("getmvonlyeu.asp?regnr=") + FiksOEUrl(nr));
            if (svar.trimmed().length() > 2) {
                // This page has the last inspection in field 1 and the next in field 2, not in 5
                // and 6 as the full vehicle answer, so three fields are enough.
                const QStringList f = LesMotorvognSvar(svar);
                if (f.size() >= 3)
                    c.exec(L("update %1 set mv_siste_eu = :siste, mv_neste_eu = :neste "
                             "where mv_regnr = :regnr")
                               .arg(registerTabell(c, "motorvogn")),
                           {{L("siste"), euDato(f.at(1))},
                            {L("neste"), euDato(f.at(2))},
                            {L("regnr"), nr.trimmed()}});
            }
        } catch (const std::exception &e) {
            loggFeil(L("Oppdatering av EU-kontroll for ") + nr, e);
        }
        progress.StepIt();
    }
    progress.close();
}

QString TMaindatamodule::FinnPkk(const QString &regnr, QColor &farge)
{
    return FinnPkk(regnr, farge, platform::ShopClock::today());
}

// Gives the inspection deadline with a question mark after it, and its colour. For a stored
// 20250615 the text is "15.06.2025?", red from 1 June 2025 and dark blue before that.
QString TMaindatamodule::FinnPkk(const QString &regnr, QColor &farge, const QDate &idag)
{
    // Set before the first return, so the caller has a colour even when the text is empty.
    farge = QColor(0, 0, 0x80);
    const QVariant v = dbMain->scalar(
        L("select mv_neste_eu from motorvogn where mv_regnr = :regnr limit 1"),
        {{L("regnr"), regnr}});
    const QString siffer = v.isNull() ? QString() : v.toString().trimmed();
    // Covers a missing vehicle, a null date and the stored 0, none of which has eight digits.
    if (siffer.length() != 8)
        return QString();
    const QDate frist = QDate::fromString(siffer, L("yyyyMMdd"));
    if (!frist.isValid())
        return QString();
    const QString tekst = frist.toString(L("dd.MM.yyyy"));
    const QDate dag = idag.isValid() ? idag : platform::ShopClock::today();
    // Compares with the first of the deadline's month, so the warning starts before the day itself
    // and lasts after it has passed.
    if (dag >= QDate(frist.year(), frist.month(), 1))
        farge = QColor(255, 0, 0);
    return tekst + L("?");
}

// ---------------------------------------------------------------- car models of a part

void TMaindatamodule::GetAndShowCarModelsByItem(const QString &sItemNo)
{
    // Asks the service which car models a part fits, fills memDataBilmodeller and shows it in a
    // dialog. Failure and no result end in different messages, so the failure is carried out of
    // the block in two variables.
    QString svar, feil;
    bool feilet = false;
    {
        // The block ends the wait cursor before a message or the dialog is shown.
        VenteMarkor markor;
        try {
            svar = HentMotorvognTjeneste(L("getCarModelByItem.asp?ItemNo=") + FiksOEUrl(sItemNo));
        } catch (const std::exception &e) {
            feilet = true;
            feil = platform::errorText(e);
        }
    }
    if (feilet) {
        platform::showMessage(feil);
        platform::showMessage(
            S("Feil ved tilkobling til webtjeneste! Sjekk din internettforbindelse."));
        return;
    }
    QStringList linjer = svar.split(QRegularExpression(QStringLiteral("\\r?\\n")));
    // A closing line end leaves an empty last element, which would otherwise count as a line and
    // become an empty row.
    while (!linjer.isEmpty() && linjer.last().isEmpty())
        linjer.removeLast();
    // An answer of one line counts as no information. With two or more, each line becomes a row,
    // the first included.
    if (linjer.size() < 2) {
        platform::showMessage(S("Det finnes dessverre ikke noe informasjon om hvilke bilmodeller "
                                "denne delen passer til!"));
        return;
    }
    MemoryTable &m = *memDataBilmodeller;
    if (!m.isActive())
        m.open();
    // The table outlives the dialog, so the rows of the part looked up before must go first.
    m.emptyTable();
    for (const QString &linje : linjer) {
        const QStringList f = linje.split(QLatin1Char(';'));
        // A line with too few fields gives empty values instead of reading past the end of the
        // list.
        auto felt = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
        m.append();
        m.fieldByName(L("Bilmodell")).setValue(felt(0).trimmed());
        m.fieldByName(L("Produsert")).setValue(felt(1).trimmed());
        m.fieldByName(L("Effekt")).setValue(felt(2).trimmed());
        m.fieldByName(L("Serie")).setValue(felt(3).trimmed());
        const QString motor = felt(4);
        // Keeps the engine codes up to the first break: "AAA<br>BBB" is stored as "AAA". Without a
        // break the field stays empty.
        const qsizetype br = motor.indexOf(L("<br>"));
        m.fieldByName(L("Motorkode")).setValue(br < 0 ? QString() : motor.left(br).trimmed());
        m.post();
    }
    m.first();
    TfrmVisBilmodeller dlg(dsBilmodeller, HovedvinduWidget());
    platform::prompts().execDialog(dlg);
}

// ---------------------------------------------------------------- vehicle notes

void TMaindatamodule::Motorvogn_Tillegg(const QString &sRegnr, bool ShowDialog)
{
    // Opens the note of one vehicle and, with ShowDialog, lets it be edited. An empty number is
    // ignored, as it would create a note that belongs to no vehicle.
    if (sRegnr.isEmpty())
        return;
    Query &t = *tblMotorvognInfo;
    // An edit left from an earlier call is dropped, so it cannot be posted along with the next
    // vehicle.
    if (t.isEditing())
        t.cancel();
    // Read again each time: another workstation may have changed the note.
    t.close();
    t.setParam(L("regnr"), sRegnr);
    t.open();
    // A vehicle without a note gets a new row that is not yet stored. Its number is set here,
    // since it is the row's key.
    if (t.isEmpty()) {
        t.append();
        t.fieldByName(L("MOT_REGNR")).setValue(sRegnr);
    }
    // Without the dialog the dataset is left open on the note, or in an unposted new row, for the
    // caller to go on with.
    if (!ShowDialog)
        return;

    TfrmMotorvognTillegg dlg(dsMotorvognInfo, HovedvinduWidget());
    dlg.setWindowTitle(L("Tilleggsinfo for regnr: ") + sRegnr);
    platform::prompts().execDialog(dlg);
    dlg.LagreTekst();
    // The text in the box decides what is stored, not how the dialog was closed. A text of spaces
    // counts as empty.
    if (!dlg.dbmInfo->toPlainText().trimmed().isEmpty()) {
        if (t.isEditing())
            t.post();
    } else {
        // Cancelling removes a new row altogether, which leaves 0 rows and nothing to delete. A
        // note that was stored before is still there as 1 row, and that one is deleted.
        t.cancel();
        // An emptied note keeps no row behind.
        if (t.recordCount() == 1)
            t.deleteRecord();
    }
}

// ---------------------------------------------------------------- hand-entered vehicle

void TMaindatamodule::Motorvogn_Manuell(const QString &sRegnr)
{
    // Opens the hand-entered data of one vehicle for editing, as an edit of the stored row or as a
    // new row with the number filled in.
    if (sRegnr.isEmpty())
        return;
    Query &t = *tblMotorvognManuell;
    if (t.isEditing())
        t.cancel();
    t.close();
    t.setParam(L("regnr"), sRegnr);
    t.open();
    // The makes are opened before the models, whose query takes its parameter from the current
    // make. Both stay open between calls.
    if (!qryBilmerke->isActive())
        qryBilmerke->open();
    if (!qryBilmodell->isActive())
        qryBilmodell->open();
    if (!t.isEmpty()) {
        t.edit();
    } else {
        t.append();
        t.fieldByName(L("MOM_REGNR")).setValue(sRegnr);
    }

    TfrmMotorvognManuell dlg(dsMotorvognManuell, dsBilmerke, dsBilmodell, HovedvinduWidget());
    const int r = platform::prompts().execDialog(dlg);
    // Here the dialog's result decides, unlike for the notes: any other result than accepted drops
    // the changes, and with them a new row.
    if (r == QDialog::Accepted) {
        if (t.isEditing())
            t.post();
    } else if (t.isEditing()) {
        t.cancel();
    }
}

void TMaindatamodule::ClearMotorvognHooks()
{
    // The hook holds a pointer to the module that set it, so it must be cleared before that module
    // goes. A module that has lost the hook to a later one leaves it alone, or the search would
    // stop working for the later one.
    if (g_hookOwner != this)
        return;
    g_hookOwner = nullptr;
    TfrmVareSok::GetAndShowCarModelsByItem = nullptr;
}
