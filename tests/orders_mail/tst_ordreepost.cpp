/*
 * Drives the mail functions of the order module against local SMTP test servers and a seeded shop
 * database, then checks what reached the server, what the database holds and what text was shown.
 * The servers are started once and shared, and the shop clock is fixed once, while init() stores
 * the trusted CA before each test or data row. A test that needs the shop builds a Fixture, which
 * seeds the rows, points the mail settings at one server and selects order 10. Since the servers
 * keep their messages between tests, a test takes the message count first and compares against it
 * afterwards.
 */
#include "documents/EpostUtsending.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "netservers.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreEpost.h"
#include "orders/OrdreUtskrift.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/net/mailsender.h"
#include "platform/data/query.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using testsupport::SmtpTestServer;
using testsupport::TestCa;

namespace {

// Decodes as UTF-8 because the literals hold Norwegian letters and an en dash, which a Latin-1
// conversion would garble. The constants below call it during static initialization.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The server is told to require this login and the Fixture stores the same pair in the settings,
// so the two sides agree unless a test changes one.
const QString konto = T("verksted@eksempel.no");
const QString passord = T("Smtp-Hemmelig-9");
// Only the start of the text shown when connecting fails. The failure cases append a carriage
// return to it and expect the reason after that.
const QString kobling = T("Feil ved tilkobling til e-post server. Sjekk dine e-post innstillinger "
                          "under diverse-fanen i innstillinger!");

// The order carries three different numbers, id 10, order number 1010 and invoice number 10234, so
// a mix-up shows in a file name or description. Likewise the invoice addresses differ from
// ku_epost, and the shop's in_epost differs from the login account. or_fritekst and the table
// dokument are not filled here; tests rely on the first being null and the second empty.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_faktura_epost, ku_epost)
  values (500, 'Ola Nordmann', 3, 'kari@kunde.no; regnskap@kunde.no', 'ola@kunde.no');
delete from ansatt;
insert into ansatt (an_id, an_navn, an_av_ku_id, an_ra_id) values (7, 'Kari', 100, null);
update innstill set in_navn = 'Berg Bil og Dekk AS', in_orgnr = '987 654 321', in_av_ku_id = 100,
  in_kontant_ku_id = 500, in_epost = 'post@verksted.no',
  in_biznode_dm_manualcheck_mail = 'kreditt@hovedkontor.no',
  in_auto_mail_tekst = 'Husk din timeavtale hos oss <FOR_REGNR> den <TIDSPUNKT>.';
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura,
  or_vare_alltid_med, or_fakturanr, or_bilregnr)
  values (10, 1010, 500, 500, 3, 1, 100, localtimestamp, 4, 25, 1, 7, 0, 1, 10234, 'AB12345');
)";

// Reads a calendar file back with python3-icalendar: per event its texts, and start and
// end as Oslo wall-clock time (or "date:" for a date alone).
const char *lesKalender = R"(
import sys, json, datetime, icalendar, pytz
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read().decode('utf-8-sig'))
oslo = pytz.timezone('Europe/Oslo')
def d(v):
    v = v.dt
    if isinstance(v, datetime.datetime):
        if v.tzinfo is None:
            return 'naive:' + v.isoformat()
        return v.astimezone(oslo).strftime('%Y-%m-%dT%H:%M:%S')
    return 'date:' + v.isoformat()
out = []
for ev in cal.walk('VEVENT'):
    out.append({'summary': str(ev['SUMMARY']), 'location': str(ev['LOCATION']),
                'description': str(ev['DESCRIPTION']), 'uid': str(ev['UID']),
                'start': d(ev['DTSTART']), 'end': d(ev['DTEND']),
                'alarms': len(ev.walk('VALARM'))})
print(json.dumps(out))
)";

} // namespace

class tst_OrdreEpost : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    SmtpTestServer server; // STARTTLS and login required
    SmtpTestServer utenKonto; // STARTTLS required, no login
    SmtpTestServer fremmed;   // a certificate of a CA nobody trusts

    // One shop per test, with order 10 as the current order. The server passed in must already be
    // started, because its port goes into the settings.
    struct Fixture : testsupport::OrdreTestModuler
    {
        // Collects the texts meant for the user, so an empty list after a call means that nothing
        // was shown.
        testsupport::ScriptedPrompt prompt;
        // Holds both the PDF to send and the calendar file the code writes, and is deleted with
        // the fixture.
        QTemporaryDir dir;
        // The account can be replaced to test one that is too short to count as a login; the
        // password and TLS settings stay the same.
        explicit Fixture(const SmtpTestServer &s, const QString &account = konto)
        {
            openMain(T(shopRows));
            dm->dbMain->exec(T("update innstill set in_mailhost = '127.0.0.1', "
                               "in_mailuseraccount = :konto, in_mailpassword = :pw, "
                               "in_smtp_port = :port, in_smtp_tls = 1"),
                             {{T("konto"), account}, {T("pw"), passord}, {T("port"), s.port()}});
            openOrdre();
            // Sends generated documents to the temporary directory, which is where kalenderfil
            // looks for Avtale_4711.ics.
            Installasjon().DokPath = dir.path() + QLatin1Char('/');
            // A failed QVERIFY would only leave the constructor and let the test go on without an
            // order, so qFatal ends the whole run instead.
            if (!om->LocateOrder(T("OR_ID"), 10))
                qFatal("order 10 not found");
        }
        ~Fixture() { close(); }
        void sql(const QString &s) { dm->dbMain->execScript(s); }
        QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
        // Writes the bytes under a fixed name and returns the full path. The name matters: the
        // mail must carry the attachment as Faktura_10234.pdf, without the directory.
        QString pdf(const QByteArray &bytes)
        {
            const QString f = dir.filePath(T("Faktura_10234.pdf"));
            // The file is flushed and closed when out goes out of scope, so the caller gets a path
            // to complete content.
            QFile out(f);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            return f;
        }
    };

    // Binary content that a faulty attachment encoding would damage. The fixed seed gives the same
    // 40016 bytes on each run: 9 for the header, 40000 pseudo-random and 7 for the trailer. With
    // about 156 occurrences of each byte value on average, NUL, CR and LF turn up in many
    // contexts.
    static QByteArray pdfBytes()
    {
        QByteArray b("%PDF-1.4\n");
        QRandomGenerator g(7);
        for (int i = 0; i < 40000; ++i)
            b.append(char(g.bounded(256)));
        return b + "\n%%EOF\n";
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        SmtpTestServer::Options medKonto;
        medKonto.user = konto;
        medKonto.password = passord;
        QVERIFY2(server.start(medKonto), qPrintable(server.error()));
        QVERIFY2(utenKonto.start(SmtpTestServer::Options()), qPrintable(utenKonto.error()));
        SmtpTestServer::Options o;
        // Certificate and key must come from the same CA object, here the one that init() does not
        // register as trusted.
        o.certificateFile = TestCa::foreign().server().certificateFile;
        o.keyFile = TestCa::foreign().server().keyFile;
        QVERIFY2(fremmed.start(o), qPrintable(fremmed.error()));
        // Fixes the time that notes, archive rows and DTSTAMP are compared with. Oslo has summer
        // time on this date, two hours ahead of UTC, so 14:05 here is 12:05 in the calendar file.
        ShopClock::setInstantSource(
            [] { return QDateTime(QDate(2026, 4, 28), QTime(14, 5), QTimeZone("Europe/Oslo")); });
    }
    // Qt Test calls this before each test function and each data row, so every case starts with
    // the trusted CA in place.
    void init()
    {
        Registry().writeString(T("Mail"), T("CaFile"), TestCa::trusted().caFile());
    }
    // The clock's source is static and outlives this object, so the fixed instant is replaced by
    // an empty function at the end.
    void cleanupTestCase()
    {
        ShopClock::setInstantSource({});
    }

    // Both invoice addresses get the PDF unchanged over verified STARTTLS with the
    // login; the note keeps a long free text whole and the archive row is written.
    void fakturaTilToAdresser()
    {
        Fixture fx(server);
        // Replacing one character at index 1000 keeps the length at 2000. The apostrophe would
        // break an SQL statement with the text pasted in, and the length would reveal a cut.
        const QString gammel = QString(2000, QLatin1Char('x')).replace(1000, 1, T("'"));
        // Goes straight to the database after the fixture has positioned tblOrdre on the order.
        // The note must still be appended to this text and not replace it.
        fx.dm->dbMain->exec(T("update ordre set or_fritekst = :t where or_id = 10"),
                            {{T("t"), gammel}});
        const QByteArray bytes = pdfBytes();
        const QString fil = fx.pdf(bytes);
        const int for_ = server.messages().size();
        QVERIFY(OrdreEpost::SendFakturaEpost(fil));
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join(T("|"))));

        // Kept in a local list so that the reference m stays valid for the rest of the test.
        const QList<SmtpTestServer::Message> mld = server.messages();
        QCOMPARE(mld.size(), for_ + 1);
        const SmtpTestServer::Message &m = mld.last();
        QVERIFY(m.tls);
        QCOMPARE(m.login, konto);
        // The sender is the shop's in_epost, not the account used for the login.
        QCOMPARE(m.mailFrom, T("post@verksted.no"));
        // The single field with a semicolon between the addresses becomes two envelope recipients
        // of one message.
        QCOMPARE(m.rcptTo, (QStringList{T("kari@kunde.no"), T("regnskap@kunde.no")}));
        QCOMPARE(m.headers.value(T("Subject")).toString(), T("Et dokument fra Berg Bil og Dekk AS"));
        QVERIFY(m.headers.value(T("Disposition-Notification-To"))
                    .toString()
                    .contains(T("post@verksted.no")));
        QCOMPARE(m.body.trimmed(), T("Vedlagte følger en faktura i PDF format."));
        QCOMPARE(m.attachments.size(), 1);
        QCOMPARE(m.attachments.first().fileName, T("Faktura_10234.pdf"));
        QVERIFY(m.attachments.first().data == bytes);

        const QString note = T("Faktura/kontantnota sendt pr. e-post til kari@kunde.no; "
                               "regnskap@kunde.no den 28.04.2026 14:05");
        // Two carriage returns separate the old text from the note; the next test covers an order
        // without old text.
        QCOMPARE(fx.scalar(T("select or_fritekst from ordre where or_id = 10")).toString(),
                 gammel + T("\r\r") + note);
        // The open dataset is checked as well as the table, since a stale record there would hide
        // the note from code that reads tblOrdre.
        QCOMPARE(fx.om->tblOrdre->fieldByName(T("OR_FRITEKST")).asString(), gammel + T("\r\r") + note);

        // Has no where clause on purpose of the count: together with the last check, it proves
        // that exactly one row was archived.
        QSqlQuery q = fx.dm->dbMain->exec(
            T("select do_ku_id, do_dk_id, do_beskrivelse, do_filnavn, do_dato from dokument"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 500);
        QCOMPARE(q.value(1).toInt(), 5);
        // The description is cut at 50 characters. The full text has 61, so the stored one ends in
        // the middle of the second address, at "regnsk".
        QCOMPARE(q.value(2).toString(),
                 T("Faktura/kontantnota: 10234 - kari@kunde.no; regnskap@kunde.no").left(50));
        QCOMPARE(q.value(3).toString(), fil);
        QCOMPARE(q.value(4).toDateTime(), QDateTime(QDate(2026, 4, 28), QTime(14, 5)));
        QVERIFY(!q.next());
    }

    // With or_fritekst null the note stands alone; the two carriage returns must not be put in
    // front of it.
    void fakturaUtenFritekstFarIngenLinjeskift()
    {
        Fixture fx(server);
        QVERIFY(OrdreEpost::SendFakturaEpost(fx.pdf("%PDF-1.4\n")));
        QCOMPARE(fx.scalar(T("select or_fritekst from ordre where or_id = 10")).toString(),
                 T("Faktura/kontantnota sendt pr. e-post til kari@kunde.no; regnskap@kunde.no "
                   "den 28.04.2026 14:05"));
    }

    // Every way a mail can fail: nothing sent, no note, no archive row; the text shown.
    void feilSenderIngenting_data()
    {
        QTest::addColumn<QString>("tilfelle");
        QTest::addColumn<QString>("vist"); // the start of the text shown; empty: none
        QTest::newRow("missing PDF") << T("nopdf") << QString();
        QTest::newRow("foreign CA") << T("ca") << kobling + T("\r");
        // An asterisk means that some text must be shown but its wording is not pinned down.
        QTest::newRow("CR LF in the address") << T("crlf") << T("*");
        QTest::newRow("refused recipient") << T("avvist") << T("*");
        QTest::newRow("wrong password") << T("passord") << kobling + T("\r");
        QTest::newRow("no server") << T("ingen") << kobling + T("\r");
    }
    // Starts from a working setup and breaks one thing per case, so the failure can be put down to
    // that one change.
    void feilSenderIngenting()
    {
        QFETCH(QString, tilfelle);
        QFETCH(QString, vist);
        // Chosen before the fixture is built, because the fixture stores the port of the server it
        // gets.
        const SmtpTestServer &s = tilfelle == T("ca") ? fremmed : server;
        Fixture fx(s);
        QString fil = fx.pdf("%PDF-1.4\n");
        if (tilfelle == T("nopdf"))
            fil = fx.dir.filePath(T("finnes-ikke.pdf"));
        // The address contains a line break followed by what would read as a Bcc header. The mail
        // must be refused as a whole, not sent with an extra header line or to the first part
        // only.
        if (tilfelle == T("crlf"))
            fx.sql(T("update kunde set ku_faktura_epost = 'kari@kunde.no' || chr(13) || chr(10) "
                     "|| 'Bcc: alle@eksempel.no' where ku_id = 500"));
        if (tilfelle == T("avvist"))
            fx.sql(T("update kunde set ku_faktura_epost = 'avvist@kunde.no' where ku_id = 500"));
        if (tilfelle == T("passord"))
            fx.sql(T("update innstill set in_mailpassword = 'feil-passord'"));
        // Listening briefly yields a port that was free; once closed, nothing answers there and
        // the connection fails.
        if (tilfelle == T("ingen")) {
            QTcpServer opptatt;
            QVERIFY(opptatt.listen(QHostAddress::LocalHost));
            const int port = opptatt.serverPort();
            opptatt.close();
            fx.dm->dbMain->exec(T("update innstill set in_smtp_port = :p"), {{T("p"), port}});
        }
        // The changes above went around the open datasets. The order and, if open, the customer
        // query are read again, or the mail could still go to the old addresses.
        fx.om->LocateOrder(T("OR_ID"), 10);
        fx.om->tblOrdre->refreshRecord();
        if (fx.om->qryOrdreKunde->isActive())
            fx.om->qryOrdreKunde->refresh();
        const int for_ = s.messages().size();
        QVERIFY(!OrdreEpost::SendFakturaEpost(fil));
        QCOMPARE(s.messages().size(), for_);
        if (vist.isEmpty())
            QVERIFY(fx.prompt.texts().isEmpty());
        else {
            // One failure gives one text, not one for each step or recipient.
            QCOMPARE(fx.prompt.texts().size(), 1);
            if (vist != T("*"))
                QVERIFY2(fx.prompt.texts().first().startsWith(vist),
                         qPrintable(fx.prompt.texts().first()));
            QVERIFY(fx.prompt.texts().first().size() > vist.size()); // the reason follows
            // The reason is shown to the user, so it must not contain the password constant.
            QVERIFY(!fx.prompt.texts().first().contains(passord));
        }
        // The seed leaves the text null, so null here proves that no note was written, not even an
        // empty one.
        QVERIFY(fx.scalar(T("select or_fritekst from ordre where or_id = 10")).isNull());
        QCOMPARE(fx.scalar(T("select count(*) from dokument")).toInt(), 0);
    }

    // A short account means no login and no port from the settings (port 25), but
    // IN_SMTP_TLS still brings STARTTLS; a preview takes the port and goes through it.
    void kortKontoBrukerLikevelTls()
    {
        Fixture fx(utenKonto, T("ab"));
        const platform::net::MailServer s = EpostServer(TSmtpPort::MedKonto);
        // Zero means that no port was taken from the settings, although in_smtp_port is filled in.
        QCOMPARE(s.port, 0);
        QVERIFY(s.security == platform::net::MailServer::Security::StartTls);
        QVERIFY(s.user.isEmpty());
        QVERIFY(s.password.isEmpty());

        const int for_ = utenKonto.messages().size();
        TEpost e;
        e.mottaker = T("kari@kunde.no");
        e.emne = T("Test");
        e.tekst = T("Tekst");
        // Alltid takes the port from the settings even without a usable account. The test depends
        // on this, as its server does not listen on port 25.
        QVERIFY(SendEpost(e, TSmtpPort::Alltid));
        QCOMPARE(utenKonto.messages().size(), for_ + 1);
        QVERIFY(utenKonto.messages().last().tls);
        QVERIFY(utenKonto.messages().last().login.isEmpty());

        // Without IN_SMTP_TLS the account is not handed over at all.
        fx.sql(T("update innstill set in_smtp_tls = 0, in_mailuseraccount = 'langkonto'"));
        // The account is now long enough, so the port from the settings is used again, but the
        // user stays empty because there is no TLS.
        const platform::net::MailServer u = EpostServer(TSmtpPort::MedKonto);
        QVERIFY(u.security == platform::net::MailServer::Security::None);
        QVERIFY(u.user.isEmpty());
        QCOMPARE(u.port, utenKonto.port());
    }

    // An empty text is turned down quietly: the call returns false, with no message sent and no
    // text shown. Otherwise the mail goes to the address in the settings, not to the customer.
    void kredittsjekk()
    {
        Fixture fx(server);
        const int for_ = server.messages().size();
        QVERIFY(!OrdreEpost::SendKredittsjekkEpost(QString()));
        QVERIFY(fx.prompt.texts().isEmpty());
        QCOMPARE(server.messages().size(), for_);
        const QString tekst = T("Denne kredittsjekken gikk ikke igjennom.\r\rKundenummer: 500");
        QVERIFY(OrdreEpost::SendKredittsjekkEpost(tekst));
        const SmtpTestServer::Message m = server.messages().last();
        QCOMPARE(m.rcptTo, QStringList{T("kreditt@hovedkontor.no")});
        QCOMPARE(m.headers.value(T("Subject")).toString(), T("Kredittsjekk fra Berg Bil og Dekk AS"));
        QVERIFY(m.headers.value(T("Disposition-Notification-To"))
                    .toString()
                    .contains(T("post@verksted.no")));
        QVERIFY(m.body.contains(T("Kundenummer: 500")));
        QVERIFY(m.attachments.isEmpty());
    }

    void avtaleTekst_data()
    {
        QTest::addColumn<QString>("mal");
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<bool>("medTid");
        QTest::addColumn<QString>("tekst");
        const QString mal = T("Husk din timeavtale hos oss <FOR_REGNR> den <TIDSPUNKT>.");
        // The placeholder brings its own word: <FOR_REGNR> becomes "for AB12345", so the template
        // must not contain "for" itself.
        QTest::newRow("regnr, time") << mal << T("AB12345") << true
                                     << T("Husk din timeavtale hos oss for AB12345 den 03.05.2026 "
                                          "08:30.");
        // Without a registration number the placeholder goes together with one of the spaces
        // around it, leaving "oss den" with a single space.
        QTest::newRow("no regnr, date") << mal << QString() << false
                                        << T("Husk din timeavtale hos oss den 03.05.2026.");
        // Placeholders are matched without regard to case, while the text around them keeps its
        // own.
        QTest::newRow("any case") << T("Time <for_regnr>: <Tidspunkt>") << T("EL1") << false
                                  << T("Time for EL1: 03.05.2026");
        QTest::newRow("no placeholders") << T("Velkommen!") << T("AB1") << true << T("Velkommen!");
    }
    void avtaleTekst()
    {
        QFETCH(QString, mal);
        QFETCH(QString, regnr);
        QFETCH(bool, medTid);
        QFETCH(QString, tekst);
        // The rows share one point in time, 3 May 2026 08:30; medTid alone decides whether "08:30"
        // follows the date.
        QCOMPARE(OrdreEpost::AvtaleTekst(mal, regnr, QDateTime(QDate(2026, 5, 3), QTime(8, 30)),
                                         medTid),
                 tekst);
    }

    // The confirmation's calendar file, read back by another program: same texts, start
    // and end at Oslo time (or whole days), every line within 75 octets, CR LF, BOM.
    void kalenderfil_data()
    {
        QTest::addColumn<bool>("medTid");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("slutt");
        QTest::newRow("times") << true << T("2026-05-03T08:30:00") << T("2026-05-03T10:00:00");
        // In iCalendar the end date of a whole-day event is exclusive, so one day on 3 May ends on
        // 4 May.
        QTest::newRow("date only") << false << T("date:2026-05-03") << T("date:2026-05-04");
    }
    void kalenderfil()
    {
        QFETCH(bool, medTid);
        QFETCH(QString, start);
        QFETCH(QString, slutt);
        Fixture fx(server);
        // A summary with every character the format escapes, long enough to fold.
        QString mal = T("Time, dekk; felg\\ventil – hos oss <FOR_REGNR> den <TIDSPUNKT>. ");
        // Pads the 63 characters above with 37 z to 100, more than one line can hold. The en dash
        // takes three octets, and the reader decodes the file before unfolding, so a fold inside
        // it would make the script fail.
        mal += QString(100 - mal.size(), QLatin1Char('z'));
        // in_auto_sms_vistid decides between time and date only. The shop name gets a comma and a
        // semicolon because it ends up in escaped calendar fields and, unescaped, in the mail
        // subject.
        fx.dm->dbMain->exec(T("update innstill set in_auto_mail_tekst = :m, "
                              "in_auto_sms_vistid = :v, in_navn = 'Berg Bil, Dekk; og Service'"),
                            {{T("m"), mal}, {T("v"), medTid ? 1 : 0}});
        const QDateTime fra(QDate(2026, 5, 3), QTime(8, 30)), til(QDate(2026, 5, 3), QTime(10, 0));
        const int for_ = server.messages().size();
        QVERIFY(OrdreEpost::SendEnAvtaleEpost(4711, T("ola@kunde.no"), T("AB12345"), fra, til));
        // The expected text comes from the function that avtaleTekst tests on its own, so this
        // test covers only its transport through file and mail.
        const QString tekst = OrdreEpost::AvtaleTekst(mal, T("AB12345"), fra, medTid);

        const QString fil = fx.dir.filePath(T("Avtale_4711.ics"));
        QFile f(fil);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        QVERIFY(raw.startsWith("\xEF\xBB\xBF"));
        QVERIFY(raw.endsWith("END:VCALENDAR\r\n"));
        // Equal counts mean that each line feed is preceded by a carriage return.
        QCOMPARE(raw.count("\r\n"), raw.count("\n"));
        // Skips the three BOM octets, which are not part of the first line. Splitting at the line
        // feed leaves the carriage return on each line, hence the limit of 76 below.
        const QList<QByteArray> linjer = raw.mid(3).split('\n');
        for (const QByteArray &l : linjer)
            QVERIFY2(l.size() <= 76, l.constData()); // 75 octets and the CR
        // The lines in their order (continuations unfolded).
        QByteArray utfoldet = raw.mid(3);
        // A fold is CR LF and one space; removing all three joins the parts without adding a blank
        // to the text.
        utfoldet.replace("\r\n ", "");
        QStringList navn;
        // Takes what stands before the first colon, so parameters such as ;VALUE=DATE count as
        // part of the name. The empty piece after the last line feed is skipped.
        for (const QByteArray &l : utfoldet.split('\n'))
            if (!l.trimmed().isEmpty())
                navn << QString::fromUtf8(l.left(l.indexOf(':')));
        QStringList forventet{T("BEGIN"), T("VERSION"), T("PRODID")};
        // Only timed events refer to a time zone, so only they need its definition: one TZID and
        // two inner blocks, each with its own start, yearly rule and offsets.
        if (medTid)
            forventet << T("BEGIN") << T("TZID") << T("BEGIN") << T("DTSTART") << T("RRULE")
                      << T("TZOFFSETFROM") << T("TZOFFSETTO") << T("END") << T("BEGIN")
                      << T("DTSTART") << T("RRULE") << T("TZOFFSETFROM") << T("TZOFFSETTO")
                      << T("END") << T("END");
        const QString tz = medTid ? T(";TZID=\"W. Europe Standard Time\"") : T(";VALUE=DATE");
        // One event with one alarm inside it. The three END lines close the alarm, the event and
        // the calendar, in that order.
        forventet << T("BEGIN") << T("DTEND") + tz << T("DTSTAMP") << T("DTSTART") + tz
                  << T("LOCATION;LANGUAGE=no") << T("UID") << T("SUMMARY;LANGUAGE=no")
                  << T("DESCRIPTION;LANGUAGE=no") << T("BEGIN") << T("TRIGGER") << T("ACTION")
                  << T("DESCRIPTION") << T("END") << T("END") << T("END");
        QCOMPARE(navn, forventet);
        QVERIFY(utfoldet.contains("\r\nDTSTAMP:20260428T120500Z\r\n"));
        // The organisation number is stored as "987 654 321"; the blanks are dropped before the
        // appointment number is added.
        QVERIFY(utfoldet.contains("\r\nUID:987654321_4711\r\n"));

        QTemporaryDir tmp;
        const QString skript = tmp.filePath(T("les.py"));
        QFile s(skript);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write(lesKalender);
        // Closed before Python starts, or the script on disk could still be incomplete.
        s.close();
        QProcess py;
        // Needs the icalendar and pytz modules for this interpreter. A calendar they cannot parse
        // ends the script with a nonzero exit code, and its error output becomes the failure text.
        py.start(T("/usr/bin/python3"), {skript, fil});
        QVERIFY(py.waitForFinished(60000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QJsonArray ev = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
        QCOMPARE(ev.size(), 1);
        const QJsonObject e = ev.first().toObject();
        // The reader undoes escaping and folding, so equality shows that commas, semicolons,
        // backslash and en dash survived both.
        QCOMPARE(e.value(T("summary")).toString(), tekst);
        QCOMPARE(e.value(T("location")).toString(), T("Berg Bil, Dekk; og Service"));
        QCOMPARE(e.value(T("description")).toString(), T("En avtale fra Berg Bil, Dekk; og Service"));
        QCOMPARE(e.value(T("start")).toString(), start);
        QCOMPARE(e.value(T("end")).toString(), slutt);
        QCOMPARE(e.value(T("alarms")).toInt(), 1);

        const SmtpTestServer::Message m = server.messages().last();
        QCOMPARE(server.messages().size(), for_ + 1);
        QCOMPARE(m.rcptTo, QStringList{T("ola@kunde.no")});
        QCOMPARE(m.headers.value(T("Subject")).toString(),
                 T("En avtale fra Berg Bil, Dekk; og Service"));
        // No read receipt is requested here, unlike for the invoice and the credit check.
        QVERIFY(m.headers.value(T("Disposition-Notification-To")).toString().isEmpty());
        QVERIFY(m.body.startsWith(tekst));
        QVERIFY(m.body.contains(T("Vedlagt følger en kalenderfil som du kan legge inn")));
        QCOMPARE(m.attachments.size(), 1);
        QCOMPARE(m.attachments.first().fileName, T("Avtale_4711.ics"));
        // The attachment must equal the file left on disk, so the checks on raw hold for what the
        // customer receives.
        QVERIFY(m.attachments.first().data == raw);
    }

    // The mail name the preview sends the document under.
    void mailFilnavn_data()
    {
        QTest::addColumn<QString>("jobb");
        QTest::addColumn<QString>("navn");
        // Invoices and cash receipts are named by invoice number, confirmations and packing slips
        // by order number, and quotes by OR_ID. Any other job in this table keeps its bare name.
        QTest::newRow("invoice") << T("Faktura") << T("Faktura_10234");
        QTest::newRow("cash receipt") << T("Kassekvittering") << T("Kassekvittering_10234");
        QTest::newRow("confirmation") << T("Ordrebekreftelse") << T("Ordrebekreftelse_1010");
        QTest::newRow("packing slip") << T("Pakkseddel") << T("Pakkseddel_1010");
        QTest::newRow("quote") << T("Tilbud") << T("Tilbud_10");
        QTest::newRow("other") << T("Arbeidsseddel") << T("Arbeidsseddel");
    }
    void mailFilnavn()
    {
        QFETCH(QString, jobb);
        QFETCH(QString, navn);
        // MailFilnavn gets only the job name, so the numbers have to come from the current order
        // that the fixture selected.
        Fixture fx(server);
        QCOMPARE(TOrdreUtskriftMiljo().MailFilnavn(jobb), navn);
    }

};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(tst_OrdreEpost)
#include "tst_ordreepost.moc"
