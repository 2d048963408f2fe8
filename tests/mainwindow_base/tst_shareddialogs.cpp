#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "shared/Generic.h"
#include "shared/SharedDialogs.h"
#include "mainwindow/frmAnsattkode.h"
#include "mainwindow/frmMain.h"
#include "shared/frmOppgiGrunn.h"
#include "platform/data/memorytable.h"
#include "platform/data/table.h"
#include "platform/registry.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "foundation/Sesjon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTest>

namespace {

// A main data module signed in to a database of its own, reached through its global.
struct Fixture
{
    testsupport::TestDatabase db;
    TMaindatamodule dm;
    Fixture()
    {
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        Maindatamodule = &dm;
    }
    ~Fixture() { Maindatamodule = nullptr; }
    platform::Connection &c() { return *dm.dbMain; }
    // A script of test rows; a refusal names itself instead of an anonymous exception.
    bool run(const QString &sql)
    {
        try {
            c().execScript(sql);
            return true;
        } catch (const platform::Error &e) {
            qWarning("%s", qPrintable(e.message()));
            return false;
        }
    }
    QVariant scalar(const QString &sql) { return c().scalar(sql); }
};

// Answers the password prompt with `entry` (OK), or cancels it when `entry` is null.
void answerPassword(testsupport::ScriptedPrompt &prompt, const QString &entry,
                    QString *caption = nullptr, QString *label = nullptr)
{
    prompt.onDialog(QStringLiteral("PasswordInputBox"), [=](QDialog &d) {
        if (caption)
            *caption = d.windowTitle();
        if (label)
            *label =
                d.findChild<QWidget *>(QStringLiteral("lblPrompt"))->property("text").toString();
        auto *edit = d.findChild<QLineEdit *>(QStringLiteral("edPassword"));
        if (edit->echoMode() != QLineEdit::Password)
            return int(QDialog::Rejected);
        if (entry.isNull())
            return int(QDialog::Rejected);
        edit->setText(entry);
        d.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        return d.result();
    });
}

} // namespace

class tst_SharedDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // ---- passwords

    void systemPasswordWithoutPasswordAsksNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QStringLiteral("");
    }
    void systemPasswordWithoutPasswordAsksNothing()
    {
        QFETCH(QString, stored);
        Fixture f;
        f.c().exec(QStringLiteral("update innstill set in_adm_passord = :p"),
                   {{QStringLiteral("p"),
                     stored.isNull() ? QVariant(QMetaType(QMetaType::QString)) : stored}});
        testsupport::ScriptedPrompt prompt;
        bool asked = false;
        prompt.onDialog(QStringLiteral("PasswordInputBox"), [&](QDialog &) {
            asked = true;
            return int(QDialog::Rejected);
        });
        QVERIFY(SharedDialogs::SystemPasswordOk(QString()));
        QVERIFY(!asked);
        QVERIFY(prompt.shown().isEmpty());
    }

    void systemPassword_data()
    {
        QTest::addColumn<bool>("storedHashed");
        QTest::addColumn<QString>("entry"); // null: cancelled
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("hash, right") << true << "Sjef123" << true << QStringList();
        QTest::newRow("hash, wrong") << true << "sjef123" << false << QStringList{"Feil passord!"};
        QTest::newRow("hash, empty") << true << "" << false << QStringList();
        QTest::newRow("hash, cancelled") << true << QString() << false << QStringList();
        QTest::newRow("clear, right") << false << "Sjef123" << true << QStringList();
        QTest::newRow("clear, wrong") << false << "Sjef" << false << QStringList{"Feil passord!"};
    }
    void systemPassword()
    {
        QFETCH(bool, storedHashed);
        QFETCH(QString, entry);
        QFETCH(bool, result);
        QFETCH(QStringList, messages);
        Fixture f;
        const QString stored = storedHashed
                                   ? Credentials::HashAdminPassword(QStringLiteral("Sjef123"))
                                   : QStringLiteral("Sjef123");
        f.c().exec(QStringLiteral("update innstill set in_adm_passord = :p"),
                   {{QStringLiteral("p"), stored}});
        testsupport::ScriptedPrompt prompt;
        QString caption, label;
        answerPassword(prompt, entry, &caption, &label);
        QCOMPARE(SharedDialogs::SystemPasswordOk(QStringLiteral(" - sletting")), result);
        QCOMPARE(prompt.texts(), messages);
        QCOMPARE(caption, QStringLiteral("System passord - sletting"));
        QCOMPARE(label, QStringLiteral("Angi system passord"));

        const QString after =
            f.scalar(QStringLiteral("select in_adm_passord from innstill")).toString();
        if (!storedHashed && result) {
            // A clear value of an older installation is replaced by its hash after a match.
            QVERIFY(Credentials::IsAdminPasswordHash(after));
            QVERIFY(!after.contains(QStringLiteral("Sjef123")));
            QVERIFY(Credentials::AdminPasswordMatches(QStringLiteral("Sjef123"), after));
        } else {
            QCOMPARE(after, stored);
        }
    }

    void autoDataPassword_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right") << "Auto1" << true << QStringList();
        QTest::newRow("wrong") << "auto1" << false << QStringList{"Feil passord!"};
        QTest::newRow("cancelled shows the refusal too")
            << QString() << false << QStringList{"Feil passord!"};
    }
    void autoDataPassword()
    {
        QFETCH(QString, entry);
        QFETCH(bool, result);
        QFETCH(QStringList, messages);
        Fixture f;
        f.c().exec(QStringLiteral("update innstill set in_autodata_passord = 'Auto1'"));
        testsupport::ScriptedPrompt prompt;
        QString caption, label;
        answerPassword(prompt, entry, &caption, &label);
        QCOMPARE(SharedDialogs::AutoDataPasswordOk(), result);
        QCOMPARE(prompt.texts(), messages);
        QCOMPARE(caption, QStringLiteral("Autodata bestillings passord"));
        QCOMPARE(label, QStringLiteral("Angi Autodata bestillings passord"));
    }

    void passwordInputBoxGivesTheDefaultWhenCancelled()
    {
        testsupport::ScriptedPrompt prompt;
        QString shownDefault;
        int maxLength = 0;
        prompt.onDialog(QStringLiteral("PasswordInputBox"), [&](QDialog &d) {
            auto *e = d.findChild<QLineEdit *>(QStringLiteral("edPassword"));
            shownDefault = e->text();
            maxLength = e->maxLength();
            e->setText(QStringLiteral("noe annet"));
            return int(QDialog::Rejected);
        });
        QCOMPARE(SharedDialogs::PasswordInputBox(QStringLiteral("A"), QStringLiteral("B"),
                                                 QStringLiteral("forvalg")),
                 QStringLiteral("forvalg"));
        QCOMPARE(shownDefault, QStringLiteral("forvalg"));
        QCOMPARE(maxLength, 255);
    }

    // ---- reasons

    void reasonReplacesTheOrdersEarlierOne()
    {
        Fixture f;
        QVERIFY(
            f.run(QStringLiteral("insert into grunntype values (1, 'Kansellering av ordre ') on "
                                 "conflict (gt_id) do update set gt_navn = excluded.gt_navn;"
                                 "insert into grunn (gr_id, gr_gt_id, gr_navn, gr_aktiv) values "
                                 "(11, 1, 'Kunden angret', 1), (12, 1, 'Feil vare', null), (13, 1, "
                                 "'Inaktiv', 0), (14, 1, '  ', 1);"
                                 "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status) "
                                 "values (501, 1, localtimestamp, 1);"
                                 "insert into ordregrunn values (11, 501);")));
        testsupport::ScriptedPrompt prompt;
        QStringList captions;
        QString heading;
        prompt.onDialog(QStringLiteral("frmOppgiGrunn"), [&](QDialog &d) {
            heading =
                d.findChild<QWidget *>(QStringLiteral("lblGrunn"))->property("text").toString();
            const auto buttons =
                d.findChild<QWidget *>(QStringLiteral("pnlButtons"))->findChildren<QPushButton *>();
            for (auto *b : buttons)
                captions << b->text();
            for (auto *b : buttons)
                if (b->text() == QLatin1String("Feil vare"))
                    b->click();
            return d.result();
        });
        int chosen = 0;
        try {
            chosen = SharedDialogs::OppgiOrdreGrunn(gtCancelOrder, 501);
        } catch (const platform::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(chosen, 12);
        QCOMPARE(heading, QStringLiteral("Oppgi årsak til Kansellering av ordre"));
        captions.sort();
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Feil vare"), QStringLiteral("Kunden angret")}));
        QSqlQuery q =
            f.c().exec(QStringLiteral("select og_gr_id from ordregrunn where og_or_id = 501"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 12);
        QVERIFY(!q.next());
    }

    void cancelledReasonLeavesTheTablesUnchanged()
    {
        Fixture f;
        QVERIFY(f.run(QStringLiteral(
            "insert into grunntype values (7, 'Sletting av linje') on conflict (gt_id) do nothing;"
            "insert into grunn (gr_id, gr_gt_id, gr_navn, gr_aktiv) values (71, 7, "
            "'Feilregistrert', 1);"
            "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status) values (502, 1, "
            "localtimestamp, 1);"
            "insert into ordregrunn values (71, 502);")));
        testsupport::ScriptedPrompt prompt;
        prompt.onDialog(QStringLiteral("frmOppgiGrunn"), [&](QDialog &d) {
            d.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
            return d.result();
        });
        QCOMPARE(SharedDialogs::OppgiOrdreGrunn(gtDeleteLine, 502), -1);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from ordregrunn where og_or_id = 502"))
                     .toInt(),
                 1);
    }

    void reasonDialogFitsItsButtons_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("few") << 4 << false;
        QTest::newRow("more than fit") << 40 << true;
    }
    void reasonDialogFitsItsButtons()
    {
        QFETCH(int, count);
        QFETCH(bool, scrolls);
        Fixture f;
        QVERIFY(f.run(QStringLiteral(
            "insert into grunntype values (5, 'Prosentrabatt') on conflict (gt_id) do nothing;")));
        for (int i = 0; i < count; ++i)
            f.c().exec(QStringLiteral("insert into grunn (gr_id, gr_gt_id, gr_navn, gr_aktiv) "
                                      "values (:id, 5, :n, 1)"),
                       {{QStringLiteral("id"), 900 + i},
                        {QStringLiteral("n"), QStringLiteral("Grunn %1").arg(i)}});
        TfrmMain main;
        main.resize(1000, 700);
        frmMain = &main;
        testsupport::ScriptedPrompt prompt;
        QSize size;
        bool hasScroll = false;
        int buttons = 0;
        QList<int> tops;
        prompt.onDialog(QStringLiteral("frmOppgiGrunn"), [&](QDialog &d) {
            size = d.size();
            hasScroll = d.findChild<QScrollArea *>(QStringLiteral("AScrollBox")) != nullptr;
            for (auto *b : d.findChildren<QPushButton *>())
                if (b->objectName().startsWith(QLatin1String("btnGrunn"))) {
                    ++buttons;
                    tops << b->y();
                }
            return int(QDialog::Rejected);
        });
        TfrmOppgiGrunn dlg;
        const int designedHeight = dlg.height();
        QCOMPARE(dlg.Execute(5), -1);
        frmMain = nullptr;
        QCOMPARE(buttons, count);
        QCOMPARE(hasScroll, scrolls);
        std::sort(tops.begin(), tops.end());
        for (int k = 0; k < tops.size(); ++k)
            QCOMPARE(tops.at(k), 5 + 45 * k);
        if (scrolls)
            QCOMPARE(size.height(), 700);
        else
            QCOMPARE(size.height(), std::max(designedHeight, count * 45 + 149));
    }

    // ---- duplicate customers

    void duplicateCustomerByCard_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("postcode"); // empty: no address on the card
        QTest::addColumn<int>("surnameFirst");
        QTest::addColumn<int>("found");
        QTest::newRow("first name first") << "Kari"
                                          << "Hansen"
                                          << "3001" << 0 << 2;
        QTest::newRow("surname first") << "Kari"
                                       << "Hansen"
                                       << "3001" << 1 << 3;
        QTest::newRow("no first name: surname alone") << " "
                                                      << "Bilsenteret AS"
                                                      << "3001" << 0 << 4;
        QTest::newRow("no address: 0000") << "Ola"
                                          << "Berg"
                                          << "" << 0 << 5;
        QTest::newRow("not there") << "Per"
                                   << "Hansen"
                                   << "3001" << 0 << -1;
    }
    void duplicateCustomerByCard()
    {
        QFETCH(QString, first);
        QFETCH(QString, surname);
        QFETCH(QString, postcode);
        QFETCH(int, surnameFirst);
        QFETCH(int, found);
        Fixture f;
        QVERIFY(f.run(
            QStringLiteral("insert into poststed values ('3001', 'DRAMMEN') on conflict do nothing;"
                           "insert into poststed values ('0000', 'UKJENT') on conflict do nothing;"
                           "insert into kunde (ku_id, ku_navn, ku_po_id, ku_status) values "
                           "(1, 'Kari Hansen', '3001', 0), (2, 'Kari Hansen', '3001', 1), (3, "
                           "'Hansen Kari', '3001', 1),"
                           "(4, 'Bilsenteret AS', '3001', 1), (5, 'Ola Berg', '0000', 1), (6, "
                           "'Kari Hansen', '3002', 1);")));
        f.c().exec(QStringLiteral("update innstill set in_eniro_etternavn = :v"),
                   {{QStringLiteral("v"), surnameFirst}});
        TVCard card{first, surname, {}};
        if (!postcode.isEmpty())
            card.Addresses.append({postcode});
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::No);
        int foundId = 99;
        const bool r = SharedDialogs::SjekkOmKundeIkkeEksisterer(
            card, nullptr, QString(), QStringLiteral("91234567"), foundId);
        QCOMPARE(foundId, found);
        if (found < 0) {
            QVERIFY(r);
            QVERIFY(prompt.shown().isEmpty());
        } else {
            QVERIFY(!r);
            QCOMPARE(prompt.shown().size(), 1);
            QVERIFY(prompt.texts().first().startsWith(
                QStringLiteral("Kunden du vil opprette eksisterer kanskje allerede! Følgende "
                               "kunder finnes allerede, "
                               "vil du likevel opprette ny kunde?\n\n%1, ")
                    .arg(found)));
        }
    }

    void cardForACustomerBeingEditedAsksToChangeIt()
    {
        Fixture f;
        platform::MemoryTable kunde;
        kunde.addField(QStringLiteral("KU_NAVN"), QMetaType(QMetaType::QString));
        kunde.open();
        kunde.append();
        kunde.fieldByName(QStringLiteral("KU_NAVN")).setValue(QStringLiteral("Kari Hansen"));
        kunde.post();
        kunde.edit();
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::Yes);
        int foundId = 0;
        QVERIFY(SharedDialogs::SjekkOmKundeIkkeEksisterer(
            TVCard{QStringLiteral("Kari"), QStringLiteral("Hansen"), {}}, &kunde,
            QStringLiteral("KU_NAVN"), QStringLiteral("91234567"), foundId));
        QCOMPARE(foundId, -1);
        QCOMPARE(prompt.texts(),
                 QStringList{QStringLiteral("Vil du endre eksisterende kunde: Kari Hansen med nye "
                                            "data fra Eniro basert på telefonnummer 91234567?")});
    }

    void duplicateCustomerTypedByHand()
    {
        Fixture f;
        QVERIFY(f.run(
            QStringLiteral("insert into poststed values ('3001', 'DRAMMEN') on conflict do nothing;"
                           "insert into kunde (ku_id, ku_navn, ku_po_id, ku_status) values (7, "
                           "'Kari Hansen', '3001', 1);")));
        testsupport::ScriptedPrompt prompt;
        prompt.answer(platform::Button::Yes);
        QVERIFY(SharedDialogs::SjekkOmKundeIkkeEksistererManuell(QStringLiteral("Kari Hansen"),
                                                                 QStringLiteral("3001"), nullptr));
        QCOMPARE(prompt.texts(),
                 QStringList{QStringLiteral("Kunden du vil opprette eksisterer kanskje allerede! "
                                            "Følgende kunder finnes allerede, vil du "
                                            "likevel opprette ny kunde?\n\n7, Kari Hansen, 3001 "
                                            "DRAMMEN\n\nVelger du NO, må du søke "
                                            "frem kunden du vil bruke etterpå på vanlig måte!")});
        prompt.clear();
        QVERIFY(SharedDialogs::SjekkOmKundeIkkeEksistererManuell(QStringLiteral("Kari Hansen"),
                                                                 QStringLiteral("3002"), nullptr));
        QVERIFY(prompt.shown().isEmpty());
    }

    // ---- employee-code unlock

    void employeeCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("unlocks");
        QTest::newRow("active employee") << "4711" << true;
        QTest::newRow("left the shop") << "4712" << false;
        QTest::newRow("tyre-hotel resource") << "4713" << false;
        QTest::newRow("unknown") << "9999" << false;
    }
    void employeeCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, unlocks);
        Fixture f;
        QVERIFY(f.run(QStringLiteral(
            "insert into ansatt (an_id, an_navn, an_sluttet, an_dekkhotell_ressurs, an_kode, "
            "an_av_ku_id) values "
            "(801, 'Kari Kasse', 0, 0, '4711', 424242), (802, 'Slutta', 1, 0, '4712', null), "
            "(803, 'Hotell', 0, 1, '4713', null);"
            "update innstill set in_av_ku_id = 17;"
            "insert into innlogget_ansatt (ia_an_id, ia_domain_user, ia_login_time, ia_spid) "
            "values "
            "(5, 'kasse1', localtimestamp, 4242), (6, 'kasse2', localtimestamp, 999);")));
        TfrmMain main;
        frmMain = &main;
        Sesjon().CurrentSqlSpId = QStringLiteral("4242");
        Sesjon().CurrentSqlLogin = QStringLiteral("kasse1");
        Sesjon().LoginAnId = 5;
        TfrmAnsattkode dlg;
        dlg.show();
        dlg.findChild<QLineEdit *>(QStringLiteral("edAnsattkode"))->setText(code);
        QCOMPARE(dlg.VinduKanLukkes, unlocks);
        if (unlocks) {
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(Sesjon().LoginAnId, 801);
            QCOMPARE(Sesjon().LoginAnNavn, QStringLiteral("Kari Kasse"));
            // No department with that id: the shop's own department.
            QCOMPARE(Sesjon().LoginAvKuId, 17);
            // The earlier employee's row of this server process is replaced.
            QCOMPARE(
                f.scalar(QStringLiteral("select string_agg(ia_an_id::text, ',' order by ia_an_id) "
                                        "from innlogget_ansatt where ia_spid = 4242"))
                    .toString(),
                QStringLiteral("801"));
            QCOMPARE(f.scalar(QStringLiteral(
                                  "select count(*) from innlogget_ansatt where ia_spid = 999"))
                         .toInt(),
                     1);
        } else {
            QVERIFY(dlg.isVisible());
            dlg.reject(); // Escape does not close it
            QVERIFY(dlg.isVisible());
            QCOMPARE(Sesjon().LoginAnId, 5);
            QCOMPARE(
                f.scalar(QStringLiteral("select count(*) from innlogget_ansatt where ia_an_id = 5"))
                    .toInt(),
                1);
        }
        dlg.VinduKanLukkes = true;
        dlg.hide();
        frmMain = nullptr;
    }

    // ---- the entity window's head band against the settings row

    void headBandShowsTheShopAndClearsTheEmployeeFilter()
    {
        Fixture f;
        QVERIFY(f.run(QStringLiteral("update innstill set in_navn = 'Dekk og Bil AS'")));
        f.dm.tblInnstill->open();
        f.dm.tblAnsatt->setFilter(QStringLiteral("AN_SLUTTET = 0"));
        f.dm.tblAnsatt->setFiltered(true);
        class Window : public TfrmGeneric
        {
        public:
            Window()
            {
                setObjectName(QStringLiteral("frmTest"));
                setWindowTitle(QStringLiteral("Test"));
                FormCreate();
            }
        } w;
        QCOMPARE(w.dbtFirmanavn()->text(), QStringLiteral("Dekk og Bil AS"));
        w.FormActivate();
        QVERIFY(!f.dm.tblAnsatt->isFiltered());
        QVERIFY(f.dm.tblAnsatt->filter().isEmpty());
    }

    // ---- small services

    void printerIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("none");
        QTest::newRow("empty name") << "" << true;
        QTest::newRow("only a bracket") << "(Laser)" << true;
        QTest::newRow("no such printer") << "Finnes ikke (Laser)" << true;
    }
    void printerIndex()
    {
        QFETCH(QString, name);
        QFETCH(bool, none);
        QCOMPARE(SharedDialogs::FinnSkriverUtFraNavn(name) == -1, none);
    }

    void employeeValue()
    {
        Fixture f;
        QVERIFY(f.run(QStringLiteral("insert into regnskapsavdeling (ra_id, ra_navn) values (3, "
                                     "'Verksted') on conflict do nothing;"
                                     "insert into ansatt (an_id, an_navn, an_sluttet, an_ra_id) "
                                     "values (811, 'A', 0, 3), (812, 'B', 0, null);")));
        QCOMPARE(SharedDialogs::FinnAnsattVerdi(QStringLiteral("an_ra_id"),
                                                QStringLiteral("an_id = 811")),
                 3);
        QCOMPARE(SharedDialogs::FinnAnsattVerdi(QStringLiteral("an_ra_id"),
                                                QStringLiteral("an_id = 812")),
                 0);
        QCOMPARE(SharedDialogs::FinnAnsattVerdi(QStringLiteral("an_ra_id"),
                                                QStringLiteral("an_id = 813")),
                 0);
    }

    void registryKeyGoesWithItsSubKeys()
    {
        platform::Registry reg;
        reg.writeInteger(QStringLiteral("Windows\\frmOrdre"), QStringLiteral("Bredde"), 10);
        reg.writeString(QStringLiteral("Windows\\frmOrdre\\gvLinjer"), QStringLiteral("Layout"),
                        QStringLiteral("x"));
        reg.writeInteger(QStringLiteral("Windows\\frmVare"), QStringLiteral("Bredde"), 20);
        reg.sync();
        SharedDialogs::SlettRegistryKey(QStringLiteral("Windows\\frmOrdre"));
        platform::Registry after;
        QVERIFY(!after.keyExists(QStringLiteral("Windows\\frmOrdre")));
        QVERIFY(!after.keyExists(QStringLiteral("Windows\\frmOrdre\\gvLinjer")));
        QCOMPARE(after.readInteger(QStringLiteral("Windows\\frmVare"), QStringLiteral("Bredde")),
                 std::optional<int>(20));
    }
};

QTEST_MAIN(tst_SharedDialogs)
#include "tst_shareddialogs.moc"
