/*
 * Drives the vehicle chooser window against a seeded database, scripted answers to its dialogs and
 * a fake web server, and checks the static rules of VelgBil beside it. A test makes a Fixture,
 * adjusts settings, asks for the window and types a registration number; typing a complete number
 * is itself what starts the lookup. The test then reads the boxes, the window's own queries and
 * the database. Mode flags must be set before the window is first asked for, and the window must
 * go before the database closes. Database rows are laid afresh for a test, while the mode flags
 * and the registry are shared.
 */
#include "foundation/Credentials.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Maindatamodule.h"
#include "httpsfake.h"
#include "ordretestcontext.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "platform/widgets/webview.h"
#include "purchasing/VelgBil.h"
#include "purchasing/frmVelgRomnes.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using testsupport::FakeResponse;
using testsupport::HttpsFake;
using testsupport::TestCa;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Two makes rows of one code (a make and its van variant), their catalogue models, three
// vehicles of the register, one kept by hand, owners by orders and a tyre-hotel agreement.
QString rader()
{
    // CD12345 is first registered on 1 January of the running year, written as a number: 2030 *
    // 10000 + 101 gives 20300101. A fixed date would stop being this year's.
    const int iaar = QDate::currentDate().year();
    // The rows lean on each other. Makes 1 and 2 share code 10, so a lookup by type approval TG1
    // reaches the models of both. AB12345 has two orders and a tyre-hotel agreement, which gives
    // three owners. EX12345 has an order too but is excluded. OR_ID starts at 100, clear of the
    // order ids 1 to 3.
    return T(R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_tecdoc_url = null, in_nbk_katalog = null;
insert into poststed (po_id, po_navn) values ('0150', 'Oslo'), ('5003', 'Bergen')
  on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_fakt_eier_id) values
  (100, 'Avdeling Sentrum', null, null), (500, 'Ola Nordmann', '0150', null),
  (501, 'Kari Hansen', '5003', 700), (502, 'Dekkhotell Per', '0150', null),
  (700, 'Hansen Holding', '5003', null);
insert into bilmerke (bm_id, bm_navn, bm_typegodmerkeid) values
  (1, 'VOLVO', 10), (2, 'VOLVO VAREBIL', 10), (3, 'TOYOTA', 20), (4, 'FORD', 30);
insert into bilmodell (bd_id, bd_bm_id, bd_navn, bd_motorytelse, bd_effekt) values
  (100, 1, 'V70 2.0 D', '2,0 Diesel', '100'), (101, 1, 'V70 2.4', '2,4', '125'),
  (102, 2, 'V70 Van 2.0', '2,0 Diesel', '100'),
  (200, 3, 'Corolla 1.6', '1,6', '81'), (201, 3, 'Avensis 1.8', '1,8', '95'),
  (300, 4, 'Focus 1.6', '1,6', '74'), (301, 4, 'Mondeo 2.0', '2,0', '107');
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn, tg_typenavn,
  tg_motoreffekt, tg_slagvolum, tg_drivstoffkode, tg_tillatttotalvekt) values
  ('TG1', 10, 'V70', 'SW', 10000, '1998', 2, 2100),
  ('TG2', 20, 'COROLLA', 'E12', 8100, '1596', 1, 1700),
  ('TG3', 20, '-', null, 0, '1800', 1, 1800),
  ('TG4', 30, 'FOCUS KOMBI', null, 7400, '1596', 1, 1800);
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id)
  values ('AB12345', 'YV1SW58D', 20050312, 2005, 'TG1'),
         ('CD12345', 'JTDBR32E', %1, 0, 'TG2'),
         ('EF12345', 'X3', 20100101, 2010, 'TG3'),
         ('GH12345', 'WF0', 20120101, 2012, 'TG4'),
         ('EX12345', 'EX', 20010101, 2001, 'TG1');
insert into motorvogn_manuell (mom_regnr, mom_merke, mom_modell, mom_slagvolum, mom_reg1gang,
  mom_regaar, mom_chassinr) values ('MM12345', 3, 200, '1600', '2015-05-01', '2015', 'MAN1');
insert into ordre (or_id, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato, or_status,
  or_bilregnr, or_lb_id, or_bt_id, or_mvasats, or_mvaberegnes) values
  (1, 500, 500, 100, '2025-01-02', 4, 'AB12345', 2, 3, 25, 1),
  (2, 501, 501, 100, '2026-01-02', 4, 'AB12345', 2, 3, 25, 1),
  (3, 500, 500, 100, '2026-02-02', 4, 'EX12345', 2, 3, 25, 1);
insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status)
  values (1, 502, 'AB12345', '2025-10-01', 1);
insert into ekskluderpkkregnr (epr_regnr) values ('EX12345');
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
)")
        .arg(iaar * 10000 + 101);
}

} // namespace

// Holds one test environment for the whole run; database, prompt and window live in the Fixture
// that a test makes for itself.
class tst_VelgBil : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The ground for one test: a database with the seeded rows, a prompt that answers in the
    // user's place, and the window. The dialog handler keeps a pointer to the fixture, so a
    // fixture has to stay where it was made.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        std::unique_ptr<TfrmVelgRomnes> w;
        int manuell = 0;
        explicit Fixture(const QString &ekstra = QString())
        {
            // The extra SQL runs after the seeded rows and can therefore change or delete them, as
            // "delete from ordre;" does.
            open(rader() + ekstra);
            // The manual dialog is turned down and counted, so a test can tell how often it was
            // opened without anyone to close it.
            prompt.onDialog(T("frmMotorvognManuell"), [this](QDialog &) {
                ++manuell;
                return int(QDialog::Rejected);
            });
        }
        ~Fixture()
        {
            // The window's queries use the database, so the window is destroyed before the
            // connection closes.
            w.reset();
            close();
        }
        TfrmVelgRomnes &vindu()
        {
            // The window is made at the first request, which leaves a test room to change settings
            // after the fixture is open.
            if (!w) {
                w = std::make_unique<TfrmVelgRomnes>();
                w->resize(1200, 760);
                w->show();
            }
            return *w;
        }
        // A change of the text starts the lookup. Setting the same text again gives no change, so
        // the tests type a shorter number in between to look up the same vehicle twice.
        void sok(const QString &regnr) { vindu().cbRegnr()->setEditText(regnr); }
        QVariant scalar(const QString &sql) { return db.connection().scalar(sql); }
        void exec(const QString &sql, const QVariantMap &p = {}) { db.connection().exec(sql, p); }
    };

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // Puts the test authority's certificate file where HttpClient looks for one, so that its
        // requests to the HTTPS fake can succeed.
        platform::Registry().writeString(
            QString::fromLatin1(platform::net::HttpClient::CaFileKey),
            QString::fromLatin1(platform::net::HttpClient::CaFileName), TestCa::trusted().caFile());
    }
    // Runs before each test and undoes what an earlier one did to the global flags; two tests
    // below switch StandardInstalled off. The length 7 decides when a number is complete: AB12345
    // is looked up, AB1234 is not.
    void init()
    {
        Driftsmodus().StandardInstalled = true;
        Driftsmodus().TovrikInstalled = false;
        Driftsmodus().DekkInstalled = false;
        Formater().RegnrLengde = 7;
    }

    // ------------------------------------------------------------ small rules

    void rules_data()
    {
        // Four functions share this table; the rule column picks the one that gets the input, and
        // results are compared as text.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1596 ccm") << "liter" << "1596" << "1,6";
        QTest::newRow("1998 ccm") << "liter" << "1998" << "2,0";
        // 1950 is 19.5 tenths of a litre and goes to the even 20; 1850 is 18.5 and goes to the
        // even 18. Rounding halves up would give 1,9 for the latter.
        QTest::newRow("1950 ccm, half to even") << "liter" << "1950" << "2,0";
        QTest::newRow("1850 ccm, half to even") << "liter" << "1850" << "1,8";
        QTest::newRow("no number") << "liter" << "x" << "0,0";
        QTest::newRow("effect 100.5") << "effekt" << "100.5" << "100";
        QTest::newRow("effect 81.5") << "effekt" << "81.5" << "82";
        QTest::newRow("effect 74.4") << "effekt" << "74.4" << "74";
        QTest::newRow("three characters") << "n" << "V70" << "3";
        // The length counts the characters of the model name that the matching goes by, and stops
        // at the first blank: FOCUS gives 5.
        QTest::newRow("up to the blank") << "n" << "FOCUS KOMBI" << "5";
        // A name of one character counts if it does not sort before "0". The dash does, so a model
        // given as "-" yields length 0 and no name condition.
        QTest::newRow("one character before 0") << "n" << "-" << "0";
        QTest::newRow("one character after 0") << "n" << "A" << "1";
        QTest::newRow("list line") << "liste" << "AB12345 - VOLVO V70" << "AB12345";
        QTest::newRow("list line without dash") << "liste" << "AB12345" << "AB12345";
    }
    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // A rule name that is not one of the first three lands in RegnrFraListe, so a new rule
        // needs its own branch.
        QString got;
        if (rule == QLatin1String("liter"))
            got = VelgBil::LiterFraSlagvolum(input);
        else if (rule == QLatin1String("effekt"))
            got = QString::number(VelgBil::AvrundTilPar(input.toDouble()));
        else if (rule == QLatin1String("n"))
            got = QString::number(VelgBil::Modellnavnlengde(input));
        else
            got = VelgBil::RegnrFraListe(input);
        QCOMPARE(got, expected);
    }

    void yearIndex()
    {
        const int iaar = QDate::currentDate().year();
        // The index is this year minus the vehicle's year plus one: 1 for this year, 3 for two
        // years back. 0 means no year.
        QCOMPARE(VelgBil::Aarsindeks(iaar, QString(), iaar), 1);
        // With the year 0, the year is taken from the first four digits of the registration date.
        QCOMPARE(VelgBil::Aarsindeks(0, QString::number(iaar * 10000 + 101), iaar), 1);
        QCOMPARE(VelgBil::Aarsindeks(iaar - 2, QString(), iaar), 3);
        QCOMPARE(VelgBil::Aarsindeks(0, T("abc"), iaar), 0);
        // A year too far back to have a place in the list gives 0, the same as an unreadable date.
        QCOMPARE(VelgBil::Aarsindeks(iaar - 80, QString(), iaar), 0);
    }

    // ------------------------------------------------------------ the lookup

    void shortNumberRunsNoQuery()
    {
        Fixture f;
        TfrmVelgRomnes &w = f.vindu();
        // A complete lookup comes first, so that there is something for the short number to clear.
        f.sok(T("AB12345"));
        QVERIFY(w.qryMotorvogn->isActive());
        QVERIFY(!w.lNestePKK()->text().isEmpty());
        // Six characters are below the length set in init: the labels are reset, and the query is
        // left as it was.
        f.sok(T("AB1234"));
        QCOMPARE(w.sbMotorvognTillegg()->text(), T("...."));
        QCOMPARE(w.lNestePKK()->text(), QString());
        // The vehicle of the last complete lookup stays; no new statement ran.
        QCOMPARE(w.qryMotorvogn->param(T("RegNr1")).toString(), T("AB12345"));
    }

    void ownersNewestOrderFirstTyreHotelLast()
    {
        Fixture f;
        TfrmVelgRomnes &w = f.vindu();
        f.sok(T("AB12345"));
        // Customer 501 has the order of 2026 and 500 the one of 2025, so 501 is shown.
        QCOMPARE(w.edKunde()->text(), T("Kari Hansen ,5003 Bergen"));
        // The two tags carry ids: cbRegnrTag the customer, edKundeTag the one to be invoiced. For
        // 501 that is 700, from ku_fakt_eier_id.
        QCOMPARE(w.cbRegnrTag, 501);
        QCOMPARE(w.edKundeTag, 700); // the invoice owner
        QStringList eiere;
        // This walks the window's own query and leaves it at the end, so nothing after it may
        // count on the current owner row.
        for (w.qryKunde->first(); !w.qryKunde->eof(); w.qryKunde->next())
            eiere << w.qryKunde->fieldByName(T("KU_ID")).asString() + QLatin1Char('/') +
                         w.qryKunde->fieldByName(T("or_ordrenummer")).asString();
        // Customer 502 comes from the tyre-hotel agreement and has no order; the number -1 marks
        // that and the row stands last, although its agreement is newer than order 1.
        QCOMPARE(eiere, (QStringList{T("501/2"), T("500/1"), T("502/-1")}));
        // The vehicle data.
        QCOMPARE(w.Bildata(T("BM_NAVN"))->text(), T("VOLVO"));
        // The register keeps the date as the number 20050312; the box shows it as day, month and
        // year.
        QCOMPARE(w.Bildata(T("Reg1Gang"))->text(), T("12.03.2005"));
        QCOMPARE(w.Bildata(T("Mv_Understellsnr"))->text(), T("YV1SW58D"));
        QCOMPARE(w.Bildata(T("SlagVolum"))->text(), T("1998"));
        QCOMPARE(w.cbAar()->currentText(), T("2005"));
    }

    void excludedNumberShowsNoOwner()
    {
        Fixture f;
        TfrmVelgRomnes &w = f.vindu();
        // An owner is shown first, so the empty box below means that the second lookup cleared it.
        f.sok(T("AB12345"));
        f.sok(T("EX12345"));
        QCOMPARE(w.edKunde()->text(), QString());
        // -1 means that a lookup ended without an owner. Order 3 would have given customer 500,
        // had the number not been excluded.
        QCOMPARE(w.cbRegnrTag, -1);
        QCOMPARE(w.edKundeTag, -1);
        // The exclusion concerns the owner; the vehicle itself is still found.
        QVERIFY(!w.qryMotorvogn->isEmpty());
    }

    void manualVehicleOpensItsDialogAndIsFound()
    {
        Fixture f;
        TfrmVelgRomnes &w = f.vindu();
        // This number is in motorvogn_manuell and not in the register. The dialog opens and is
        // rejected, yet the kept vehicle is still loaded.
        f.sok(T("MM12345"));
        QCOMPARE(f.manuell, 1);
        QCOMPARE(w.qryMotorvogn->recordCount(), 1);
        QCOMPARE(w.Bildata(T("Tg_Modellnavn"))->text(), T("Corolla 1.6"));
        QCOMPARE(w.Bildata(T("Mv_RegAar"))->text(), T("2015"));
        QCOMPARE(w.Bildata(T("Mv_Understellsnr"))->text(), T("MAN1"));
        // Its catalogue model is the one kept with it.
        QCOMPARE(w.cbBilmodell()->currentText(), T("Corolla 1.6"));
        // No question is asked, as the vehicle is already known.
        QVERIFY(f.prompt.texts().isEmpty());
        // The shorter number forces a fresh lookup, and the dialog opens once more.
        f.sok(T("MM1234"));
        f.sok(T("MM12345"));
        QCOMPARE(f.manuell, 2);
    }

    void firstRegisteredThisYear()
    {
        Fixture f;
        TfrmVelgRomnes &w = f.vindu();
        // This vehicle has the registered year 0, so the year has to come from its date of first
        // registration.
        f.sok(T("CD12345"));
        QCOMPARE(w.cbAar()->currentIndex(), 1);
        QCOMPARE(w.cbAar()->currentText(), QString::number(QDate::currentDate().year()));
    }

    void numberWithApostrophe()
    {
        Fixture f;
        TfrmVelgRomnes &w = f.vindu();
        f.prompt.answer(platform::Button::No);
        // Seven characters with the quote, so the lookup runs. Pasted into the SQL text, the quote
        // would end the string early; an active, empty query shows that the statement ran and
        // found nothing.
        f.sok(T("AB'1234"));
        QVERIFY(w.qryMotorvogn->isActive());
        QVERIFY(w.qryMotorvogn->isEmpty());
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Ingen bil ble funnet på reg nr. AB'1234, vil du legge inn en "
                               "registrering på denne bilen manuelt?")});
        // The answer No to the question keeps the manual dialog closed.
        QCOMPARE(f.manuell, 0);
        QCOMPARE(w.cbRegnrTag, -1);
    }

    // The Swedish register says found and stores nothing: one more round, then the
    // manual dialog, instead of asking for ever.
    void registerFoundButNothingStored()
    {
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().DekkInstalled = true;
        Fixture f(T("update innstill set in_landkode = 'SE', in_bruker_bilvision = 'u';"));
        f.dm->LesInnstill();
        // Declared after the fixture, so it is destroyed first, while the database is still open.
        TfrmVelgGeneric w;
        int spurt = 0;
        // Stands in for the call to the register: it reports a hit for this number and this kind
        // of request, but writes no row, so a search of the database still finds nothing. The
        // counter shows that the register is asked once.
        w.FinnRegnrBilvision = [&](const QString &regnr, const QString &type) {
            ++spurt;
            return regnr == QLatin1String("SE12345") && type == QLatin1String("Teknikfraga");
        };
        w.show();
        f.prompt.answer(platform::Button::No);
        w.cbRegnr()->setEditText(T("SE12345"));
        QCOMPARE(spurt, 1);
        QCOMPARE(f.manuell, 1);
        QVERIFY(w.qryMotorvogn->isEmpty());
    }

    // ------------------------------------------------------------ linking

    void linkMakesADeletedOrder()
    {
        Fixture f;
        TfrmVelgRomnes &w = f.vindu();
        // This number is excluded, so the lookup leaves it without an owner and it is free to be
        // linked.
        f.sok(T("EX12345"));
        // The customer picked by hand.
        w.cbRegnrTag = 502;
        w.edKundeTag = 502;
        // Tags set from code change no button; this call works out again which of the two link
        // buttons applies.
        w.SettKoblingsknapper();
        // isHidden tells whether the button itself was hidden, even if a parent or page is not on
        // the screen.
        QVERIFY(!w.btnKobleKundeRegnr()->isHidden());
        QVERIFY(w.btnKobleFraKundeRegnr()->isHidden());
        w.btnKobleKundeRegnr()->click();
        // The link is kept as an order of status 6, with the chosen customer as both customer and
        // vehicle owner. It has a date but no order number. The values 2, 3, 100, 25 and 1 are the
        // same as in the seeded orders.
        QSqlQuery q = f.db.connection().exec(
            T("select or_ku_id, or_bileier_id, or_bilregnr, or_status, or_lb_id, or_bt_id, "
              "or_fra_av_ku_id, or_mvasats, or_mvaberegnes, or_arbeid, or_ordrenummer is null, "
              "or_dato is not null from ordre where or_status = 6"));
        QVERIFY(q.next());
        QStringList rad;
        for (int i = 0; i < 12; ++i)
            rad << q.value(i).toString();
        QCOMPARE(rad, (QStringList{T("502"), T("502"), T("EX12345"), T("6"), T("2"), T("3"),
                                   T("100"), T("25"), T("1"), T("0"), T("true"), T("true")}));
        // One click makes one order.
        QVERIFY(!q.next());
        // Linking also lifts the exclusion; otherwise the next lookup would show no owner in spite
        // of the new order.
        QCOMPARE(f.scalar(T("select count(*) from ekskluderpkkregnr")).toInt(), 0);
        QVERIFY(w.btnKobleKundeRegnr()->isHidden());
        QVERIFY(!w.btnKobleFraKundeRegnr()->isHidden());
    }

    void linkWithoutOrdersDoesNothing()
    {
        Fixture f(T("delete from ordre;"));
        TfrmVelgRomnes &w = f.vindu();
        f.sok(T("AB12345"));
        w.cbRegnrTag = 500;
        w.edKundeTag = 500;
        // The handler is called directly, whatever state the button is in. With no order in the
        // table it writes nothing and asks nothing.
        w.btnKobleKundeRegnrClick();
        QCOMPARE(f.scalar(T("select count(*) from ordre")).toInt(), 0);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void refusedLinkShowsItsMessage()
    {
        // The trigger refuses rows of status 6, the kind that linking inserts, and so brings about
        // a database error at that very step.
        Fixture f(T("create function nei_link() returns trigger language plpgsql as $$ "
                    "begin raise exception 'nei'; end $$; "
                    "create trigger nei_link before insert on ordre for each row "
                    "when (new.or_status = 6) execute function nei_link();"));
        TfrmVelgRomnes &w = f.vindu();
        f.sok(T("EX12345"));
        w.cbRegnrTag = 502;
        w.edKundeTag = 502;
        w.SettKoblingsknapper();
        w.btnKobleKundeRegnrClick();
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Linking mellom kunde og regnr feilet! Du kan linke de manuelt ved "
                               "å opprette en tom ordre som du bare sletter etterpå.")});
        // After the error the button is still offered and the exclusion row is still there, so a
        // failed link leaves nothing half done.
        QVERIFY(!w.btnKobleKundeRegnr()->isHidden());
        QCOMPARE(f.scalar(T("select count(*) from ekskluderpkkregnr")).toInt(), 1);
    }

    void excludeAddsOneRow()
    {
        Fixture f;
        TfrmVelgRomnes &w = f.vindu();
        f.sok(T("AB12345"));
        w.btnKobleFraKundeRegnrClick();
        // The second call finds the number already excluded and must not add another row.
        w.btnKobleFraKundeRegnrClick();
        QCOMPARE(f.scalar(T("select count(*) from ekskluderpkkregnr where epr_regnr = 'AB12345'"))
                     .toInt(),
                 1);
        QCOMPARE(w.cbRegnrTag, -1);
        QCOMPARE(w.edKunde()->text(), QString());
    }

    // ------------------------------------------------------------ model matching

    void modelMatching_data()
    {
        // The rows follow the matching from its surest source to its weakest: the gateway's id,
        // the model stored with the type approval, name with effect and fuel, engine text, engine
        // volume, and last the make's whole list. In every row the box is filled when one model is
        // left and stays empty when there are two.
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<QString>("extraSql");
        QTest::addColumn<QString>("gateway"); // the gateway's answer; empty: no gateway
        QTest::addColumn<QString>("model");   // the box's text; empty: the user chooses
        QTest::addColumn<int>("rows");
        QTest::newRow("gateway id") << "AB12345" << "" << "101" << "V70 2.4" << 1;
        // An answer that is no number is passed over, and the matching goes on as if there were no
        // gateway: the same two rows as in the case by name, effect and diesel.
        QTest::newRow("gateway answers no number") << "AB12345" << "" << "ukjent" << "" << 2;
        QTest::newRow("stored with the type approval")
            << "AB12345" << "insert into typegod_tillegg values ('TG1', 102);" << ""
            << "V70 Van 2.0" << 1;
        // "V70": n = 3, effect 100, diesel: the two rows of the make's code that fit.
        QTest::newRow("name, effect and diesel")
            << "AB12345" << "" << "" << "" << 2;
        // COROLLA is compared without regard to case and fits one Toyota model. The register's
        // 8100 corresponds to the catalogue's effect 81.
        QTest::newRow("name condition alone")
            << "CD12345" << "" << "" << "Corolla 1.6" << 1;
        // "-" before "0": no name condition, no effect: every Toyota model.
        QTest::newRow("no name condition") << "EF12345" << "" << "" << "" << 2;
        // "FOCUS" is in neither the model names nor the engine texts: the make's models
        // of the volume, "1,6".
        QTest::newRow("engine volume")
            << "GH12345"
            << "update bilmodell set bd_navn = 'F 1.6', bd_effekt = null where bd_id = 300;"
               "update bilmodell set bd_navn = 'M 2.0', bd_effekt = null where bd_id = 301;"
            << "" << "F 1.6" << 1;
        // The model name has no FOCUS in it but the engine text has, and the effect 74 is left as
        // it was.
        QTest::newRow("engine text with the name")
            << "GH12345"
            << "update bilmodell set bd_navn = 'F 1.6', bd_motorytelse = 'Focus 1,6' "
               "where bd_id = 300;"
            << "" << "F 1.6" << 1;
        // Name, effect and engine text are all made useless, so both Ford models are offered.
        QTest::newRow("all models of the make")
            << "GH12345"
            << "update bilmodell set bd_navn = 'X', bd_effekt = null, bd_motorytelse = null "
               "where bd_bm_id = 4;"
            << "" << "" << 2;
    }
    void modelMatching()
    {
        QFETCH(QString, regnr);
        QFETCH(QString, extraSql);
        QFETCH(QString, gateway);
        QFETCH(QString, model);
        QFETCH(int, rows);
        HttpsFake fake;
        // The answer is laid ready before the window exists, as the lookup asks for it as soon as
        // the number is typed.
        fake.answer("GET", T("/gettecdocnr.asp"),
                    FakeResponse::text(200, gateway.toUtf8(), "text/plain"));
        Fixture f(extraSql);
        // The seeded rows leave the address null, which means no gateway; it is filled in before
        // the window is made.
        if (!gateway.isEmpty())
            f.exec(T("update innstill set in_tecdoc_url = :u"), {{T("u"), fake.url(T("/"))}});
        TfrmVelgRomnes &w = f.vindu();
        f.sok(regnr);
        QCOMPARE(w.qryBilmodell->recordCount(), rows);
        QCOMPARE(w.cbBilmodell()->currentText(), model);
        if (!gateway.isEmpty()) {
            // One lookup makes one request, and it carries the number as typed.
            QCOMPARE(fake.requests.size(), 1);
            QCOMPARE(fake.requests[0].query.queryItemValue(T("regnr")), regnr);
        }
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void choiceIsStoredAndFoundNextTime()
    {
        Fixture f;
        TfrmVelgRomnes &w = f.vindu();
        f.sok(T("AB12345"));
        // Two models fit, so none is chosen, and InsertNewCar tells that the coming choice has no
        // stored row yet.
        QCOMPARE(w.cbBilmodell()->currentIndex(), -1);
        QVERIFY(w.InsertNewCar);
        const int i = w.cbBilmodell()->findText(T("V70 Van 2.0"));
        QVERIFY(i >= 0);
        w.cbBilmodell()->setCurrentIndex(i);
        // setCurrentIndex does not send activated, which Qt keeps for a choice by the user, so the
        // test sends it itself.
        Q_EMIT w.cbBilmodell()->activated(i);
        QCOMPARE(f.scalar(T("select rb_bilmodell from regnr_bilmodell where rb_regnr = 'AB12345'"))
                     .toInt(),
                 102);
        // Shortening the number and typing it again makes the window read the stored choice back.
        f.sok(T("AB1234"));
        f.sok(T("AB12345"));
        QCOMPARE(w.cbBilmodell()->currentText(), T("V70 Van 2.0"));
        // A row exists now, so the next choice has to update it; the count below stays at 1.
        QVERIFY(!w.InsertNewCar);
        // Another choice replaces the stored one.
        const int j = w.cbBilmodell()->findText(T("V70 2.0 D"));
        w.cbBilmodell()->setCurrentIndex(j);
        Q_EMIT w.cbBilmodell()->activated(j);
        QCOMPARE(f.scalar(T("select rb_bilmodell from regnr_bilmodell where rb_regnr = 'AB12345'"))
                     .toInt(),
                 100);
        QCOMPARE(f.scalar(T("select count(*) from regnr_bilmodell")).toInt(), 1);
    }

    void anotherModelWithoutStoredDeletesNothing()
    {
        // Both stored rows belong to other vehicles than GH12345: one to the type approval of
        // CD12345, one to the number AB12345. Neither may go when GH12345 asks for another model.
        Fixture f(T("insert into typegod_tillegg values ('TG2', 200);"
                    "insert into regnr_bilmodell values ('AB12345', 100);"));
        TfrmVelgRomnes &w = f.vindu();
        f.sok(T("GH12345"));
        w.sbVelgAnnenClick();
        QCOMPARE(f.scalar(T("select count(*) from typegod_tillegg")).toInt(), 1);
        QCOMPARE(f.scalar(T("select count(*) from regnr_bilmodell")).toInt(), 1);
        QCOMPARE(w.qryMotorvogn->param(T("RegNr1")).toString(), T("GH12345"));
        // With one stored: its rows go, and the matching starts afresh.
        f.sok(T("CD12345"));
        w.sbVelgAnnenClick();
        QCOMPARE(f.scalar(T("select count(*) from typegod_tillegg")).toInt(), 0);
        // The row of AB12345 survives this as well; deletion is limited to the current vehicle.
        QCOMPARE(f.scalar(T("select count(*) from regnr_bilmodell")).toInt(), 1);
        QCOMPARE(w.cbBilmodell()->currentText(), T("Corolla 1.6"));
    }

    void gatewayErrorLeavesModelUnmatched()
    {
        HttpsFake fake;
        // The connection is cut with no answer, which is a failed request and not an answer
        // without a number.
        fake.answer("GET", T("/gettecdocnr.asp"), FakeResponse::dropConnection());
        Fixture f;
        f.exec(T("update innstill set in_tecdoc_url = :u"), {{T("u"), fake.url(T("/"))}});
        TfrmVelgRomnes &w = f.vindu();
        f.sok(T("AB12345"));
        QCOMPARE(f.prompt.texts().size(), 1);
        // The end of the message is compared; what stands before the line break is left open.
        QVERIFY(f.prompt.texts()[0].endsWith(
            T("\nFeil ved tilkobling til webtjeneste! Sjekk din internettforbindelse.")));
        QCOMPARE(w.cbBilmodell()->currentIndex(), -1);
    }

    void tyreHotelLabel()
    {
        // Two reservations of status 1, with B2 entered before A1, and a third of status 3 on A1.
        Fixture f(T("insert into dekkhotellokasjon (dhl_id) values ('A1'), ('B2');"
                    "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, "
                    "dhr_status, dhr_dhl_id, dhr_av_ku_id) values (1, 1, '2026-01-01', 1, 'B2', "
                    "100), (2, 1, '2026-01-01', 1, 'A1', 100), (3, 1, '2025-01-01', 3, 'A1', 100);"));
        TfrmVelgRomnes &w = f.vindu();
        f.sok(T("AB12345"));
        // The places come in sorted order, not in that of the reservations, and A1 is named once.
        QCOMPARE(w.lDekkhotell()->text(), T("Dekkhotell: A1, B2"));
        f.sok(T("AB1234"));
        QCOMPARE(w.lDekkhotell()->text(), QString());
    }

    // ------------------------------------------------------------ pages

    void autoLoginAddresses()
    {
        Fixture f;
        // The names and passwords hold &, + and a blank on purpose: unencoded, & would end the
        // value and + could be read as a blank. Passwords are encrypted together with their column
        // name, so the same name has to be used when they are stored.
        f.exec(T("update innstill set in_romnes_bruker = 'ro&1', in_romnes_passord = :p, "
                 "in_nbk_bruker = 'nbk', in_nbk_passord = :n, in_nbk_katalog = '4'"),
               {{T("p"), Credentials::Encrypt(T("IN_ROMNES_PASSORD"), T("p+w"))},
                {T("n"), Credentials::Encrypt(T("IN_NBK_PASSORD"), T("x y"))}});
        // The data module keeps the settings it has read, so it must read them again after an
        // update, or the addresses would be built from the old ones.
        f.dm->LesInnstill();
        platform::Registry().writeString(T("Adresser"), T("Bildelkatalog"),
                                         T("https://katalog.example.test/"));
        // FullyEncoded shows the address as it is sent; the default form of toString would decode
        // some of the signs under test. The blanks around the number are trimmed.
        QCOMPARE(VelgBil::RomnesKatalogAdresse(T(" AB12345 ")).toString(QUrl::FullyEncoded),
                 T("https://katalog.example.test/loginh.aspx?SID=837514&user=ro%261&pw=p%2Bw&"
                   "ref=AB12345"));
        QCOMPARE(VelgBil::NBKKatalogAdresse(T("AB12345")).toString(QUrl::FullyEncoded),
                 T("https://katalog.example.test/loginh.aspx?sid=731905&user=nbk&pw=x%20y&"
                   "ref=AB12345"));
        f.exec(T("update innstill set in_nbk_katalog = '71'"));
        f.dm->LesInnstill();
        // The catalogue number of the settings decides which sid goes into the address.
        QVERIFY(VelgBil::NBKKatalogAdresse(T("AB12345")).toString().contains(T("sid=708952")));
        // The AutoShop login page, and its start page for an incomplete number.
        f.exec(T("update innstill set in_autoshop_bruker = 'nds', in_autoshop_passord = :p"),
               {{T("p"), Credentials::Encrypt(T("IN_AUTOSHOP_PASSORD"), T("a+b"))}});
        f.dm->LesInnstill();
        platform::Registry().writeString(T("Adresser"), T("AutoShop"),
                                         T("https://autoshop.example.test/"));
        QCOMPARE(VelgBil::AutoShopAdresse(T("AB12345")).toString(QUrl::FullyEncoded),
                 T("https://autoshop.example.test/CGI-BIN/LANSAWEB?PROCFUN+BUW005+BILWS01+HEL+"
                   "NOR+FUNCPARMS+WWWWWPARM(A2550):0000000HEL00000000000000000000+WWWWWREKN(A0160):"
                   "AB12345+WWWWLICNR(A0100):AB12345+WWWWWUSER(A0100):nds+WPASSWORD(L0100):a%2Bb"));
        // Five characters are no complete number, so the address holds neither number nor login.
        QCOMPARE(VelgBil::AutoShopAdresse(T("AB123")).toString(),
                 T("https://autoshop.example.test/"));
        platform::Registry().writeString(T("Adresser"), T("AutoShop"),
                                         T("http://autoshop.example.test/"));
        // The login travels in the address and would be readable on the way over http, so an
        // address that is not https gives an invalid URL.
        QVERIFY(!VelgBil::AutoShopAdresse(T("AB12345")).isValid());
        platform::Registry().deleteValue(T("Adresser"), T("AutoShop"));

        // Page 0 opens it in the clerk's browser; an http site gets nothing.
        testsupport::RecordingLauncher launcher;
        // Set before the window is made, as it bears on which tabs are shown.
        f.dm->bNewSearchEngineRomnes = true;
        TfrmVelgRomnes &w = f.vindu();
        QVERIFY(w.pgcTecdoc()->isTabVisible(TfrmVelgRomnes::tsRomnes));
        w.pgcTecdoc()->setCurrentIndex(TfrmVelgRomnes::tsRomnes);
        // With the page in front, a complete lookup opens the address; the launcher notes it in
        // place of a browser.
        f.sok(T("AB12345"));
        QCOMPARE(launcher.urls.size(), 1);
        QCOMPARE(launcher.urls[0].host(), T("katalog.example.test"));
        platform::Registry().writeString(T("Adresser"), T("Bildelkatalog"),
                                         T("http://katalog.example.test/"));
        QVERIFY(!VelgBil::RomnesKatalogAdresse(T("AB12345")).isValid());
        // The lookup runs again on the http address, and the count stays at 1: an invalid URL is
        // not handed on.
        f.sok(T("AB1234"));
        f.sok(T("AB12345"));
        QCOMPARE(launcher.urls.size(), 1);
        // With the automatic browser off, only the logo opens it.
        platform::Registry().writeString(T("Adresser"), T("Bildelkatalog"),
                                         T("https://katalog.example.test/"));
        w.cbSlaaAvAutoNettleser()->setChecked(true);
        f.sok(T("AB1234"));
        f.sok(T("AB12345"));
        QCOMPARE(launcher.urls.size(), 1);
        // A click on the logo opens the page regardless of the check box, so the count goes to 2.
        w.LogoClick(TfrmVelgRomnes::tsRomnes);
        QCOMPARE(launcher.urls.size(), 2);
        // The registry outlives this test, so its addresses are removed again.
        platform::Registry().deleteValue(T("Adresser"), T("Bildelkatalog"));
    }

    void tovrikKeepsTheNbkPage()
    {
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().TovrikInstalled = true;
        Fixture f;
        // Logins are stored for two services, so the absence of the other pages is due to the mode
        // and not to a missing login.
        f.exec(T("update innstill set in_nbk_bruker = 'nbk', in_nbk_passord = :n, "
                 "in_nbk_katalog = '4', in_meca_user = 'm', in_meca_password = :n"),
               {{T("n"), Credentials::Encrypt(T("IN_NBK_PASSORD"), T("x"))}});
        f.dm->LesInnstill();
        f.dm->bNewSearchEngineRomnes = true;
        TfrmVelgRomnes &w = f.vindu();
        w.FormActivate();
        w.NewSearch();
        // Collects the visible tabs instead of checking one, so a page that turns up by mistake
        // shows in the list.
        QList<int> synlige;
        for (int i = 0; i < w.pgcTecdoc()->count(); ++i)
            if (w.pgcTecdoc()->isTabVisible(i))
                synlige << i;
        QCOMPARE(synlige, QList<int>{TfrmVelgRomnes::tsNBK});
        QCOMPARE(w.pgcTecdoc()->currentIndex(), int(TfrmVelgRomnes::tsNBK));
        QVERIFY(w.pgcBilInfo()->isHidden());
        QVERIFY(w.findChild<QWidget *>(T("pnlBunn"))->isHidden());
        // The click is armed here and waits until a page has loaded.
        QVERIFY(w.DoEksosClick);

        // The exhaust group is clicked once the page has loaded, and only once.
        QTemporaryDir dir;
        // Three links: one of another group, " Eksos " with blanks around it, and EKSOS in
        // capitals. The second adds one to the number at the top, the third writes "feil" there. A
        // text that starts with 1 and has no "feil" thus means one click on the right link.
        const QString fil = dir.filePath(T("nbk.html"));
        QFile side(fil);
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.write("<html><body><p id='n'>0</p><a href='#a'>Motor</a>"
                   "<a href='#e' onclick=\"var n=document.getElementById('n');"
                   "n.innerText=String(Number(n.innerText)+1);return false;\"> Eksos </a>"
                   "<a href='#f' onclick=\"document.getElementById('n').innerText='feil';\">EKSOS"
                   "</a></body></html>");
        // Closing writes out what is still buffered, so the page is complete when it is loaded.
        side.close();
        w.wbNBK()->load(QUrl::fromLocalFile(fil));
        // The flag drops when the click is sent; the long limit leaves time for the web engine to
        // start.
        QTRY_VERIFY_WITH_TIMEOUT(!w.DoEksosClick, 60000);
        // The answers may come after the test has moved on: they write to a shared text.
        auto tekst = std::make_shared<QString>();
        // pageText answers later, so a call asks for the text and judges the answer of an earlier
        // one. It has to be polled; the first call cannot succeed.
        const auto les = [&w, tekst] {
            w.wbNBK()->pageText([tekst](const QString &t) { *tekst = t; });
            return tekst->startsWith(QLatin1Char('1'));
        };
        QTRY_VERIFY_WITH_TIMEOUT(les(), 30000);
        QVERIFY2(!tekst->contains(T("feil")), qPrintable(*tekst));
        // Asked again, nothing more is clicked.
        w.KlikkEksosLenke();
        // Gives a second click time to take effect, if there were one.
        QTest::qWait(300);
        // Clearing the text makes sure that an answer from before the second request cannot
        // satisfy the check; a further click would make the page start with 2.
        tekst->clear();
        QTRY_VERIFY_WITH_TIMEOUT(les(), 10000);
        // Lets answers still on their way arrive while the window exists.
        QTest::qWait(200);
    }

    void cleanWindowStartsANewOrder()
    {
        Fixture f;
        // The order module has to be open, as CleanWindow begins a new order in it.
        f.openOrdre();
        TfrmVelgRomnes &w = f.vindu();
        f.sok(T("AB12345"));
        QCOMPARE(w.cbRegnrTag, 501);
        w.CleanWindow();
        QCOMPARE(w.cbRegnr()->currentText(), QString());
        QCOMPARE(w.edKunde()->text(), QString());
        // After cleaning the tags are 0, nothing looked up yet, unlike the -1 of a lookup that
        // found no owner.
        QCOMPARE(w.cbRegnrTag, 0);
        QCOMPARE(w.edKundeTag, 0);
        // Index 0 is the entry for no year, as in yearIndex.
        QCOMPARE(w.cbAar()->currentIndex(), 0);
        QVERIFY(f.om->tblOrdre->state() == platform::DatasetState::Insert);
    }
};

// This main makes a full GUI application, which the window and its web pages need.
QTEST_MAIN(tst_VelgBil)
#include "tst_velgbil.moc"
