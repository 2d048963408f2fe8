/*
 * Tests how a printed document gets mailed from the print preview. A preview writes its pages to a
 * PDF, opens the address dialog with a proposed recipient and heading, and then either sends by
 * SMTP to a local test server or hands the mail to the desktop's mail program. A successful send
 * adds a line to the order's text and a row in the document table, and the tests read both back by
 * SQL. The server, the PATH change and the fixed clock are set up once for the whole run, while
 * each test builds its own fixture and starts with cleared settings.
 */
#include "documents/CustomPreview.h"
#include "documents/DokumentEpost.h"
#include "documents/VelgEpostAdresse.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "netservers.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/data/query.h"
#include "platform/registry.h"
#include "platform/report/pages.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace platform;
using testsupport::SmtpTestServer;
using testsupport::TestCa;

namespace {

// Decodes literals as UTF-8, so that Norwegian letters in expected texts such as "følger" compare
// equal to what the dialog and the mail produce.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The test server is started with this account and password, and the fixture writes the same pair
// into the settings row. They must stay the same on both sides for the login to succeed.
const QString konto = T("verksted@eksempel.no");
const QString passord = T("Smtp-Hemmelig-9");

// Order 10 (invoice 10234) of customer 500, order 11 of customer 600.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_faktura_epost, ku_epost) values
  (500, 'Ola Nordmann', 3, 'mailto:faktura@ola.no', 'ola@kunde.no'),
  (600, 'Per Hansen', 3, 'per@hansen.no', 'per@hansen.no');
delete from ansatt;
insert into ansatt (an_id, an_navn, an_av_ku_id, an_ra_id) values (7, 'Kari', 100, null);
update innstill set in_navn = 'Berg Bil og Dekk AS', in_av_ku_id = 100, in_kontant_ku_id = 500,
  in_epost = 'post@verksted.no', in_mailhost = '127.0.0.1', in_smtp_tls = 1;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura,
  or_vare_alltid_med, or_fakturanr, or_bilregnr) values
  (10, 1010, 500, 500, 3, 1, 100, localtimestamp, 4, 25, 1, 7, 0, 1, 10234, ' AB12345 '),
  (11, 1011, 600, 600, 3, 1, 100, localtimestamp, 2, 25, 1, 7, 0, 1, null, 'CD67890');
)";

// Builds an A4 report of n pages with one text item on each. The page count shows up again in the
// preview's window title ("1 side") and in the mail body ("på 2 sider"), and an empty title makes
// the preview call itself "Rapport uten navn".
report::PageModel sider(int n, const QString &tittel = QString())
{
    report::PageModel m;
    m.title = tittel;
    m.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    for (int i = 1; i <= n; ++i) {
        report::Page p;
        report::PageItem it;
        it.rect = QRectF(20, 20, 100, 10);
        it.text = QStringLiteral("Side %1").arg(i);
        p.items << it;
        m.pages << p;
    }
    return m;
}

// Gives an empty array when the file can't be opened, so a missing PDF fails the "%PDF" check in
// heading() instead of stopping the run.
QByteArray les(const QString &f)
{
    QFile in(f);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace

// Members live through the whole run: initTestCase fills them and cleanupTestCase undoes what they
// changed in the process. Tests must therefore not count on the server being empty or on a setting
// left by an earlier test.
class tst_DokumentEpost : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Messages pile up here across tests, so a test takes the count first and compares against
    // that plus what it sent.
    SmtpTestServer server;
    // A stand-in for the desktop's mail program, first on PATH; the launcher records
    // what it would be handed.
    QTemporaryDir programmappe;
    // PATH as it was before the fake mail program was put in front, kept for cleanupTestCase to
    // put back.
    QByteArray path;

    // The database, the order module and the answers to dialogs for one test. The destructor
    // closes the modules while the prompt and the temporary directory still exist, since members
    // are destroyed only after its body has run.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        QTemporaryDir dir;
        explicit Fixture(const SmtpTestServer &s)
        {
            openMain(T(shopRows));
            // The port belongs to the running server, so it can't stand among the fixed rows and
            // is written here along with the account.
            dm->dbMain->exec(T("update innstill set in_mailuseraccount = :k, "
                               "in_mailpassword = :p, in_smtp_port = :port"),
                             {{T("k"), konto}, {T("p"), passord}, {T("port"), s.port()}});
            openOrdre();
            // Both document paths point into the temporary directory, which is where the tests
            // look for the PDF through dir.filePath.
            Installasjon().DokPath = dir.path() + QLatin1Char('/');
            Installasjon().PrivPath = dir.path() + QLatin1Char('/');
            ordre(10);
        }
        ~Fixture() { close(); }
        // Moves the order module to the given order. A missing order aborts the whole run, since
        // every expected heading, recipient and log line depends on the order in view.
        void ordre(int id)
        {
            if (!om->LocateOrder(T("OR_ID"), id))
                qFatal("order not found");
        }
        QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
        // The address dialog confirmed as proposed (or as `endre` leaves it).
        void bekreft(std::function<void(TfrmVelgEpostAdresse &)> endre = {}, int svar = 1)
        {
            prompt.onDialog(T("frmVelgEpostAdresse"), [this, endre, svar](QDialog &d) {
                auto &dlg = static_cast<TfrmVelgEpostAdresse &>(d);
                // Recorded before `endre` runs, so sett holds what the dialog proposed and not
                // what the test typed. The format is recipient|heading|file, which heading()
                // splits again.
                sett << dlg.edMailAddress->text() + T("|") + dlg.edHeading->text() + T("|") +
                            dlg.AFileName;
                // The default is an empty std::function, and calling that would throw.
                if (endre)
                    endre(dlg);
                return svar;
            });
        }
        QStringList sett;
    };

private Q_SLOTS:
    // Order matters here: the fake program must be on PATH before a dialog looks for one, and the
    // server must run before a fixture asks for its port.
    void initTestCase()
    {
        QFile fake(programmappe.filePath(T("xdg-email")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nexit 0\n");
        fake.close();
        // Without the execute bit a search through PATH would pass the file over, and the tests
        // would behave as on a machine with no mail program.
        fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        path = qgetenv("PATH");
        qputenv("PATH", programmappe.path().toLocal8Bit() + ':' + path);
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        SmtpTestServer::Options medKonto;
        medKonto.user = konto;
        medKonto.password = passord;
        QVERIFY2(server.start(medKonto), qPrintable(server.error()));
        // Log lines and quote file names carry the time, so it is frozen: 28 April 2026 14:05
        // gives "den 28.04.2026 14:05" in the log and "_140500" in the file name.
        ShopClock::setInstantSource(
            [] { return QDateTime(QDate(2026, 4, 28), QTime(14, 5), QTimeZone("Europe/Oslo")); });
    }
    // Runs before each test and each data row, so remembered ticks and senders don't leak from one
    // to the next. The CA file is written after the clearing, which would otherwise remove it; the
    // settings row has TLS switched on.
    void init()
    {
        env->clearSettings();
        Registry().writeString(T("Mail"), T("CaFile"), TestCa::trusted().caFile());
    }
    void cleanupTestCase()
    {
        qputenv("PATH", path);
        ShopClock::setInstantSource({});
    }

    // By SMTP both addresses need an @. Through the mail program the sender no longer counts, but
    // the recipient still does, as the last row shows.
    void okRegel_data()
    {
        QTest::addColumn<bool>("outlook");
        QTest::addColumn<QString>("mottaker");
        QTest::addColumn<QString>("avsender");
        QTest::addColumn<bool>("ok");
        QTest::newRow("both addresses") << false << T("a@b.no") << T("c@d.no") << true;
        QTest::newRow("recipient without @") << false << T("kunde.no") << T("c@d.no") << false;
        QTest::newRow("blank recipient") << false << T("   ") << T("c@d.no") << false;
        QTest::newRow("sender without @") << false << T("a@b.no") << T("post") << false;
        QTest::newRow("empty sender") << false << T("a@b.no") << QString() << false;
        QTest::newRow("program, empty sender") << true << T("a@b.no") << QString() << true;
        QTest::newRow("program, recipient without @") << true << T("ab.no") << QString() << false;
    }
    void okRegel()
    {
        QFETCH(bool, outlook);
        QFETCH(QString, mottaker);
        QFETCH(QString, avsender);
        QFETCH(bool, ok);
        // Built before the dialog, which takes its default sender from the database.
        Fixture fx(server);
        TfrmVelgEpostAdresse dlg;
        // Reads as an implication: a fresh dialog may have OK enabled only if a recipient is
        // already filled in.
        QVERIFY(!dlg.OKBtn->isEnabled() || !dlg.edMailAddress->text().isEmpty());
        dlg.cbSendViaOutlook->setChecked(outlook);
        // setChecked doesn't emit clicked(), so the handler is called by hand to update the sender
        // field.
        dlg.cbSendViaOutlookClick();
        QCOMPARE(dlg.edFromMailAddress->isEnabled(), !outlook);
        dlg.edFromMailAddress->setText(avsender);
        dlg.edMailAddress->setText(mottaker);
        QCOMPARE(dlg.OKBtn->isEnabled(), ok);
    }

    // The Outlook box hands the mail to the desktop's mail program: where there is none
    // it is hidden and off, and the choice remembered for a machine with one is kept.
    void outlookBareMedEpostprogram_data()
    {
        QTest::addColumn<bool>("program");
        QTest::newRow("mail program") << true;
        QTest::newRow("no mail program") << false;
    }
    void outlookBareMedEpostprogram()
    {
        QFETCH(bool, program);
        Fixture fx(server);
        QTemporaryDir tom;
        // Kept so that the row without a program can swap PATH for an empty directory and put it
        // back afterwards.
        const QByteArray medProgram = qgetenv("PATH");
        if (!program)
            qputenv("PATH", tom.path().toLocal8Bit());
        // Stands for a tick remembered from earlier use, written straight under the dialog's own
        // key.
        Registry().writeBool(TfrmVelgEpostAdresse::registryKey(), T("cbSendViaOutlook"), true);
        {
            TfrmVelgEpostAdresse dlg;
            dlg.cbSendViaOutlookClick(); // as the caller does before showing it
            dlg.show();
            QCOMPARE(dlg.cbSendViaOutlook->isVisible(), program);
            QCOMPARE(dlg.cbSendViaOutlook->isChecked(), program);
            QCOMPARE(dlg.edFromMailAddress->isEnabled(), !program);
            dlg.edMailAddress->setText(T("a@b.no"));
            dlg.edFromMailAddress->clear();
            // Without the program a sender is needed, since the mail goes by SMTP.
            QCOMPARE(dlg.OKBtn->isEnabled(), program);
            // In the row without a program the button is disabled, and click() on a disabled
            // button does nothing.
            dlg.OKBtn->click();
        }
        qputenv("PATH", medProgram);
        // The fallback is false, so this fails both if the stored tick was overwritten and if it
        // was removed. In the row without a program the dialog showed the box unticked, yet the
        // stored value must still be true.
        QVERIFY(Registry().boolOr(TfrmVelgEpostAdresse::registryKey(), T("cbSendViaOutlook"),
                                  false));
    }

    // The sender comes from IN_EPOST until one is remembered; the two boxes and the
    // sender are remembered for the next dialog; "Avbryt" asks first.
    void dialogHuskerOgAvbryt()
    {
        Fixture fx(server);
        {
            TfrmVelgEpostAdresse dlg;
            QCOMPARE(dlg.windowTitle(), T("Send dokument pr. e-post"));
            QCOMPARE(dlg.edFromMailAddress->text(), T("post@verksted.no"));
            QVERIFY(!dlg.cbSendViaOutlook->isChecked());
            QVERIFY(!dlg.cbLesebekreftelse->isChecked());
            QVERIFY(dlg.cbSendSMSVarsel->isChecked());
            // isHidden is used because the dialog hasn't been shown yet, and isVisible would be
            // false for all its children.
            QVERIFY(dlg.cbSendSMSVarsel->isHidden());
            dlg.show();
            // click() rather than setChecked, so that the boxes' click handlers run as they would
            // for a user.
            dlg.cbSendViaOutlook->click();
            dlg.cbLesebekreftelse->click();
            dlg.edFromMailAddress->setText(T("verksted@berg.no"));
            dlg.edMailAddress->setText(T("a@b.no"));
            // "No" must leave the dialog open with its text intact; only the later "Yes" closes it
            // as rejected.
            fx.prompt.answer(Button::No);
            dlg.CancelBtn->click();
            QCOMPARE(fx.prompt.texts(), QStringList{T("Vil du avbryte sending av dokumenentet ?")});
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.edMailAddress->text(), T("a@b.no"));
            fx.prompt.answer(Button::Yes);
            dlg.CancelBtn->click();
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
        // The first dialog ended in a cancel, so this also shows that the choices are kept without
        // a mail being sent.
        TfrmVelgEpostAdresse neste;
        QVERIFY(neste.cbSendViaOutlook->isChecked());
        QVERIFY(neste.cbLesebekreftelse->isChecked());
        QCOMPARE(neste.edFromMailAddress->text(), T("verksted@berg.no"));
    }

    // The mail name wins over the title, and its underscore becomes a space. With "Faktura_10234"
    // the registration number follows, trimmed from ' AB12345 ' in the order row; a name without a
    // number gets none. The title is trimmed too, and with neither present the text falls back to
    // "Et dokument".
    void heading_data()
    {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("tittel");
        QTest::addColumn<QString>("heading");
        QTest::newRow("invoice") << T("Faktura_10234") << QString()
                                 << T("Faktura 10234, regnr: AB12345 fra Berg Bil og Dekk AS");
        QTest::newRow("job alone") << T("Arbeidsseddel") << T("Ukeliste")
                                   << T("Arbeidsseddel fra Berg Bil og Dekk AS");
        QTest::newRow("title") << QString() << T(" Ukeliste ")
                               << T("Ukeliste fra Berg Bil og Dekk AS");
        QTest::newRow("nothing") << QString() << QString() << T("Et dokument fra Berg Bil og Dekk AS");
    }
    void heading()
    {
        QFETCH(QString, mail);
        QFETCH(QString, tittel);
        QFETCH(QString, heading);
        Fixture fx(server);
        TfrmCustomPreview p(sider(1, tittel), nullptr, {mail, false, 4});
        if (tittel.isEmpty())
            QCOMPARE(p.windowTitle(), T("Rapport uten navn - 1 side"));
        // Cancelling is enough here, because the proposal is recorded when the dialog opens and
        // the PDF is already written by then, as the last check of this test shows.
        fx.bekreft({}, QDialog::Rejected);
        QVERIFY(!p.btnEpostClick());
        QCOMPARE(fx.sett.size(), 1);
        const QStringList deler = fx.sett.first().split(QLatin1Char('|'));
        QCOMPARE(deler.at(0), T("faktura@ola.no")); // "mailto:" taken off
        QCOMPARE(deler.at(1), heading);
        // With no mail name the file is named after the application.
        QCOMPARE(deler.at(2), fx.dir.filePath((mail.isEmpty() ? QApplication::applicationName()
                                                              : mail) +
                                              T(".pdf")));
        QVERIFY(les(deler.at(2)).startsWith("%PDF"));
    }

    // "S&end e-post": the preview mails its document by itself once the print routine
    // has returned, to the customer of its own order, and logs on that order though the
    // order window has moved on.
    void sendEpostEtterUtskrift()
    {
        Fixture fx(server);
        TOrdreUtskriftMiljo miljo;
        const QString navn = miljo.MailFilnavn(T("Faktura"));
        QCOMPARE(navn, T("Faktura_10234"));
        // The braces give the mail name, whether to mail by itself, and the document type; the
        // last two are read back from EpostGrunnlag at the end of this test.
        miljo.Forhandsvis(sider(2), T("Faktura"), {navn, true, 4});
        miljo.Gjenopprett();
        fx.ordre(11);
        TfrmCustomPreview *p = nullptr;
        // The preview is a window of its own and the test holds no pointer to it, so it is found
        // among the top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<TfrmCustomPreview *>(w))
                p = c;
        QVERIFY(p);
        // Comes after Forhandsvis and still in time, because the preview sends only when events
        // are processed, which QTRY_COMPARE_WITH_TIMEOUT does while it waits.
        fx.bekreft();
        const int for_ = server.messages().size();
        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), for_ + 1, 60000);
        const SmtpTestServer::Message m = server.messages().last();
        QCOMPARE(m.rcptTo, QStringList{T("faktura@ola.no")});
        QCOMPARE(m.mailFrom, T("post@verksted.no"));
        QCOMPARE(m.headers.value(T("Subject")).toString(),
                 T("Faktura 10234, regnr: AB12345 fra Berg Bil og Dekk AS"));
        QVERIFY(m.tls);
        QCOMPARE(m.login, konto);
        QCOMPARE(m.body.trimmed(), T("Vedlagt følger et PDF dokument på 2 sider."));
        QCOMPARE(m.attachments.size(), 1);
        QCOMPARE(m.attachments.first().fileName, T("Faktura_10234.pdf"));
        // The attachment must be byte for byte the file left in the document directory.
        QVERIFY(m.attachments.first().data == les(fx.dir.filePath(T("Faktura_10234.pdf"))));
        QVERIFY(m.headers.value(T("Disposition-Notification-To")).toString().isEmpty());

        const QString linje =
            T("Faktura/kontantnota sendt på e-post til faktura@ola.no den 28.04.2026 14:05");
        QCOMPARE(fx.scalar(T("select or_fritekst from ordre where or_id = 10")).toString(), linje);
        // Order 11 was the one in view when the mail went, and its text must stay null.
        QVERIFY(fx.scalar(T("select or_fritekst from ordre where or_id = 11")).isNull());
        QCOMPARE(fx.scalar(T("select do_ku_id || '|' || do_dk_id || '|' || do_beskrivelse "
                             "from dokument"))
                     .toString(),
                 T("500|5|Faktura/kontantnota: 10234 - faktura@ola.no"));
        // Mailed once by itself; the preview keeps what its document is.
        QVERIFY(!p->EpostGrunnlag.bSendByEmail);
        QCOMPARE(p->EpostGrunnlag.iDocumentType, 4);
        p->close();
        // Carries out a pending deletion of the preview while the fixture is still open. p must
        // not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A cancelled dialog sends and logs nothing; the second sent document's line comes
    // two carriage returns after the first; a read receipt goes to the sender.
    void avbruttOgToLoggLinjer()
    {
        Fixture fx(server);
        // Type 1 logs in or_tilbudfritekst, whereas the invoices of type 4 log in or_fritekst.
        TfrmCustomPreview p(sider(1), nullptr, {T("Tilbud_10"), false, 1});
        const int for_ = server.messages().size();
        fx.bekreft({}, QDialog::Rejected);
        QVERIFY(!p.btnEpostClick());
        QCOMPARE(server.messages().size(), for_);
        QVERIFY(fx.scalar(T("select or_tilbudfritekst from ordre where or_id = 10")).isNull());
        QCOMPARE(fx.scalar(T("select count(*) from dokument")).toInt(), 0);
        QCOMPARE(p.EpostGrunnlag.iDocumentType, 1); // a cancel leaves the type

        // Applied to both sends below, so the two mails have the same recipient, and with the
        // frozen clock the two log lines are identical.
        fx.bekreft([](TfrmVelgEpostAdresse &d) {
            d.edMailAddress->setText(T("ola@kunde.no"));
            d.cbLesebekreftelse->setChecked(true);
            d.memMelding->setPlainText(T("Hei!\r\nSe vedlegget."));
        });
        QVERIFY(p.btnEpostClick());
        QVERIFY(p.btnEpostClick());
        QCOMPARE(server.messages().size(), for_ + 2);
        const SmtpTestServer::Message m = server.messages().last();
        QVERIFY(m.headers.value(T("Disposition-Notification-To"))
                    .toString()
                    .contains(T("post@verksted.no")));
        // The typed message comes first, and the standard sentence about the attachment is still
        // in the body.
        QVERIFY(m.body.startsWith(T("Hei!")));
        QVERIFY(m.body.contains(T("Vedlagt følger et PDF dokument på 1 sider.")));
        // A quote's PDF carries the time.
        QCOMPARE(m.attachments.first().fileName, T("Tilbud_10_140500.pdf"));
        const QString linje = T("Tilbud sendt på e-post til ola@kunde.no den 28.04.2026 14:05");
        QCOMPARE(fx.scalar(T("select or_tilbudfritekst from ordre where or_id = 10")).toString(),
                 linje + T("\r\r") + linje);
        QCOMPARE(fx.scalar(T("select count(*) from dokument")).toInt(), 2);
    }

    // The desktop's mail program in place of Outlook: handed over, counted as sent.
    void epostprogram()
    {
        Fixture fx(server);
        // Must exist before the click, so that the start of the mail program is recorded.
        testsupport::RecordingLauncher launcher;
        TfrmCustomPreview p(sider(1), nullptr, {T("Faktura_10234"), false, 4});
        fx.bekreft([](TfrmVelgEpostAdresse &d) {
            d.cbSendViaOutlook->setChecked(true);
            // The log keeps this list as typed, while the program gets the addresses as two
            // separate arguments at the end, with the semicolon and space gone.
            d.edMailAddress->setText(T("a@b.no; c@d.no"));
        });
        const int for_ = server.messages().size();
        QVERIFY(p.btnEpostClick());
        // Nothing may reach the SMTP server on this path, although btnEpostClick reports success.
        QCOMPARE(server.messages().size(), for_);
        QCOMPARE(launcher.started.size(), 1);
        const QStringList a = launcher.started.first().arguments;
        QVERIFY(launcher.started.first().program.endsWith(T("xdg-email")));
        QCOMPARE(a.mid(a.size() - 2), (QStringList{T("a@b.no"), T("c@d.no")}));
        QVERIFY(a.contains(fx.dir.filePath(T("Faktura_10234.pdf"))));
        QVERIFY(a.contains(T("Faktura 10234, regnr: AB12345 fra Berg Bil og Dekk AS")));
        QVERIFY(fx.scalar(T("select or_fritekst from ordre where or_id = 10"))
                    .toString()
                    .startsWith(T("Faktura/kontantnota sendt på e-post til a@b.no; c@d.no")));
    }

    // A ticked SMS notice without an SMS service says that no SMS went.
    void smsVarsel()
    {
        Fixture fx(server);
        // This setting makes the SMS box appear; dialogHuskerOgAvbryt shows it hidden but ticked
        // by default.
        fx.dm->dbMain->exec(T("update innstill set in_sms_melding_faktura = 1"));
        TfrmCustomPreview p(sider(1), nullptr, {T("Faktura_10234"), false, 4});
        // Read inside the dialog handler, because the test can't reach the dialog once
        // btnEpostClick has returned.
        bool synlig = false;
        fx.bekreft([&synlig](TfrmVelgEpostAdresse &d) { synlig = !d.cbSendSMSVarsel->isHidden(); });
        // No SMS function is set yet. The mail still counts as sent, and the user is told that the
        // notice was not.
        QVERIFY(p.btnEpostClick());
        QVERIFY(synlig);
        QVERIFY2(fx.prompt.texts().join(T("|")).contains(T("SMS-varsel er ikke sendt")),
                 qPrintable(fx.prompt.texts().join(T("|"))));
        QString nr, til;
        int orId = -1;
        // The function gets the order id, the invoice number and the mail recipient. The number is
        // taken without its "Faktura_" prefix: "10234".
        TDokumentEpost::SendEnFakturaMeldingSMS = [&](int o, const QString &n, const QString &m) {
            orId = o;
            nr = n;
            til = m;
            return true;
        };
        QVERIFY(p.btnEpostClick());
        // The hook is static and refers to locals of this test, so it is cleared before the
        // comparisons, which return early when they fail.
        TDokumentEpost::SendEnFakturaMeldingSMS = nullptr;
        QCOMPARE(nr, T("10234"));
        QCOMPARE(til, T("faktura@ola.no"));
        QCOMPARE(orId, p.EpostGrunnlag.OrId);
    }
};

// Creates the QApplication that the dialogs need. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_DokumentEpost)
#include "tst_dokumentepost.moc"
