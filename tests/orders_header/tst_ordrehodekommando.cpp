#include "ordretestcontext.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreHodeKommando.h"
#include "orders/frmHistorikk.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QSqlQuery>
#include <QTest>
#include <ctime>
#include <memory>

using namespace platform;

namespace {

// Reads the literal as UTF-8, so Norwegian letters in SQL and expected texts survive. It is also
// the way in for the long literals held as plain char pointers, such as the base rows.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Customers 500 (owner) and 501 (owner), 502 marked as not an owner (a leasing firm),
// 900 the cash customer; two vehicles in the register, one with an apostrophe.
const char *rows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14)
  on conflict do nothing;
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_ikke_bileier) values (500, 'Ola Nordmann', 0),
  (501, 'Kari O''Brien', 0), (502, 'Leasing AS', 1), (900, 'Kontantkunde', 0);
insert into bilmerke (bm_navn, bm_typegodmerkeid) values ('Volvo', 10), ('Toyota', 20);
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn)
  values ('TG1', 10, 'V70'), ('TG2', 20, 'Corolla');
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_tg_id) values
  ('AB12345', 'YV1SW58D00W123456', 'TG1'), ('CD''6789', 'JTD', 'TG2'),
  ('EF11111', 'XYZ98765', 'TG2');
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sluttet) values (7, 'Kari', 0), (8, 'Per', 1);
insert into dekkhotellokasjon (dhl_id) values ('R1'), ('R2'), ('R3') on conflict do nothing;
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_sjekk_kreditt = 0, in_landkode = 'NO';
alter table dekkhotellreservasjon alter column dhr_av_ku_id set default 100;
)";

// Chooses between the two kinds of installation. One flag drives both answers, so they are always
// opposites: a test can't end up with both installed or neither.
class Context : public testsupport::OrdreTestContext
{
public:
    // Read on each call, so a test may change it after the Fixture has been built, as bilvision
    // does.
    bool dekk = false;
    bool StandardInstalled() const override { return !dekk; }
    bool DekkInstalled() const override { return dekk; }
};

// Records what the commands asked of the registers, dialogs and windows.
class Tjenester : public TOrdreHodeTjenester
{
public:
    // The full number length reported to the commands. AB12345 and CD'6789 both have seven
    // characters, the apostrophe counted, so they are full length; AB1234 is one short.
    int lengde = 7;
    // One text per call, in call order. Comparing the whole list therefore also checks the order
    // of the calls and that nothing extra was asked.
    QStringList kall;
    // Whether a vehicle card exists for the number. False makes VisVognkort refuse, which is how a
    // test reaches the details dialog even when the card table is there.
    bool vognkort = false;
    // Must be set for nyMerknad to be used. An empty nyMerknad is a valid case, a note the user
    // has cleared, so the text alone can't tell whether to write it.
    bool endreMerknad = false;
    QString nyMerknad;
    // Makes the details dialog throw after it has handed back the note, so a test can see that the
    // changed note is still dealt with.
    bool dialogFeiler = false;
    // Not owned. Null stands for no history window being available; a test that sets it keeps the
    // window itself.
    TfrmHistorikk *historikk = nullptr;
    int RegnrLengde() const override { return lengde; }
    void LastNedOgOpprettMV(const QString &r, bool tving) override
    {
        // A forced fetch is logged with a suffix, which keeps apart the lookup while typing ("MV
        // AB12345") and the one from the info button ("MV AB12345 tving").
        kall << QStringLiteral("MV ") + r + (tving ? QStringLiteral(" tving") : QString());
    }
    void FinnRegnrBilvision(const QString &r, const QString &dok) override
    {
        kall << QStringLiteral("Bilvision ") + r + QLatin1Char(' ') + dok;
    }
    // Always answers with the same date and sets the red flag. A red PKK in the returned state
    // thus shows that this lookup was made and its flag passed on.
    QString FinnPkk(const QString &r, bool &rod) override
    {
        kall << QStringLiteral("PKK ") + r;
        rod = true;
        return QStringLiteral("31.03.2027");
    }
    void OpneVegvesenData(const QString &r) override { kall << QStringLiteral("Vegvesen ") + r; }
    bool VisVognkort(const QString &r, QString &merknad) override
    {
        kall << QStringLiteral("Vognkort ") + r;
        // The refusal comes before the note is touched, so the command goes on to the details
        // dialog with the stored note unchanged.
        if (!vognkort)
            return false;
        if (endreMerknad)
            merknad = nyMerknad;
        return true;
    }
    void VisMotorvognDetaljer(const QString &r, QString &merknad) override
    {
        kall << QStringLiteral("Detaljer ") + r + QStringLiteral(" [") + merknad + QLatin1Char(']');
        if (endreMerknad)
            merknad = nyMerknad;
        // Thrown last on purpose: merknad has already been written when the exception leaves, as
        // if the user had edited the note before the failure.
        if (dialogFeiler)
            throw Error(QStringLiteral("Dialogen feilet"));
    }
    // A null date is logged as "-", so opening the book without a date gives "Avtalebok - 60" and
    // can't be mistaken for a dated call.
    void VisAvtalebok(const QDate &d, int orId) override
    {
        kall << QStringLiteral("Avtalebok ") +
                    (d.isNull() ? QStringLiteral("-") : d.toString(QStringLiteral("dd.MM.yyyy"))) +
                    QLatin1Char(' ') + QString::number(orId);
    }
    TfrmHistorikk *VisHistorikk() override { return historikk; }
    void VisStempling() override { kall << QStringLiteral("Stempling"); }
    // The customer the dialog hands back. An invalid QVariant, the default, plays the user
    // cancelling.
    QVariant valgtKunde;
    QVariant FinnKunde() override { return valgtKunde; }
    void VisDekkhotell(int aktiv, const QString &r, int eier) override
    {
        // An empty number leaves two spaces in a row, as in "Dekkhotell 0  501"; the expected
        // texts must have both.
        kall << QStringLiteral("Dekkhotell %1 %2 %3").arg(aktiv).arg(r).arg(eier);
    }
};

// The setup for one test. The data modules dm and om come from the base, while the context, the
// recorder, the prompt and the command object live here. Tests reach into the members directly to
// prepare and to check.
struct Fixture : testsupport::OrdreTestModuler
{
    Context ctx;
    Tjenester tj;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TOrdreHodeKommando> k;
    // The order is fixed: the base rows are loaded first, then the order module is opened with the
    // context, and the command object comes last because it is built on *om and on the database of
    // dm.
    Fixture()
    {
        openMain(T(rows));
        openOrdre(&ctx);
        k = std::make_unique<TOrdreHodeKommando>(*om, *dm->dbMain, &tj);
    }
    // Tears down in the reverse order. The command object goes before the module it was built on.
    // om must also go here and not be left to the base: the members of Fixture, ctx among them,
    // are destroyed before the base, and om was opened with a pointer to ctx.
    ~Fixture()
    {
        k.reset();
        om.reset();
        close();
    }
    // Runs a script that may hold several statements and takes no bound values, so an apostrophe
    // in a number has to be doubled in the text.
    void sql(const QString &s) { dm->dbMain->execScript(s); }
    QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
    // A field of the order that is current in the module. It shows values that are set but not yet
    // stored, so a check of what was stored must go through scalar instead.
    Field &h(const char *name) { return om->tblOrdre->fieldByName(QString::fromLatin1(name)); }
    // A stored order; ku null leaves it without a customer.
    void ordre(int id, const QVariant &ku, const QString &regnr, int status = 2)
    {
        // The order number is the id plus 1000, so order 60 has number 1060. The customer is also
        // stored as the vehicle owner, and VAT is on (or_mvaberegnes 1). A missing customer or
        // number is bound as a typed null. A null QString and an empty one are different here:
        // only the null one becomes an SQL null. Tests that depend on which order is the latest
        // insert them with rising ids, so that id and date agree.
        dm->dbMain->exec(
            QStringLiteral(
                "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, "
                "or_lb_id, "
                "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, "
                "or_internfaktura, or_arbeid, or_frakt, or_rabatt, or_oreavrunding, "
                "or_sum_mvafritt, or_sum_mvapliktig, or_betalt, or_autoarbeid, "
                "or_vare_alltid_med, or_bilregnr) values (:id, :id + 1000, :ku, :ku, 3, 2, 100, "
                "localtimestamp - interval '3 days', :st, 25, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                "0, :regnr)"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("ku"), ku.isValid() ? ku : QVariant(QMetaType::fromType<int>())},
             {QStringLiteral("st"), status},
             {QStringLiteral("regnr"),
              regnr.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(regnr)}});
    }
    // Makes the order current for the commands and for h(). It returns false when the order isn't
    // found, hence the QVERIFY around the calls.
    bool locate(int id) { return om->LocateOrder(QStringLiteral("OR_ID"), id); }
};

} // namespace

// Qt Test runs the private slots in turn. The tests share only env; each builds its own Fixture,
// so rows and logged calls are not meant to carry over from one to the next.
class tst_OrdreHodeKommando : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Run once, before the first test. The environment then lives until the test object is
    // destroyed, and so outlasts every Fixture.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // The lookups run only at the full length; the tyre-hotel state follows any length.
    void regnrLength_data()
    {
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<bool>("oppslag");
        QTest::addColumn<QString>("pkk");
        QTest::addColumn<bool>("dhAktiv");
        QTest::addColumn<bool>("dhRod");
        QTest::addColumn<QString>("lokasjon");
        // The PKK text ends with the last four characters of the chassis number: YV1SW58D00W123456
        // gives 3456. The locations are those of the open agreements: agreement 1 counts with its
        // latest reservation, R2 and not R1, agreement 2 gives R3, and the closed agreement 3 adds
        // nothing.
        QTest::newRow("full length, chassis suffix")
            << "AB12345" << true << "PKK: 31.03.2027 (3456)" << true << true << "R2, R3";
        // AB1234 has an agreement, but a closed one. The tyre hotel is therefore active, as for
        // any number that isn't empty, yet not red and without a location.
        QTest::newRow("one short") << "AB1234" << false << "" << true << false << "";
        QTest::newRow("short chassis number gives no suffix")
            << "EF11111" << true << "PKK: 31.03.2027 (8765)" << true << false << "";
        QTest::newRow("empty") << "" << false << "" << false << false << "";
    }
    void regnrLength()
    {
        QFETCH(QString, regnr);
        QFETCH(bool, oppslag);
        QFETCH(QString, pkk);
        QFETCH(bool, dhAktiv);
        QFETCH(bool, dhRod);
        QFETCH(QString, lokasjon);
        Fixture f;
        // Two open agreements (their latest reservations count), one closed.
        f.sql(QStringLiteral(
            "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
            "values (1, 500, 'AB12345', localtimestamp, 1), (2, 500, 'AB12345', localtimestamp, "
            "2), (3, 500, 'AB12345', localtimestamp, 3), (4, 500, 'AB1234', localtimestamp, 3);"
            "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id) "
            "values (10, 1, localtimestamp, 'R1'), (11, 1, localtimestamp, 'R2'), "
            "(12, 2, localtimestamp, 'R3'), (13, 3, localtimestamp, 'R1'), "
            "(14, 4, localtimestamp, 'R1');"));
        // The order has a customer, so no owner is offered and the check for no prompts at the end
        // holds.
        f.ordre(60, 500, QString());
        QVERIFY(f.locate(60));
        // The number goes in as an argument, while the order's own number is still null. The state
        // must come from the typed text and not from the stored field.
        const TRegnrTilstand t = f.k->dbedKundensRefChange(regnr);
        QCOMPARE(t.Oppslag, oppslag);
        QCOMPARE(t.NestePkk, pkk);
        // The recorder always reports red, so the flag has to match whether the lookup ran at all.
        QCOMPARE(t.PkkRod, oppslag);
        // No note is stored for these vehicles, and four dots are the text for that; "!!!" takes
        // their place when there is one.
        QCOMPARE(t.BilInfoTekst, QStringLiteral("...."));
        QCOMPARE(t.DekkhotellAktiv, dhAktiv);
        QCOMPARE(t.DekkhotellRod, dhRod);
        QCOMPARE(t.Lokasjon, lokasjon);
        // The vehicle is fetched into the register before PKK is asked. Below full length neither
        // call may be made.
        const QStringList ventet =
            oppslag ? QStringList{QStringLiteral("MV ") + regnr, QStringLiteral("PKK ") + regnr}
                    : QStringList{};
        QCOMPARE(f.tj.kall, ventet);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // The Swedish register is asked only in a Swedish tyre installation with a user, for a
    // vehicle not yet in the local register.
    void bilvision_data()
    {
        QTest::addColumn<bool>("dekk");
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("bruker");
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<bool>("spurt");
        // The case where all conditions are met. The rows below each change one value of it, so a
        // failing row points to the condition that broke.
        QTest::newRow("unknown vehicle") << true << "SE"
                                         << "anna"
                                         << "XY99999" << true;
        QTest::newRow("lower-case country") << true << "se"
                                            << "anna"
                                            << "XY99999" << true;
        QTest::newRow("vehicle known") << true << "SE"
                                       << "anna"
                                       << "AB12345" << false;
        QTest::newRow("Norwegian") << true << "NO"
                                   << "anna"
                                   << "XY99999" << false;
        QTest::newRow("no user") << true << "SE"
                                 << ""
                                 << "XY99999" << false;
        QTest::newRow("Standard installation") << false << "SE"
                                               << "anna"
                                               << "XY99999" << false;
    }
    void bilvision()
    {
        QFETCH(bool, dekk);
        QFETCH(QString, land);
        QFETCH(QString, bruker);
        QFETCH(QString, regnr);
        QFETCH(bool, spurt);
        Fixture f;
        f.ctx.dekk = dekk;
        // Written after the command object has been built, so the command must pick up the country
        // and the user later than its own construction.
        f.dm->dbMain->exec(
            QStringLiteral("update innstill set in_landkode = :l, in_bruker_bilvision = :b"),
            {{QStringLiteral("l"), land}, {QStringLiteral("b"), bruker}});
        f.ordre(60, 500, QString());
        QVERIFY(f.locate(60));
        f.k->dbedKundensRefChange(regnr);
        // Looks for this one entry and doesn't compare the whole list, because a number of full
        // length also logs the register and PKK lookups.
        QCOMPARE(f.tj.kall.contains(QStringLiteral("Bilvision ") + regnr +
                                    QStringLiteral(" Teknikfraga")),
                 spurt);
    }

    // The typed number is a bound value: an apostrophe finds literally.
    void apostropheFindsLiterally()
    {
        Fixture f;
        f.tj.lengde = 7;
        // The doubled apostrophe is SQL quoting; the stored number is CD'6789. The note and the
        // agreement are stored under it so that the same typed number has to find both.
        f.sql(T("insert into motorvogn_tillegg (mot_regnr, mot_info) values ('CD''6789', "
                "'Lakk skadet');"
                "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
                "values (1, 501, 'CD''6789', localtimestamp, 1);"
                "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id) "
                "values (10, 1, localtimestamp, 'R1');"));
        // Order 60 has no number and is the one typed into. Order 61 is what puts the vehicle on
        // the customer's list below.
        f.ordre(60, 501, QString());
        f.ordre(61, 501, T("CD'6789"));
        QVERIFY(f.locate(60));
        const TRegnrTilstand t = f.k->dbedKundensRefChange(T("CD'6789"));
        QVERIFY(t.BilInfoVarsel);
        QCOMPARE(t.BilInfoTekst, QStringLiteral("!!!"));
        QCOMPARE(t.Lokasjon, QStringLiteral("R1"));
        QCOMPARE(f.k->KundeBilregnr(501), QStringList{T("CD'6789 - Toyota Corolla")});
        QCOMPARE(f.k->BilMerknad(T("CD'6789")), QStringLiteral("Lakk skadet"));
        // The single note is still there: looking it up neither added a row nor removed one.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from motorvogn_tillegg")).toInt(), 1);
    }

    void noteCaseInsensitive()
    {
        Fixture f;
        // Stored in upper case and typed in lower case below; the warning must come all the same.
        f.sql(T("insert into motorvogn_tillegg (mot_regnr, mot_info) values ('AB12345', 'x');"));
        f.ordre(60, 500, QString());
        QVERIFY(f.locate(60));
        QVERIFY(f.k->dbedKundensRefChange(QStringLiteral("ab12345")).BilInfoVarsel);
    }

    // The owner of the vehicle's latest order by an owner-customer is offered.
    void ownerOffered_data()
    {
        QTest::addColumn<int>("svar");
        QTest::addColumn<QVariant>("ventetKunde");
        // A Yes puts 501 on the order. The invalid QVariant in the next row means that the order
        // must stay without a customer.
        QTest::newRow("yes") << int(Button::Yes) << QVariant(501);
        QTest::newRow("no") << int(Button::No) << QVariant();
    }
    void ownerOffered()
    {
        QFETCH(int, svar);
        QFETCH(QVariant, ventetKunde);
        Fixture f;
        // Of the three orders on the vehicle, 52 is the latest but belongs to 502, who is marked
        // as not an owner. It is passed over, 51 comes next, and so 501 is offered rather than
        // 500.
        f.ordre(50, 500, QStringLiteral("AB12345"));
        f.ordre(51, 501, QStringLiteral("AB12345"));
        // The latest, by a leasing firm, is not the owner's.
        f.ordre(52, 502, QStringLiteral("AB12345"));
        f.ordre(60, QVariant(), QString());
        QVERIFY(f.locate(60));
        // Must be queued before the command runs, since the question is asked inside the call.
        f.prompt.answer(Button(svar));
        f.k->dbedKundensRefChange(QStringLiteral("AB12345"));
        // Exactly one question, with the apostrophe of the name shown as it is.
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Vil du benytte Kari O'Brien som kunde på denne ordren?")});
        if (ventetKunde.isValid()) {
            // Accepting fills in both the customer and the vehicle owner.
            QCOMPARE(f.h("OR_KU_ID").asInteger(), 501);
            QCOMPARE(f.h("OR_BILEIER_ID").asInteger(), 501);
        } else {
            QVERIFY(f.h("OR_KU_ID").isNull());
        }
    }

    void ownerNotOfferedWithCustomerOrUnknownVehicle_data()
    {
        QTest::addColumn<QVariant>("ku");
        QTest::addColumn<QString>("regnr");
        // AB12345 has an earlier order by owner 501, so the only thing that holds the offer back
        // in this row is the customer already on the order.
        QTest::newRow("order has a customer") << QVariant(500) << "AB12345";
        QTest::newRow("no earlier order") << QVariant() << "EF11111";
    }
    void ownerNotOfferedWithCustomerOrUnknownVehicle()
    {
        QFETCH(QVariant, ku);
        QFETCH(QString, regnr);
        Fixture f;
        // The one earlier order. EF11111 has none, so in the second row there is no owner to offer
        // although the order lacks a customer.
        f.ordre(51, 501, QStringLiteral("AB12345"));
        f.ordre(60, ku, QString());
        QVERIFY(f.locate(60));
        f.k->dbedKundensRefChange(regnr);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // The customer's vehicles: own orders whose latest owner order is the customer's,
    // not excluded, each once.
    void customerVehicles()
    {
        Fixture f;
        f.ordre(50, 500, QStringLiteral("AB12345"));
        f.ordre(51, 500, QStringLiteral("AB12345"));
        f.ordre(52, 500, QStringLiteral("EF11111"));
        f.ordre(53, 501, QStringLiteral("EF11111")); // sold on to 501
        f.ordre(54, 500, T("CD'6789"));
        f.ordre(55, 502, T("CD'6789")); // a non-owner's later order changes nothing
        // An order without a number must not give an empty row in the list.
        f.ordre(56, 500, QString());
        // AB12345 stands once despite its two orders. EF11111 is gone, since order 53 makes 501
        // its latest owner, and CD'6789 stays because order 55 is by a non-owner.
        QCOMPARE(f.k->KundeBilregnr(500),
                 (QStringList{T("AB12345 - Volvo V70"), T("CD'6789 - Toyota Corolla")}));
        // Excluding a number takes it off the list even though the orders still point to the
        // customer.
        f.sql(T("insert into ekskluderpkkregnr (epr_regnr) values ('AB12345');"));
        QCOMPARE(f.k->KundeBilregnr(500), QStringList{T("CD'6789 - Toyota Corolla")});
        QCOMPARE(f.k->KundeBilregnr(501), QStringList{T("EF11111 - Toyota Corolla")});
    }

    void listChoiceCut_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QString>("ventet");
        QTest::newRow("list row") << "AB12345 - Volvo V70"
                                  << "AB12345";
        QTest::newRow("typed number") << "AB12345"
                                      << "AB12345";
        // The cut is made at the dash with spaces around it, as in the rows of KundeBilregnr. A
        // dash inside the number has none, so the text is kept whole.
        QTest::newRow("dash in the number") << "AB-123"
                                            << "AB-123";
    }
    void listChoiceCut()
    {
        QFETCH(QString, tekst);
        QFETCH(QString, ventet);
        QCOMPARE(TOrdreHodeKommando::RegnrFraListe(tekst), ventet);
    }

    // Removing the note text in the dialog deletes the note row; the button returns.
    void vehicleInfoNote_data()
    {
        QTest::addColumn<bool>("vognkortTabell");
        QTest::addColumn<bool>("vognkort");
        QTest::addColumn<bool>("feiler");
        QTest::addColumn<QString>("ny");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QVariant>("lagret");
        // A note of spaces only counts as removed, so nothing is stored.
        QTest::newRow("note removed") << false << false << false << "  "
                                      << "Detaljer AB12345 [Rust]" << QVariant();
        // A note with real text is stored as typed, with the spaces around it kept.
        QTest::newRow("note changed")
            << false << false << false << " Ny lakk "
            << "Detaljer AB12345 [Rust]" << QVariant(QStringLiteral(" Ny lakk "));
        QTest::newRow("dialog fails, note removed") << false << false << true << ""
                                                    << "Detaljer AB12345 [Rust]" << QVariant();
        QTest::newRow("vehicle card") << true << true << false << "Kort"
                                      << "Vognkort AB12345" << QVariant(QStringLiteral("Kort"));
        // The card table exists but there is no card for this number, so the command falls back to
        // the details dialog, and the note it hands back is the one that counts.
        QTest::newRow("no card for the number") << true << false << false << ""
                                                << "Detaljer AB12345 [Rust]" << QVariant();
    }
    void vehicleInfoNote()
    {
        QFETCH(bool, vognkortTabell);
        QFETCH(bool, vognkort);
        QFETCH(bool, feiler);
        QFETCH(QString, ny);
        QFETCH(QString, dialog);
        QFETCH(QVariant, lagret);
        Fixture f;
        // Whether this table exists decides if the vehicle card is tried first. It is left out in
        // the other rows, which go straight to the details dialog.
        if (vognkortTabell)
            f.sql(QStringLiteral("create table motorvogndb.motorvogn_komplett (regnr text)"));
        f.sql(T("insert into motorvogn_tillegg (mot_regnr, mot_info) values ('AB12345', 'Rust');"));
        f.ordre(60, 500, QStringLiteral("AB12345"));
        QVERIFY(f.locate(60));
        QVERIFY(f.k->dbedKundensRefChange(QStringLiteral("AB12345")).BilInfoVarsel);
        // Drops the calls made by the lookup above, so the first entry checked below comes from
        // the button.
        f.tj.kall.clear();
        f.tj.vognkort = vognkort;
        f.tj.endreMerknad = true;
        f.tj.nyMerknad = ny;
        f.tj.dialogFeiler = feiler;
        const TRegnrTilstand t = f.k->sbBilInfoClick();
        // The button starts with a forced fetch, ahead of either dialog. value(0) gives an empty
        // text if nothing was logged, so the check fails plainly instead of reading outside the
        // list.
        QCOMPARE(f.tj.kall.value(0), QStringLiteral("MV AB12345 tving"));
        QVERIFY(f.tj.kall.contains(dialog));
        const QVariant info = f.scalar(
            QStringLiteral("select mot_info from motorvogn_tillegg where mot_regnr = 'AB12345'"));
        QCOMPARE(info.isNull(), !lagret.isValid());
        if (lagret.isValid())
            QCOMPARE(info.toString(), lagret.toString());
        // The returned state follows the note as it is stored after the dialog, not as it was when
        // the button was pressed.
        QCOMPARE(t.BilInfoVarsel, lagret.isValid());
        QCOMPARE(t.BilInfoTekst, lagret.isValid() ? QStringLiteral("!!!") : QStringLiteral("...."));
        // A failure in the dialog reaches the user as a message and doesn't leave sbBilInfoClick
        // as an exception.
        QCOMPARE(f.prompt.texts(),
                 feiler ? QStringList{QStringLiteral("Dialogen feilet")} : QStringList{});
    }

    void pkkLabelOpensPage()
    {
        Fixture f;
        f.ordre(60, 500, T("CD'6789"));
        QVERIFY(f.locate(60));
        // Takes the number from the current order and passes it on unchanged, apostrophe included.
        f.k->lNestePKKClick();
        QCOMPARE(f.tj.kall, QStringList{T("Vegvesen CD'6789")});
    }

    // "Regnr. på denne kunden" only for a customer's order without a number.
    void customerVehicleMenu_data()
    {
        QTest::addColumn<QVariant>("ku");
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<bool>("synlig");
        QTest::newRow("customer, no number") << QVariant(500) << QString() << true;
        QTest::newRow("number set") << QVariant(500) << "AB12345" << false;
        // Customer 900 is the cash customer in the settings of the base rows. It gets no vehicle
        // list, unlike an ordinary customer in the same situation.
        QTest::newRow("cash customer") << QVariant(900) << QString() << false;
        QTest::newRow("no customer") << QVariant() << QString() << false;
    }
    void customerVehicleMenu()
    {
        QFETCH(QVariant, ku);
        QFETCH(QString, regnr);
        QFETCH(bool, synlig);
        Fixture f;
        // Gives customer 500 one known vehicle, so the list has something to show when it is
        // visible.
        f.ordre(50, 500, QStringLiteral("AB12345"));
        f.ordre(60, ku, regnr);
        QVERIFY(f.locate(60));
        const TEndreOrdreMeny m = f.k->pmEndreOrdreMeny(true, false);
        QCOMPARE(m.RegnrKundeSynlig, synlig);
        QCOMPARE(m.RegnrKunde,
                 synlig ? QStringList{QStringLiteral("AB12345 - Volvo V70")} : QStringList{});
        QCOMPARE(m.SokBestillingerSynlig, !regnr.isEmpty());
        QCOMPARE(m.BusPekAktiv, !regnr.isEmpty());
        // This entry asks for the full length of seven, while the two above only need a number to
        // be there.
        QCOMPARE(m.AutoFrontalAktiv, regnr.length() == 7);
        QVERIFY(!m.NbkAktiv);
        QVERIFY(m.EndreRegnrAktiv);
        if (synlig) {
            // The menu row is cut back to the number before it goes into the order. The order is
            // left in edit state, so the choice isn't stored until the order is.
            f.k->RegnrKundeValgt(m.RegnrKunde.first());
            QCOMPARE(f.om->tblOrdre->state(), DatasetState::Edit);
            QCOMPARE(f.h("OR_BILREGNR").asString(), QStringLiteral("AB12345"));
        }
    }

    void menuSettingsAndEditing()
    {
        Fixture f;
        f.ordre(60, 500, QStringLiteral("AB12345"));
        QVERIFY(f.locate(60));
        // The settings hold no AutoData or EuroMek login yet, so both entries are off.
        TEndreOrdreMeny m = f.k->pmEndreOrdreMeny(false, true);
        QVERIFY(!m.AutoDataPkkAktiv);
        QVERIFY(!m.EuroMekAktiv);
        QVERIFY(m.NbkAktiv);
        QCOMPARE(m.SokBestillingerTekst, T("Søk i bestillinger på: AB12345"));
        // Fills both AutoData fields but leaves out one of those EuroMek needs. The second menu
        // below has to see settings written after the first one was made.
        f.sql(QStringLiteral("update innstill set in_autodata_ku_ident = 'a', "
                             "in_autodata_ku_passord = 'b', in_euromek_ku_id = 'c', "
                             "in_euromek_ku_bruker = 'd'"));
        f.om->tblOrdre->edit();
        m = f.k->pmEndreOrdreMeny(false, true);
        QVERIFY(m.AutoDataPkkAktiv);
        QVERIFY(!m.EuroMekAktiv); // its password is missing
        // While the order is being edited, the entry for changing the number stays visible but
        // can't be chosen.
        QVERIFY(!m.EndreRegnrAktiv);
        QVERIFY(m.EndreRegnrSynlig);
        f.ctx.ulmaro = true; // centrally managed: changing the number is not offered
        QVERIFY(!f.k->pmEndreOrdreMeny(false, true).EndreRegnrSynlig);
    }

    void appointments()
    {
        Fixture f;
        f.ordre(60, 500, QStringLiteral("AB12345"));
        f.ordre(61, 500, QStringLiteral("AB12345"));
        // Appointment 1 is later in time than appointment 2, so the expected order shows sorting
        // by start and not by id. Appointment 3 belongs to order 61 and must not show up for order
        // 60.
        f.sql(QStringLiteral(
            "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_farge) values "
            "(1, 7, 60, '2026-12-18 09:00', '2026-12-18 10:30', 16777215), "
            "(2, 7, 60, '2026-12-17 14:15', '2026-12-17 15:00', 16777215), "
            "(3, 7, 61, '2026-12-17 08:00', '2026-12-17 09:00', 16777215)"));
        QVERIFY(f.locate(60));
        QCOMPARE(f.k->tbtnAvtaleHint(), QStringLiteral("Fra: 17.12.2026 14:15 til: 15:00\n"
                                                       "Fra: 18.12.2026 09:00 til: 10:30"));
        const QStringList items = f.k->AlleAvtaler();
        QCOMPARE(items, (QStringList{QStringLiteral("17.12.2026 14:15 til 15:00"),
                                     QStringLiteral("18.12.2026 09:00 til 10:30")}));
        // The date is read back from the chosen caption, and the book is opened on that day for
        // the current order.
        QCOMPARE(f.k->AvtaleValgt(items.at(1)), QDate(2026, 12, 18));
        QCOMPARE(f.tj.kall, QStringList{QStringLiteral("Avtalebok 18.12.2026 60")});

        // The colour goes to every appointment of the order and no other.
        f.k->AvtaleFargeValgt(255);
        QCOMPARE(f.scalar(QStringLiteral("select string_agg(ab_farge::text, ',' order by ab_id) "
                                         "from avtalebok"))
                     .toString(),
                 QStringLiteral("255,255,16777215"));
        // A negative colour changes nothing: the two appointments keep 255 from the call before.
        f.k->AvtaleFargeValgt(-1);
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from avtalebok where ab_farge = 255")).toInt(),
            2);
    }

    void noAppointments()
    {
        Fixture f;
        f.ordre(60, 500, QString());
        QVERIFY(f.locate(60));
        QCOMPARE(f.k->tbtnAvtaleHint(), QString());
        QVERIFY(f.k->AlleAvtaler().isEmpty());
        // Without an appointment the book is opened with a null date, which the recorder writes as
        // "-".
        f.k->tbtnAvtaleClick();
        QCOMPARE(f.tj.kall, QStringList{QStringLiteral("Avtalebok - 60")});
    }

    void appointmentCaptionDate_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QDate>("dato");
        // The caption starts with the day, then the month: 05.01.2027 is 5 January. Text that
        // doesn't start with a real date falls back to today, as in the rows below.
        QTest::newRow("date") << "05.01.2027 08:00 til 09:00" << QDate(2027, 1, 5);
        QTest::newRow("not a date") << "Ingen avtale" << QDate::currentDate();
        QTest::newRow("empty") << "" << QDate::currentDate();
        QTest::newRow("impossible date") << "31.02.2027 08:00" << QDate::currentDate();
    }
    void appointmentCaptionDate()
    {
        QFETCH(QString, caption);
        QFETCH(QDate, dato);
        QCOMPARE(TOrdreHodeKommando::AvtaleDato(caption), dato);
    }

    void colourMenuAscending()
    {
        Fixture f;
        // Checks the number of colours and the two ends of the list. The first code, 16777215, is
        // also what the appointments test stores as the starting colour.
        const QVector<TAvtaleFarge> farger = f.k->AvtaleFarger();
        QCOMPARE(farger.size(), 7);
        QCOMPARE(farger.first().Fargekode, 16777215);
        QCOMPARE(farger.first().Fargetekst, QStringLiteral("Normal tidsbestemt avtale (Hvit)"));
        QCOMPARE(farger.last().Fargetekst,
                 QStringLiteral("Kunde står i butikken og venter (Brun)"));
    }

    void history_data()
    {
        QTest::addColumn<bool>("kunde");
        QTest::newRow("customer") << true;
        QTest::newRow("vehicle") << false;
    }
    void history()
    {
        QFETCH(bool, kunde);
        Fixture f;
        // Orders 50 and 60 share both customer and vehicle, and 51 shares neither. Searching by
        // customer or by vehicle must therefore find the same two orders.
        f.ordre(50, 501, T("CD'6789"));
        f.ordre(51, 500, QStringLiteral("AB12345"));
        f.ordre(60, 501, T("CD'6789"));
        QVERIFY(f.locate(60));
        // With no window to show, the command reports false.
        QVERIFY(!f.k->tbtnKundeClick()); // no history window
        // Declared after the Fixture and so destroyed before it: the window and its query are gone
        // before the data modules are closed.
        TfrmHistorikk w;
        f.tj.historikk = &w;
        // Leftovers from an earlier search. Kept, they would narrow the result, so the command has
        // to clear them before it searches.
        w.edMerke()->setText(QStringLiteral("Volvo"));
        w.edOrdrenummer()->setText(QStringLiteral("1051"));
        w.cbVisTilbudOrdrer()->setChecked(true);
        QVERIFY(kunde ? f.k->tbtnKundeClick() : f.k->tbtnRegNrClick());
        QCOMPARE(w.edKundenr()->text(), kunde ? QStringLiteral("501") : QString());
        QCOMPARE(w.edRegnr()->text(), kunde ? QString() : T("CD'6789"));
        QVERIFY(w.edMerke()->text().isEmpty());
        QVERIFY(w.edOrdrenummer()->text().isEmpty());
        QVERIFY(!w.cbVisTilbudOrdrer()->isChecked());
        QVERIFY(w.qryHistorikk->isActive());
        QStringList ids;
        for (w.qryHistorikk->first(); !w.qryHistorikk->eof(); w.qryHistorikk->next())
            ids << w.qryHistorikk->fieldByName(QStringLiteral("OR_ID")).asString();
        // Sorted so that the test doesn't depend on the order in which the window lists its rows.
        ids.sort();
        QCOMPARE(ids, (QStringList{QStringLiteral("50"), QStringLiteral("60")}));
    }

    void internalInvoice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("redigeres");
        QTest::addColumn<bool>("krysset");
        QTest::addColumn<int>("mvaberegnes");
        // VAT is switched off only when the box is ticked, the order is being edited and it isn't
        // effectuated. The other rows each break one of these and keep the 1 the order was stored
        // with.
        QTest::newRow("ticked while edited") << 2 << true << true << 0;
        QTest::newRow("not edited") << 2 << false << true << 1;
        QTest::newRow("unticked") << 2 << true << false << 1;
        QTest::newRow("effectuated") << 3 << true << true << 1;
    }
    void internalInvoice()
    {
        QFETCH(int, status);
        QFETCH(bool, redigeres);
        QFETCH(bool, krysset);
        QFETCH(int, mvaberegnes);
        Fixture f;
        // Stored with status 2 in every case. Status 3 is set only on the row in edit state below,
        // so the command must look at the current row and not at the database.
        f.ordre(60, 500, QString(), 2);
        QVERIFY(f.locate(60));
        if (redigeres)
            f.om->tblOrdre->edit();
        // The status as the window holds it, effectuated meanwhile.
        if (status != 2)
            f.h("OR_STATUS").setValue(status);
        f.k->cbInternfakturaClick(krysset);
        QCOMPARE(f.h("OR_MVABEREGNES").asInteger(), mvaberegnes);
    }

    // The time clock: the header is stored first and the order current again after.
    void timeClock()
    {
        Fixture f;
        f.ordre(60, 500, QString());
        f.ordre(61, 500, QString());
        QVERIFY(f.locate(60));
        // Leaves a change unsaved when the time clock is opened.
        f.om->tblOrdre->edit();
        f.h("OR_KUNDEREF").setValue(QStringLiteral("Stemplet"));
        f.k->sbStemplingClick();
        QCOMPARE(f.tj.kall, QStringList{QStringLiteral("Stempling")});
        QCOMPARE(f.om->tblOrdre->state(), DatasetState::Browse);
        // Order 61 is there so that landing on another row after the refresh would be noticed.
        QCOMPARE(f.h("OR_ID").asInteger(), 60);
        // Read with SQL, since the field in the module would show the new text even if it had
        // never been stored.
        QCOMPARE(
            f.scalar(QStringLiteral("select or_kunderef from ordre where or_id = 60")).toString(),
            QStringLiteral("Stemplet"));
    }
    void employeesWhoLeftHiddenWhileOpen()
    {
        Fixture f;
        // The employee table belongs to the main data module. The drop-down narrows this same
        // table, so closing the list has to bring the hidden rows back.
        Table &a = *f.dm->tblAnsatt;
        if (!a.isActive())
            a.open();
        QCOMPARE(a.recordCount(), 2);
        // Per is marked as having left and disappears while the list is open, which leaves Kari
        // alone.
        f.k->dblcOR_AN_IDDropDown();
        QCOMPARE(a.recordCount(), 1);
        QCOMPARE(a.fieldByName(QStringLiteral("AN_NAVN")).asString(), QStringLiteral("Kari"));
        f.k->dblcOR_AN_IDCloseUp();
        QCOMPARE(a.recordCount(), 2);
    }

    void forCustomer_data()
    {
        QTest::addColumn<QVariant>("valgt");
        QTest::addColumn<QVariant>("lagret");
        QTest::newRow("chosen") << QVariant(501) << QVariant(501);
        QTest::newRow("cancelled") << QVariant() << QVariant();
    }
    void forCustomer()
    {
        QFETCH(QVariant, valgt);
        QFETCH(QVariant, lagret);
        Fixture f;
        f.ordre(60, 500, QString());
        QVERIFY(f.locate(60));
        f.tj.valgtKunde = valgt;
        f.k->sbForKundeClick();
        // The order starts without this field, so a cancelled choice must leave it null.
        QCOMPARE(f.h("OR_FOR_KUNDE_ID").isNull(), !lagret.isValid());
        if (lagret.isValid())
            QCOMPARE(f.h("OR_FOR_KUNDE_ID").asInteger(), lagret.toInt());
    }

    // The tyre-hotel window opens on the vehicle's open agreement; a reservation made
    // from there belongs to this order.
    void tyreHotelButton_data()
    {
        QTest::addColumn<QString>("regnr");
        QTest::addColumn<QString>("kall");
        QTest::addColumn<int>("ordrenr");
        // The first number in the call is the id of the open agreement, here 2, and 501 is the
        // owner. The order number handed on is 60 + 1000.
        QTest::newRow("open agreement") << T("CD'6789") << T("Dekkhotell 2 CD'6789 501") << 1060;
        // A closed agreement isn't opened, so the id is 0, but the vehicle still has a number and
        // the order number is handed on.
        QTest::newRow("closed only") << "AB12345"
                                     << "Dekkhotell 0 AB12345 501" << 1060;
        QTest::newRow("no number") << ""
                                   << "Dekkhotell 0  501" << 0;
    }
    void tyreHotelButton()
    {
        QFETCH(QString, regnr);
        QFETCH(QString, kall);
        QFETCH(int, ordrenr);
        Fixture f;
        // Agreement 3 is open too, but for CD6789 without the apostrophe. It must not be taken for
        // CD'6789, so the numbers have to be compared literally.
        f.sql(T("insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
                "values (1, 501, 'AB12345', localtimestamp, 3), "
                "(2, 501, 'CD''6789', localtimestamp, 1), (3, 501, 'CD6789', localtimestamp, 1)"));
        f.ordre(60, 501, regnr);
        QVERIFY(f.locate(60));
        // Cleared first, so a 0 afterwards in the row without a number means that no order number
        // was handed on.
        f.dm->iDHOrdrenr = 0;
        f.k->btnDHClick();
        QCOMPARE(f.tj.kall, QStringList{kall});
        QCOMPARE(f.dm->iDHOrdrenr, ordrenr);
    }
};

// Supplies main with the application object, which the widgets of the history window need. The
// .moc file is included below because a class with Q_OBJECT is defined in this .cpp and not in a
// header.
QTEST_MAIN(tst_OrdreHodeKommando)
#include "tst_ordrehodekommando.moc"
