/*
 * Exports customer, vehicle and order data to tab-separated text files and uploads them to a
 * marketing partner. EksporterDmData runs kjor and logs failures; kjor checks that an address is
 * set and the interval has passed, then picks the file layout from the format number. Format 1
 * writes four files for the period since the last export, other formats one file without a period.
 * The files are uploaded only when the writer reports data, and the period end is saved last, so a
 * failed upload leaves the start of the period unchanged for the next run.
 */
#include "orders/DirektMarkedsforing.h"

#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/EksportSporringer.h"
#include "foundation/InnstillSftpNokkel.h"
#include "foundation/Maindatamodule.h"
#include "shared/ErrorLog.h"
#include "orders/EksportFil.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <optional>

namespace DirektMarkedsforing {

// When set, it supplies the client used for the upload; when empty, lastOpp makes an ordinary
// FileClient.
std::function<std::unique_ptr<platform::net::FileClient>()> clientFactory;

namespace {

using platform::Field;
using platform::Query;

// The files of the latest run, returned by SkrevneFiler. It is emptied at the start of each run
// and filled before the upload, so it still names the files when an upload fails or nothing is
// sent.
QStringList g_skrevne;

const QChar tab = QLatin1Char('\t');

QString tekst(const Field &f)
{
    return EksportFil::Felt(f.asString(), tab, QLatin1Char(' '));
}

QString heltall(const Field &f)
{
    // Null becomes an empty column instead of 0, so the receiver can tell a missing number from a
    // zero.
    return f.isNull() ? QString() : QString::number(f.asLargeInt());
}

QString dato(const Field &f)
{
    return f.isNull() ? QString() : f.asDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// The vehicle register keeps the first registration as the number yyyymmdd.
QString registerDato(const Field &f)
{
    if (f.isNull())
        return QString();
    const qint64 n = f.asLargeInt();
    // Splits the digits by division: 20150307 gives year 2015, month 201503 % 100 = 3 and day 7,
    // written as 07.03.2015. A number that is no real date, such as 0, gives an empty text.
    const QDate d(int(n / 10000), int(n / 100 % 100), int(n % 100));
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString samtykke(const Field &stopp)
{
    // The field is a stop flag while the file states consent, so the meaning is turned round: 1
    // means stopped and becomes "Nei".
    return stopp.asInteger() == 1 ? QStringLiteral("Nei") : QStringLiteral("Ja");
}

// Values each followed by a tab, as the partner's files of that kind end their lines.
QString medAvsluttendeTab(const QStringList &verdier)
{
    // The values "1" and "A" become "1", tab, "A", tab. A plain join would leave out the last tab.
    QString s;
    for (const QString &v : verdier)
        s += v + tab;
    return s;
}

struct Periode
{
    QDateTime fra, til;
    QVariant kontant;
};

void aapne(Query &q, const Periode &p, bool medPeriode)
{
    q.close();
    if (medPeriode) {
        q.setParam(QStringLiteral("fra"), p.fra);
        q.setParam(QStringLiteral("til"), p.til);
    }
    // The type is given explicitly because the value may be null and then carries no integer type
    // of its own. Only queries that have the fra and til parameters may be opened with medPeriode
    // set.
    q.setParam(QStringLiteral("kontant"), p.kontant, QMetaType(QMetaType::Int));
    q.open();
}

// Used for both the period's customers and those marked for export, so both queries must return
// all these columns. The sequence must match the customer heading in skrivOculos.
QStringList kundelinje(Query &q)
{
    auto f = [&q](const char *n) -> Field & { return q.fieldByName(QString::fromLatin1(n)); };
    return {heltall(f("Kundenr")),     tekst(f("VerkstedId")),    tekst(f("Navn")),
            tekst(f("Adresse")),       tekst(f("Postnr")),        tekst(f("Sted")),
            tekst(f("Telefon")),       tekst(f("Mobil")),         tekst(f("Epost")),
            tekst(f("Orgnr")),         samtykke(f("ku_stop_dm")), samtykke(f("ku_stop_pkk")),
            tekst(f("Kontaktperson")), tekst(f("Kundekategori"))};
}

// Partner 1: customers, vehicles, orders and order lines of the period. True when the
// period has vehicles (only then is anything sent).
bool skrivOculos(const QString &mappe, const QString &verkstedId, const QString &dag,
                 const Periode &p, QStringList &filer)
{
    TMaindatamodule &dm = *Maindatamodule;
    const QChar sep = EksportFil::Desimaltegn();
    const QString kundeFil =
        QDir(mappe).filePath(verkstedId + QStringLiteral("_Kunde_") + dag + QStringLiteral(".txt"));
    const QString bilFil =
        QDir(mappe).filePath(verkstedId + QStringLiteral("_Bil_") + dag + QStringLiteral(".txt"));
    const QString ordreFil =
        QDir(mappe).filePath(verkstedId + QStringLiteral("_Ordre_") + dag + QStringLiteral(".txt"));
    const QString linjeFil = QDir(mappe).filePath(verkstedId + QStringLiteral("_Ordrelinje_") +
                                                  dag + QStringLiteral(".txt"));

    Query &kb = *dm.qryOcolusKundeBil;
    aapne(kb, p, true);
    // Decided by the period's vehicle rows alone. Marked customers added further down do not make
    // the export count as having data.
    const bool data = !kb.isEmpty();
    QStringList kunder, biler;
    // Shared by the two customer loops. A customer with two vehicles in the period gives one
    // customer row and two vehicle rows, and is skipped if also marked for export.
    QSet<qint64> skrevet;
    auto f = [&kb](const char *n) -> Field & { return kb.fieldByName(QString::fromLatin1(n)); };
    for (kb.first(); !kb.eof(); kb.next()) {
        const qint64 kunde = f("Kundenr").asLargeInt();
        if (!skrevet.contains(kunde)) {
            skrevet.insert(kunde);
            kunder << medAvsluttendeTab(kundelinje(kb));
        }
        // Vehicle rows are joined without the closing tab that the customer, order and order line
        // rows have.
        biler << QStringList{tekst(f("VerkstedId")),      tekst(f("Regnr")),
                             tekst(f("Chassisnr")),       tekst(f("Merke")),
                             tekst(f("Modell")),          heltall(f("Aarsmodell")),
                             heltall(f("Kundenr")),       heltall(f("EierKundeNr")),
                             registerDato(f("Reg1gang")), tekst(f("NestePKK")),
                             heltall(f("KmStand")),       dato(f("DatoKmStand"))}
                     .join(tab);
    }
    kb.close();

    // The customers marked for the export, also without orders in the period; each
    // customer is written once.
    Query &ek = *dm.qryGeneral2;
    ek.close();
    ek.setSql(EksportSporringer::EksportKunder());
    ek.open();
    for (ek.first(); !ek.eof(); ek.next()) {
        const qint64 kunde = ek.fieldByName(QStringLiteral("Kundenr")).asLargeInt();
        if (skrevet.contains(kunde))
            continue;
        skrevet.insert(kunde);
        kunder << medAvsluttendeTab(kundelinje(ek));
    }
    ek.close();

    QStringList ordre, linjer;
    Query &oq = *dm.qryOcolusOrdre;
    aapne(oq, p, true);
    auto o = [&oq](const char *n) -> Field & { return oq.fieldByName(QString::fromLatin1(n)); };
    QVariant forrige;
    for (oq.first(); !oq.eof(); oq.next()) {
        const QVariant id = o("or_id").value();
        // The query returns one row per order line, and an order row is written when the id
        // differs from the row before. Ids 5, 5, 7 give two order rows and three line rows, which
        // requires that rows of one order lie together. The isEmpty test makes sure the first row
        // is written whatever its id is.
        if (ordre.isEmpty() || id != forrige) {
            forrige = id;
            ordre << medAvsluttendeTab(
                {tekst(o("VerkstedId")), tekst(o("Verksted")), heltall(o("Ordrenummer")),
                 dato(o("Ordredato")), dato(o("Fakturadato")), heltall(o("Fakturanr")),
                 heltall(o("KundeNr")), tekst(o("Regnr")), tekst(o("Chassis")),
                 QString::number(std::llround(o("SumOrdretotal").asFloat()))});
        }
        linjer << medAvsluttendeTab({tekst(o("VerkstedId")), tekst(o("Verksted")),
                                     heltall(o("Ordrenummer")), tekst(o("VareKode")),
                                     tekst(o("Varebeskrivelse")),
                                     EksportFil::Belop(o("Antall").asFloat(), sep),
                                     EksportFil::Belop(o("Pris").asFloat(), sep),
                                     EksportFil::Belop(o("Rabatt").asFloat(), sep)});
    }
    oq.close();

    // A heading is added only when there are rows, so an empty list stays empty. The list is taken
    // by value, leaving the caller's unchanged.
    auto medHode = [](const char *hode, QStringList rader) {
        if (!rader.isEmpty())
            rader.prepend(QString::fromUtf8(hode));
        return rader;
    };
    EksportFil::Skriv(kundeFil,
                      medHode("Kundenr\tVerkstedId\tNavn\tAdresse\tPostnr\tSted\tTelefon\tMobil\t"
                              "E-post\tOrgnrFodselsdato\tSamtykke DM\tSamtykke PKK\t"
                              "Kontaktperson\tKundekategori",
                              kunder));
    EksportFil::Skriv(bilFil, medHode("VerkstedId\tRegnr\tChassisnr\tMerke\tModell\tÅrsmodell\t"
                                      "BrukerKundenr\tEierKundeNr\tReg1gang\tNestePkk\tKmStand\t"
                                      "DatoKmStand",
                                      biler));
    EksportFil::Skriv(ordreFil, medHode("VerkstedId\tVerksted\tOrdrenummer\tOrdredato\t"
                                        "Fakturadato\tFakturanr\tKundeNr\tRegnr\tChassis\t"
                                        "SumOrdretotal",
                                        ordre));
    EksportFil::Skriv(linjeFil, medHode("VerkstedId\tVerksted\tOrdrenummer\tVareKode\t"
                                        "Varebeskrivelse\tAntall",
                                        linjer));
    filer = {kundeFil, bilFil, ordreFil, linjeFil};
    return data;
}

// Partners 0, 2 and 3: every customer and vehicle. True when there were rows.
bool skrivDirektMedia(const QString &mappe, const QString &dag, const Periode &p,
                      QStringList &filer)
{
    Query &q = *Maindatamodule->qryDirektMedia;
    aapne(q, p, false);
    if (q.isEmpty()) {
        q.close();
        return false;
    }
    QVector<Field *> felt;
    // One array gives both the heading and the values, which keeps them in step. VerkstedId must
    // stay first, because felt[0] is used below to name the file.
    static const char *kolonner[] = {
        "VerkstedId", "VerkstedNavn", "KundeId",    "Fornavn", "EtterNavn", "Adresse",
        "Postnummer", "Poststed",     "Telefon",    "Mobil",   "EPost",     "BilId",
        "Bilmerke",   "Bilmodell",    "Aarsmodell", "Regnr",   "SistInne"};
    // The fields are looked up once; through the pointers the loop reads the values of whichever
    // row is current.
    for (const char *k : kolonner)
        felt << &q.fieldByName(QString::fromLatin1(k));
    QStringList linjer;
    linjer.reserve(q.recordCount() + 1);
    QStringList hode;
    for (const char *k : kolonner)
        hode << QString::fromLatin1(k);
    linjer << hode.join(tab);
    q.first();
    // Read after first() and before the loop, so the file is named after the workshop id in the
    // first row.
    const QString verkstedId = felt[0]->asString();
    QStringList verdier;
    for (; !q.eof(); q.next()) {
        verdier.clear();
        for (Field *f : felt)
            verdier << tekst(*f);
        linjer << verdier.join(tab);
    }
    q.close();
    const QString fil =
        QDir(mappe).filePath(verkstedId + QLatin1Char('_') + dag + QStringLiteral(".txt"));
    EksportFil::Skriv(fil, linjer);
    filer = {fil};
    return true;
}

void lastOpp(int format, const QStringList &filer)
{
    const QString adresse = Innstill().IN_DM_FTP_ADR().text();
    const QString mappe = Innstill().IN_DM_FTP_MAPPE().text().trimmed();
    const QString bruker = Innstill().IN_DM_FTP_BRUKER().text();
    const QString passord = Innstill().IN_DM_FTP_PASSORD();

    using platform::net::FileServer;
    // The address and format may yield an SFTP server; otherwise an FTP server is set up from the
    // address. User, password and passive mode are then set the same way on either one.
    const std::optional<FileServer> sftp = InnstillSftpNokkel::DmServer(format, adresse);
    FileServer server = sftp ? *sftp
                             : platform::net::uploadServer(adresse, FileServer::Protocol::Ftp, 0,
                                                           QString(), QString());
    server.user = bruker;
    server.password = passord;
    server.passive = true;

    platform::net::UploadOptions options;
    if (format == 0) {
        // Partner 0 keeps what it has: a file of the same name is never replaced.
        options.replace = false;
        if (!mappe.isEmpty())
            options.folders << mappe;
    } else if (format == 1 && sftp) {
        // Without a folder the root is used. With the folder "inn" the list holds "/inn" and then
        // "inn", in that sequence.
        if (mappe.isEmpty())
            options.folders << QStringLiteral("/");
        else
            options.folders << QLatin1Char('/') + mappe << mappe;
    } else if (!mappe.isEmpty()) {
        options.folders << mappe;
    }

    std::unique_ptr<platform::net::FileClient> client =
        clientFactory ? clientFactory() : std::make_unique<platform::net::FileClient>();
    // One client uploads the files in turn; an exception from one of them ends the loop, and the
    // rest are not sent.
    for (const QString &fil : filer)
        client->upload(server, fil, options);
}

void kjor()
{
    g_skrevne.clear();
    if (!Maindatamodule || !Maindatamodule->qryOcolusKundeBil)
        return;
    // An empty address means the export is not in use, so no file is written.
    if (InnstillLagret().IN_DM_FTP_ADR().text().trimmed().isEmpty())
        return;
    const int intervall = InnstillLagret().IN_DM_FTP_INTERVALL().intOr(0);
    QDateTime sist = InnstillLagret().IN_DM_FTP_SISTEDATO().value().toDateTime();
    // With no earlier export the period starts at a date before any order, so the first run takes
    // in everything up to slutt.
    if (!sist.isValid())
        sist = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // The period ends before its rows are read: what is invoiced meanwhile goes next time.
    const QDateTime slutt = EksportFil::Periodeslutt();
    // With an interval of 7 days and a last export on the 1st at 02:00, nothing happens until the
    // period end reaches the 8th at 02:00.
    if (slutt < sist.addDays(intervall))
        return;

    const int format = Innstill().IN_DM_FORMAT().intOr(0);
    Periode p{sist, slutt, Innstill().IN_KONTANT_KU_ID().value()};
    // A null customer id is kept as null, since toInt would turn it into 0.
    if (!p.kontant.isNull())
        p.kontant = p.kontant.toInt();
    // The file names carry the day the period ends, so two runs on the same day for the same
    // workshop use the same names.
    const QString dag = slutt.toString(QStringLiteral("yyyyMMdd"));
    const QString mappe = Installasjon().DokPath;

    QStringList filer;
    bool data = false;
    if (format == 1) {
        // Keeps only the digits, so "987 654 321 MVA" becomes 987654321 in the file names.
        const QString verkstedId =
            InnstillLagret().IN_ORGNR().text().remove(QRegularExpression(QStringLiteral("[^0-9]")));
        data = skrivOculos(mappe, verkstedId, dag, p, filer);
    } else {
        data = skrivDirektMedia(mappe, dag, p, filer);
    }
    g_skrevne = filer;
    // Nothing is uploaded and the time is not saved, so the next run starts from the same point
    // and its period covers this one too.
    if (!data)
        return;
    lastOpp(format, filer);
    // Has to come after the upload: if that throws, this line is skipped and the same period is
    // exported again. The saved end is the next period's start.
    EksportFil::LagreTidspunkt("IN_DM_FTP_SISTEDATO", slutt);
}

} // namespace

QStringList SkrevneFiler()
{
    return g_skrevne;
}

} // namespace DirektMarkedsforing

void EksporterDmData()
{
    try {
        DirektMarkedsforing::kjor();
    } catch (const std::exception &e) {
        // The program's own error type holds its message as a QString; for other exceptions the
        // what() text is converted from the local 8-bit encoding.
        const platform::Error *err = dynamic_cast<const platform::Error *>(&e);
        const QString grunn = err ? err->message() : QString::fromLocal8Bit(e.what());
        try {
            ErrorLog::write(QStringLiteral("Eksport av direktemarkedsføringsdata feilet: ") +
                            grunn);
        } catch (...) {
            // The start-up goes on without the log line.
        }
    }
}
