/*
 * Builds two text files from the invoice rows of the current order: a tab-separated e-invoice that
 * is uploaded by FTP or SFTP, and a cash receipt file that is put in a folder. LagEfakturaFil and
 * SkrivKassekvitteringFil are the entry points; both open the shared data set through datasett,
 * hand it to a formatter (Fil or Kvitteringsfil) together with a payment reference function, and
 * close it on leaving. The invoice head is repeated on each row, so Fil reads it from the first
 * row and then walks the rows for sums and lines. The order gets its note after the upload has
 * succeeded, not before.
 */
#include "Efaktura.h"

#include "OrdreBeregning.h"
#include "OrdreContext.h"
#include "OrdreDataModule.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/InnstillSftpNokkel.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/net/fileclient.h"
#include "platform/net/transfer.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QStringEncoder>
#include <cmath>

using platform::Dataset;
using platform::Field;
using platform::net::FileServer;
using platform::net::TransferError;

namespace Efaktura {

namespace {

// How a column is written in the cash receipt file.
enum class Type { Tekst, Tall, Dato, Heltall };

struct Kolonne
{
    // Serves both as the field name looked up in the data set and as the heading in the receipt
    // file, so a rename here must be matched in the query.
    const char *navn;
    Type type;
};

// clang-format off
const Kolonne kolonner[] = {
    {"SenderOrgNr", Type::Tekst}, {"SenderNavn", Type::Tekst},
    {"SenderBesoksadresse", Type::Tekst}, {"SenderPostadresse", Type::Tekst},
    {"SenderPoststed", Type::Tekst}, {"SenderTelefon", Type::Tekst},
    {"SenderFaks", Type::Tekst}, {"SenderEpost", Type::Tekst}, {"EfakturaAdr", Type::Tekst},
    {"SenderBank", Type::Tekst}, {"SenderKonto", Type::Tekst},
    {"FakturaKundeId", Type::Heltall}, {"FakturaKundeOrgNr", Type::Tekst},
    {"FakturaKundeNavn", Type::Tekst}, {"FakturaKundeAdr1", Type::Tekst},
    {"FakturaKundeAdr2", Type::Tekst}, {"FakturaKundePostnr", Type::Tekst},
    {"FakturaKundePostSted", Type::Tekst}, {"FakturaKundeTelefon", Type::Tekst},
    {"FakturaKundeMobil", Type::Tekst}, {"FakturaKundeEpost", Type::Tekst},
    {"KundeId", Type::Heltall}, {"KundeOrgNr", Type::Tekst}, {"KundeNavn", Type::Tekst},
    {"KundeAdr1", Type::Tekst}, {"KundeAdr2", Type::Tekst}, {"KundePostnr", Type::Tekst},
    {"KundePostSted", Type::Tekst}, {"KundeTelefon", Type::Tekst},
    {"KundeMobil", Type::Tekst}, {"KundeEpost", Type::Tekst},
    {"Ordrenummer", Type::Heltall}, {"Ordredato", Type::Dato}, {"Leveringsdato", Type::Dato},
    {"Fakturanr", Type::Heltall}, {"Fakturadato", Type::Dato}, {"Forfallsdato", Type::Dato},
    {"FakturaReferanse", Type::Heltall}, {"SumInklMva", Type::Tall},
    {"or_sum_mvapliktig", Type::Tall}, {"or_sum_mvafritt", Type::Tall},
    {"SumOreAvr", Type::Tall}, {"SumMva", Type::Tall}, {"OrdreMvaSats", Type::Tall},
    {"KID", Type::Tekst}, {"BilRegnr", Type::Tekst}, {"KmStand", Type::Heltall},
    {"KundensRef", Type::Tekst}, {"Varenr", Type::Tekst}, {"Varebeskrivelse", Type::Tekst},
    {"AntallLevert", Type::Tall}, {"EnhetsPris", Type::Tall}, {"RabattProsent", Type::Tall},
    {"LinjeBelopEksMva", Type::Tall}, {"OrdrelinjeMvaSats", Type::Tall},
    {"SalgskontoPliktig", Type::Tekst}, {"SalgskontoFritt", Type::Tekst},
    {"Linjenr", Type::Heltall}, {"KundereferansId", Type::Heltall},
};
// clang-format on

// A tab or line break inside a value would move every later field of the line.
QString ren(QString s)
{
    // Each character is replaced one for one, so the length is kept: a CR LF pair becomes two
    // blanks.
    for (QChar &c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return s;
}

// Half to even, the way the amounts of the file are rounded.
double rundPar(double v, int desimaler)
{
    // Scales up, rounds to a whole number and scales back. std::nearbyint follows the current
    // rounding mode, half to even by default: 0.125 to two decimals passes through 12.5 and 12 to
    // 0.12, while 0.375 gives 0.38.
    const double f = std::pow(10.0, desimaler);
    return std::nearbyint(v * f) / f;
}

// Half away from zero, unlike rundPar: 0.125 to two decimals gives 0.13 here and 0.12 there. Fil
// uses it for the rounding difference.
double rundBort(double v, int desimaler)
{
    const double f = std::pow(10.0, desimaler);
    return std::round(v * f) / f;
}

// A number with the given decimals, "." as separator; a zero never carries a sign.
QString tall(double v, int desimaler)
{
    QString s = QString::number(v, 'f', desimaler);
    // The test is made on the finished text because rounding can create the zero: -0.004 with two
    // decimals becomes "-0.00", which has no digit but 0 and loses its sign, while "-0.01" keeps
    // it.
    if (s.startsWith(QLatin1Char('-'))) {
        bool null = true;
        for (QChar c : s.mid(1))
            if (c.isDigit() && c != QLatin1Char('0'))
                null = false;
        if (null)
            s.remove(0, 1);
    }
    return Conversions::MakeFloat(s);
}

// A null date gives an empty field rather than a missing one, so the fields after it keep their
// places.
QString dato(const Field &f)
{
    return f.isNull() ? QString() : f.asDateTime().toString(S("yyyyMMdd"));
}

// Null is turned into an empty text before asString is called, so callers can test with isEmpty
// alone.
QString tekstMedNull(const Field &f)
{
    return f.isNull() ? QString() : f.asString();
}

} // namespace

QString Sporring()
{
    return TMaindatamodule::EfakturaSporring();
}

// Built from the table on the first call and then shared. Kvitteringsfil takes its header from
// this list and its values from the table itself, so the two keep the same order as long as
// columns are added or moved in the table.
const QStringList &Kolonner()
{
    static const QStringList navn = [] {
        QStringList l;
        for (const Kolonne &k : kolonner)
            l << QString::fromLatin1(k.navn);
        return l;
    }();
    return navn;
}

// The choice selects the parts: 0 takes all three, 1 the customer's reference alone and without a
// label, 2 the registration number, 3 that number and the mileage, 4 that number and the
// reference. Any other id gives an empty text. A part that is empty, or a mileage of zero or less,
// is left out.
QString Referansetekst(int id, const QString &regnr, int km, const QString &kunderef)
{
    const bool medRegnr = id == 0 || id == 2 || id == 3 || id == 4;
    const bool medKm = id == 0 || id == 3;
    const bool medRef = id == 0 || id == 4;
    if (id == 1)
        return kunderef;
    QString t;
    if (medRegnr && !regnr.isEmpty())
        t = regnr;
    // The label depends on whether something stands before it: with "AB12345" and 1000 the text is
    // "AB12345, km. stand: 1000", and without a registration number it is "Km. stand: 1000".
    if (medKm && km > 0)
        t += (t.isEmpty() ? S("Km. stand: ") : S(", km. stand: ")) + QString::number(km);
    if (medRef && !kunderef.isEmpty())
        t += (t.isEmpty() ? S("Kunderef.: ") : S(", kunderef.: ")) + kunderef;
    return t;
}

QByteArray FilTilBase64(const QString &fil)
{
    QFile f(fil);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::Error(S("Kunne ikke lese filen ") + QDir::toNativeSeparators(fil) + S("."));
    const QByteArray b64 = f.readAll().toBase64();
    QByteArray ut;
    // The break goes before each chunk except the first, so the result does not end in one. A file
    // of 100 bytes gives 136 characters, that is one line of 76 and one of 60; an empty file gives
    // an empty result.
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            ut += "\r\n";
        ut += b64.mid(i, 76);
    }
    return ut;
}

// The layout is one FH line of 98 fields, one FL line of 18 fields for each row, an FZ line when
// there is a copy to attach, and EOF. The head is read from the first row, so the data set must
// have one; LagEfakturaFil turns an empty set away before calling. The cursor is left on the first
// row.
QByteArray Fil(Dataset &rader, const QString &fritekst, const QString &pdfFil,
               const std::function<QString(const QString &, const QString &)> &kid)
{
    auto f = [&rader](const char *n) -> Field & {
        return rader.fieldByName(QString::fromLatin1(n));
    };
    auto t = [&f](const char *n) { return ren(tekstMedNull(f(n)).trimmed()); };
    rader.first();
    // The sign of the total decides the kind for the whole file, and a total of zero counts as a
    // debit. Credit amounts are negated further down, so an ordinary credit note is written with
    // positive figures.
    const bool kreditt = f("SumInklMva").asFloat() < 0;

    QStringList fh(98);
    // Field numbers count from 1 while the list counts from 0. Fields that are not set stay empty
    // but are still written, which holds the later ones in place.
    auto sett = [&fh](int nr, const QString &v) { fh[nr - 1] = v; };
    sett(1, S("FH"));
    sett(2, f("Fakturanr").asString());
    sett(3, dato(f("Fakturadato")));
    sett(4, kreditt ? S("CREDIT") : S("DEBIT"));
    const QString kundensRef = t("KundensRef");
    // A credit note always gets some reference: the invoice it refers to when that number is at
    // least 1, else the customer's reference, else a fixed text. A debit carries the number as it
    // stands, or nothing when it is null.
    if (kreditt) {
        if (!f("FakturaReferanse").isNull() && f("FakturaReferanse").asInteger() >= 1)
            sett(5, f("FakturaReferanse").asString());
        else if (!kundensRef.isEmpty())
            sett(5, kundensRef);
        else
            sett(5, S("Etter avtale"));
    } else {
        sett(5, tekstMedNull(f("FakturaReferanse")));
    }
    sett(6, S("NOK"));
    QString fri = fritekst.left(2000);
    fri.replace(QLatin1Char('\n'), QChar(20));
    fri.replace(QLatin1Char('\r'), S("\\n"));
    fri = ren(fri);
    sett(7, fri.isEmpty() ? kundensRef : fri);
    sett(8, Conversions::StrippEtTegn(QLatin1Char(' '), t("EfakturaAdr")));
    sett(10, kundensRef);
    sett(11, f("Ordrenummer").asString());
    sett(13, dato(f("Ordredato")));
    sett(14, dato(f("Leveringsdato")));
    const QString kundeOrgnr = Conversions::MakeOrgNr(t("FakturaKundeOrgNr"));
    sett(15, kundeOrgnr);
    sett(16, t("FakturaKundeNavn"));
    // Takes the first address line that is not blank, so the field is never empty.
    auto adresse = [&t](const char *a1, const char *a2) {
        if (!t(a1).isEmpty())
            return t(a1);
        if (!t(a2).isEmpty())
            return t(a2);
        return S("Ukjent");
    };
    sett(17, adresse("FakturaKundeAdr1", "FakturaKundeAdr2"));
    sett(21, t("FakturaKundePostSted"));
    sett(22, t("FakturaKundePostnr"));
    sett(23, S("NO"));
    sett(24, kundeOrgnr);
    sett(25, t("KundeNavn"));
    sett(26, adresse("KundeAdr1", "KundeAdr2"));
    sett(29, t("KundePostnr"));
    sett(30, t("KundePostSted"));
    sett(31, S("NO"));
    sett(32, Conversions::MakeOrgNr(t("KundeOrgNr")));
    // A null choice counts as 0, which gives the fullest reference text.
    const Field &refId = f("KundereferansId");
    QString ref = Referansetekst(refId.isNull() ? 0 : refId.asInteger(), t("BilRegnr"),
                                 f("KmStand").asInteger(), kundensRef);
    sett(33, ref.isEmpty() ? S("Ukjent referanse") : ref);
    const QString egetOrgnr = Conversions::MakeOrgNr(t("SenderOrgNr"));
    sett(38, egetOrgnr);
    sett(39, t("SenderNavn"));
    sett(40, t("SenderPostadresse").isEmpty() ? t("SenderBesoksadresse") : t("SenderPostadresse"));
    // Postcode and place share one column and are cut by position: "0150 Oslo" gives "0150" from
    // the first four characters and "Oslo" from the sixth on. The cut is made on the untrimmed
    // text, and the place is trimmed afterwards.
    const QString poststed = tekstMedNull(f("SenderPoststed"));
    sett(43, ren(poststed.mid(5, 99).trimmed()));
    sett(44, ren(poststed.left(4)));
    sett(45, S("NO"));
    sett(46, egetOrgnr);
    sett(49, t("SenderTelefon"));
    sett(50, t("SenderFaks"));
    sett(51, t("SenderEpost"));
    sett(61, dato(f("Forfallsdato")));
    sett(62, S("BANK"));
    sett(63, t("SenderKonto"));
    sett(65, t("SenderBank"));
    sett(66, ren(kid(f("FakturaKundeId").asString(), f("Fakturanr").asString())));

    // The sums of the lines, each line's amount rounded first.
    double fritt = 0, pliktig = 0;
    // Rounding each line before adding makes the sums agree with the amounts printed on the FL
    // lines: two lines of 0.125 add up to 0.24 here, not 0.25. A VAT rate above zero puts the line
    // in the taxable sum, and anything else in the exempt one.
    for (rader.first(); !rader.eof(); rader.next()) {
        const double a = rundPar(f("LinjeBelopEksMva").asFloat(), 2);
        if (f("OrdrelinjeMvaSats").asFloat() > 0)
            pliktig += a;
        else
            fritt += a;
    }
    // The loop has left the cursor past the last row; SumMva and SumInklMva below are read from
    // the current row, so it must go back first.
    rader.first();
    const double tegn = kreditt ? -1 : 1;
    const double F = rundPar(tegn * fritt, 2);
    const double P = rundPar(tegn * pliktig, 2);
    const double M = rundPar(tegn * f("SumMva").asFloat(), 2);
    const double T = rundPar(tegn * f("SumInklMva").asFloat(), 2);
    // Each sum is taken back from its five-decimal text and rounded to two, so the difference is
    // worked out from the figures as written. With F 0, P 99.60, M 24.90 and T 125.00 it is 0.50.
    auto tilbake = [](double v) { return rundBort(tall(v, 5).toDouble(), 2); };
    const double avrunding = T - (tilbake(F) + tilbake(P) + tilbake(M));
    sett(85, tall(F, 5));
    for (int nr = 86; nr <= 90; ++nr)
        sett(nr, S("0"));
    sett(91, tall(P, 5));
    sett(92, tall(M, 5));
    sett(93, tall(F + P, 5));
    sett(94, tall(F + P, 5));
    sett(97, tall(avrunding, 2));
    sett(98, tall(T, 2));

    QString tekst = S("MetaData Version:2.8 Seperator:tab Endtag:EOF\r\n");
    // Every field is followed by a tab, the last one too, so the line holds 98 tabs.
    for (const QString &v : fh)
        tekst += v + QLatin1Char('\t');
    tekst += S("\r\n");

    for (rader.first(); !rader.eof(); rader.next()) {
        const double antall = f("AntallLevert").asFloat();
        const double pris = f("EnhetsPris").asFloat();
        const double belop = f("LinjeBelopEksMva").asFloat();
        // The unit price is written without sign, so the quantity has to carry the sign of the
        // amount. On a debit, quantity 1 with amount -100 becomes -1. On a credit note, quantity
        // -2 with amount -200 becomes 2 and 200, while a positive amount there gives a negative
        // quantity and a negative amount.
        double Q = rundPar(antall, 3);
        double A = rundPar(belop, 2);
        const double U = rundPar(std::fabs(pris), 2);
        if (kreditt)
            Q = A < 0 ? std::fabs(Q) : -std::fabs(Q);
        else if ((belop < 0 && antall > 0) || (antall < 0 && belop > 0))
            Q = -Q;
        if (kreditt)
            A = -A;
        QStringList fl(18);
        fl[0] = S("FL");
        fl[1] = tall(Q, 3);
        fl[2] = tall(A, 5);
        fl[7] = ren(Conversions::StrippLinjeskift(tekstMedNull(f("Varenr")).trimmed()));
        fl[9] = ren(Conversions::StrippLinjeskift(tekstMedNull(f("Varebeskrivelse")).trimmed()));
        fl[10] = S("EA");
        fl[11] = tall(U, 5);
        fl[12] = tall(f("OrdrelinjeMvaSats").asFloat(), 0);
        // The discount fields are filled when quantity times price differs from the line amount: 2
        // at 100.00 with an amount of 180.00 writes 20.00000. The signs are already settled here,
        // so a credit note of -2 and -180.00 gives the same figure.
        if (antall * pris - belop != 0) {
            fl[15] = tall(Q * U - A, 5);
            fl[16] = S("91");
        }
        for (const QString &v : fl)
            tekst += v + QLatin1Char('\t');
        tekst += S("\r\n");
    }
    rader.first();

    QStringEncoder ansi("windows-1252");
    QByteArray ut = ansi.encode(tekst);
    // An empty or missing path just leaves the FZ line out. The line breaks that FilTilBase64 puts
    // in are taken away again because the copy must stay within one line.
    if (!pdfFil.isEmpty() && QFileInfo::exists(pdfFil)) {
        QByteArray b64 = FilTilBase64(pdfFil);
        b64.replace("\r\n", "");
        ut += QByteArray("FZ\tpdf\t\t") + (kreditt ? "381" : "380") + '\t' + b64 + "\r\n";
    }
    ut += "EOF";
    return ut;
}

QByteArray Kvitteringsfil(Dataset &rader, QChar desimaltegn,
                          const std::function<QString(const QString &, const QString &)> &kid)
{
    QString tekst = Kolonner().join(QLatin1Char('\t')) + S("\r\n");
    for (rader.first(); !rader.eof(); rader.next()) {
        QStringList verdier;
        // The table drives both the order and the format of the values, one for each heading. Null
        // dates and whole numbers become empty fields, not zeros.
        for (const Kolonne &k : kolonner) {
            const QString navn = QString::fromLatin1(k.navn);
            const Field &f = rader.fieldByName(navn);
            switch (k.type) {
            case Type::Tekst: {
                const QString v =
                    navn == QLatin1String("KID")
                        ? kid(rader.fieldByName(S("FakturaKundeId")).asString(),
                              rader.fieldByName(S("Fakturanr")).asString())
                        : tekstMedNull(f);
                verdier << QLatin1Char('"') + ren(v) + QLatin1Char('"');
                break;
            }
            case Type::Tall:
                verdier << QString::number(f.asFloat(), 'f', 6)
                               .replace(QLatin1Char('.'), desimaltegn);
                break;
            case Type::Dato:
                verdier << (f.isNull() ? QString() : f.asDateTime().toString(S("dd.MM.yyyy")));
                break;
            case Type::Heltall:
                verdier << (f.isNull() ? QString() : QString::number(f.asLargeInt()));
                break;
            }
        }
        tekst += verdier.join(QLatin1Char('\t')) + S("\r\n");
    }
    rader.first();
    QStringEncoder ansi("windows-1252");
    return ansi.encode(tekst);
}

// One object for the whole program, returned by reference, so a change made through it applies to
// every later upload.
Opplasting &opplasting()
{
    static Opplasting o;
    return o;
}

namespace {

// Reopens the shared query for the given order and returns it on the first row, if there is one.
// Whatever it held before is dropped, and the caller must close it; both callers do so through
// Lukk.
platform::Query &datasett(int orId)
{
    platform::Query *q = Maindatamodule->qryEfaktura;
    if (!q)
        throw platform::Error(S("Fakturadata er ikke tilgjengelig."));
    q->close();
    q->setParam(S("or_id"), orId);
    q->open();
    q->first();
    return *q;
}

std::function<QString(const QString &, const QString &)> kidBeregning()
{
    // The payment reference the paper invoice carries: the shop's own layout when it has
    // one, else the standard one of the invoice number.
    return [](const QString &ku, const QString &nr) {
        // The module is looked up when the reference is asked for, not when the function is made.
        // Without it the reference is empty.
        if (!OrdreDataModule)
            return QString();
        if (OrdreDataModule->Context() && OrdreDataModule->Context()->KidEgenDef())
            return OrdreDataModule->BeregnKIDEgenDef(ku, nr);
        return BeregnKID(QVariant(nr.toInt()));
    };
}

const char *ftpFeil = "Klarte ikke å koble til ftp server for sending av e-faktura. Sjekk at du "
                      "har korrekte innstillinger for ftp server!";

// Uploads the file; the failure text when it did not go.
QString lastOpp(const QString &fil)
{
    const Opplasting &o = opplasting();
    const QString adresse = Innstill().IN_EFAKTURA_FTP_ADR().text();
    const QString mappe = Innstill().IN_EFAKTURA_FTP_MAPPE().text().trimmed();
    const bool sftp = platform::net::addressSelectsSftp(adresse);
    FileServer server;
    if (sftp) {
        // The same server the settings window's key approval names.
        const std::optional<FileServer> s = InnstillSftpNokkel::EfakturaServer(adresse);
        if (!s)
            return S(ftpFeil);
        server = *s;
        server.port = o.sftpPort;
        server.knownHostsFile = o.knownHosts;
    } else {
        server = platform::net::uploadServer(adresse, FileServer::Protocol::Ftp, o.ftpPort,
                                             QString(), QString());
        server.passive = true;
    }
    server.user = Innstill().IN_EFAKTURA_FTP_BRUKER().text();
    server.password = Innstill().IN_EFAKTURA_FTP_PASSORD();
    platform::net::UploadOptions valg;
    valg.replace = true;
    // For SFTP the folder is listed in two forms, from the root and relative: "inn" gives "/inn"
    // and then "inn". FTP gets the relative form alone. With no folder set, the list stays empty.
    if (!mappe.isEmpty()) {
        if (sftp)
            valg.folders << QLatin1Char('/') + mappe << mappe;
        else
            valg.folders << mappe;
    }
    try {
        std::unique_ptr<platform::net::FileClient> klient =
            o.klient ? o.klient() : std::make_unique<platform::net::FileClient>();
        klient->upload(server, fil, valg);
    } catch (const TransferError &e) {
        // The two host key cases get an explanation of their own, as the user can act on them;
        // other transfer errors give the general text. Exceptions of other types pass on to the
        // caller.
        if (e.kind() == TransferError::Kind::HostKeyMissing)
            return S(ftpFeil) + S(" Nøkkelen til SFTP-serveren er ikke godkjent: godkjenn den "
                                  "med «Godkjenn SFTP-nøkkel...» under innstillinger.");
        if (e.kind() == TransferError::Kind::HostKeyChanged)
            return S(ftpFeil) + S(" SFTP-serveren viser en annen nøkkel enn den som er "
                                  "godkjent, og ble ikke brukt.");
        return S(ftpFeil);
    } catch (const platform::Error &) {
        return S(ftpFeil);
    }
    return QString();
}

} // namespace

bool LagEfakturaFil(QString &feil, const QString &pdfFil)
{
    feil.clear();
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre || !Maindatamodule)
        return false;
    platform::Query &hode = *OrdreDataModule->tblOrdre;
    const int orId = hode.fieldByName(S("OR_ID")).asInteger();
    if (orId <= 0)
        return false;
    platform::Query &rader = datasett(orId);
    // Closes the shared data set however the function is left, by an early return or by an
    // exception.
    struct Lukk
    {
        platform::Query &q;
        ~Lukk() { q.close(); }
    } lukk{rader};
    auto f = [&rader](const char *n) -> Field & {
        return rader.fieldByName(QString::fromLatin1(n));
    };
    // An empty set has no fields worth reading, so tom is tested first and the checks stop there.
    // It is reported as incomplete customer details.
    const bool tom = rader.isEmpty();
    if (tom || tekstMedNull(f("EfakturaAdr")).trimmed().isEmpty() ||
        Conversions::MakeOrgNr(tekstMedNull(f("FakturaKundeOrgNr"))).isEmpty())
        feil = S("Mangelfult utfylt kundeopplysninger på efaktura mottaker! Du må minimum ha "
                 "fylt ut e-faktura adresse og organisasjonsnummer.");
    // The later checks overwrite the message, so a missing organisation number of the shop's own
    // is the one reported when both sides are incomplete. With no row to read it from, the number
    // is taken from the settings instead.
    if (!tom && Conversions::MakeOrgNr(tekstMedNull(f("SenderOrgNr"))).isEmpty())
        feil = S("Du må ha fylt ut eget organisasjonsnummer under innstillinger for å kunne "
                 "sende e-faktura!");
    if (tom && Conversions::MakeOrgNr(Innstill().IN_ORGNR().text()).isEmpty())
        feil = S("Du må ha fylt ut eget organisasjonsnummer under innstillinger for å kunne "
                 "sende e-faktura!");
    if (!feil.isEmpty())
        return false;

    // The order's own invoice text: another counter may have given an order of another
    // kind the same invoice number.
    const QString fritekst =
        Maindatamodule->dbMain
            ->scalar(S("select or_faktfritekst from ordre where or_id = :id"), {{S("id"), orId}})
            .toString();
    const QString mappe = Installasjon().DokPath;
    const QString navn = S("eInvoice_") + f("Fakturanr").asString() + S(".txt");
    const QString fil = QDir(platform::nativePath(mappe)).filePath(navn);
    const QByteArray innhold = Fil(rader, fritekst, pdfFil, kidBeregning());
    {
        // The block closes the file before lastOpp reads it. An earlier file for the same invoice
        // number is overwritten.
        QFile ut(fil);
        if (!ut.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            ut.write(innhold) != innhold.size() || !ut.flush()) {
            feil = S("Klarte ikke å opprette e-fakturafil på: ") + mappe + navn +
                   S(". Sjekk at du har tilgang til å skrive filer til dette området!");
            return false;
        }
    }
    // When the upload fails the written file stays in the documents folder, but the order is left
    // without a note.
    feil = lastOpp(fil);
    if (!feil.isEmpty())
        return false;

    // The note on the order; the free text before it is kept whole.
    QString kundenavn, adresse;
    if (Dataset *k = OrdreDataModule->qryOrdreKunde; k && k->isActive() && !k->isEmpty()) {
        kundenavn = k->fieldByName(S("KU_NAVN")).asString();
        adresse = k->fieldByName(S("KU_EFAKTURA_ADR")).asString();
    }
    platform::Connection &db = *Maindatamodule->dbMain;
    QSqlQuery q = db.exec(S("select or_fritekst from ordre where or_id = :id"), {{S("id"), orId}});
    if (q.next()) {
        const QString gammel = q.value(0).toString();
        const QString notat = S("Faktura sendt som EHF til ") + kundenavn + S(" - ") + adresse +
                              S(" den ") +
                              platform::ShopClock::now().toString(S("dd.MM.yyyy hh:mm"));
        // The note goes after the old text, with two carriage returns between when there was any.
        // An empty text gets the note alone.
        db.exec(S("update ordre set or_fritekst = :t where or_id = :id"),
                {{S("t"), gammel.isEmpty() ? notat : gammel + S("\r\r") + notat},
                 {S("id"), orId}});
        // The open row is read again so that it shows the new text, but not while the data set is
        // in another state than Browse.
        if (hode.state() == platform::DatasetState::Browse)
            hode.refreshRecord();
    }
    return true;
}

bool SkrivKassekvitteringFil()
{
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre || !Maindatamodule)
        return false;
    const int orId = OrdreDataModule->tblOrdre->fieldByName(S("OR_ID")).asInteger();
    if (orId <= 0)
        return false;
    platform::Query &rader = datasett(orId);
    struct Lukk
    {
        platform::Query &q;
        ~Lukk() { q.close(); }
    } lukk{rader};
    if (rader.isEmpty())
        return false;
    const QString mappe = Installasjon().sKasseSkuff.trimmed();
    const QString navn =
        S("Kassekvittering_") + rader.fieldByName(S("Fakturanr")).asString() + S(".txt");
    const QString fil = QDir(platform::nativePath(mappe)).filePath(navn);
    const QByteArray innhold = Kvitteringsfil(rader, QLocale().decimalPoint().at(0), kidBeregning());
    // Written under a name the watching program ignores, then renamed: it never reads
    // half a receipt.
    const QString arbeid = fil + S(".tmp");
    bool ok = false;
    {
        // The block closes the temporary file before it is renamed.
        QFile ut(arbeid);
        ok = ut.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             ut.write(innhold) == innhold.size() && ut.flush();
    }
    if (ok) {
        // QFile::rename does not overwrite an existing file, so an old receipt with the same
        // invoice number must be removed first.
        if (QFileInfo::exists(fil))
            QFile::remove(fil);
        ok = QFile::rename(arbeid, fil);
    }
    if (!ok) {
        QFile::remove(arbeid);
        platform::showError(S("Feil ved skriving av kassekvittering til eksternt system via fil: ") +
                            QDir::toNativeSeparators(fil));
    }
    return true;
}

} // namespace Efaktura
