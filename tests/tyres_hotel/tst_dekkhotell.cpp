/*
 * Exercises the tyre-storage rules of the data module against a real test database. A case
 * typically builds a Hotell from SQL text, opens an agreement through ApneDekkhotellAvtale, then
 * edits, posts or deletes on the live datasets as the window would. Outcomes are read three ways:
 * the text of the exception, the prompts that were shown, and the rows found in the database
 * afterwards. Mode, session and clock are process-wide, so init() puts them back before the next
 * case or data row runs. Statuses drive nearly everything: agreements go from 0 over 1 to 3 when
 * closed, periods from 0 up to 4 when invoiced.
 */
#include "centraldatabase.h"
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/InnstillKolonner.h"
#include "foundation/Sesjon.h"
#include "foundation/Maindatamodule.h"
#include "foundation/MaindatamoduleDekkhotell.h"
#include "foundation/MaindatamoduleSettings.h"
#include "orders/OrdreLagring.h"
#include "platform/clock.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>

namespace {

// The literals hold Norwegian letters as UTF-8, so they are decoded explicitly before being
// compared with prompts or used as SQL and field names.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// A department, customers, articles, counters past the rows the cases add, locations
// and two orders: 1001 still open and
// 1002 effectuated.
const char *const kShop = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
update innstill set in_av_ku_id = 100;
insert into kunde (ku_id, ku_navn, ku_mobil, ku_epost, ku_fritekst)
  values (500, 'Ola Nordmann', '11111111', 'ola@example.no', 'Fast kunde'),
         (501, 'Kari Hansen', null, null, null);
insert into vare (va_id, va_navn, va_prisut) values ('LAGRING', 'Dekklagring', 500),
  ('VASK', 'Dekkvask', 100), ('V1', 'Sentral vare', 80);
insert into ledigid (li_navn, li_nesteid) values ('DHA_ID', 100), ('DHR_ID', 100),
  ('DHD_ID', 100), ('DHO_ID', 100);
insert into dekkhotellokasjon (dhl_id, dhl_navn) values ('A1', 'Reol A'), ('A2', null), ('B1', null);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status)
  values (1, 1001, 500, 100, '2026-10-01', 2), (2, 1002, 500, 100, '2026-10-01', 3);
)";

// The tyre-hotel window as the rules see it.
class FakeView : public TDekkhotellView
{
public:
    // Calls in the order they arrived, with a flag written as 1 or 0, for example "Navigator=1".
    // Methods with an empty body leave no trace here.
    QStringList calls;
    // Grid column widths by column key. A key never set reads as 0, which is how a hidden column
    // looks to the rules.
    QMap<QString, int> widths;
    void NyAvtale(bool) override { calls << QStringLiteral("NyAvtale"); }
    void SetVelkomstmeldingVisible(bool on) override
    {
        calls << QStringLiteral("Velkomst=%1").arg(on);
    }
    void SetReservasjonEnabled(bool) override {}
    void SetReservasjonNavigatorVisible(bool on) override
    {
        calls << QStringLiteral("Navigator=%1").arg(on);
    }
    void SetDekkOgOrdrelinjerEnabled(bool) override {}
    void SetInnkalling(const QVariant &, const QVariant &) override {}
    int TpmsKolonnebredde(const QString &k) const override { return widths.value(k, 0); }
    // Stores what the rules set, so a later SpesKolonne read through TpmsKolonnebredde sees it and
    // a test can compare both.
    void SetTpmsKolonnebredde(const QString &k, int w) override { widths[k] = w; }
    void SetForrigeSesongVisible(bool on) override
    {
        calls << QStringLiteral("ForrigeSesong=%1").arg(on);
    }
    void MerkEpost(bool) override {}
    void MerkMobil(bool) override {}
    void OppdaterAvtaleliste(int) override {}
};

// The main window as the rules see it: counts the order window's number check.
class FakeMainView : public TMaindatamoduleView
{
public:
    // Raised once per OrdreRegnrPaaNytt call, so a test can tell one call from none or several.
    int regnrPaaNytt = 0;
    bool UlmaroStyrt() const override { return false; }
    int MaksDagerKreditt() const override { return 0; }
    void SetMaksDagerKreditt(int) override {}
    QString LoginAnNavn() const override { return {}; }
    void InnstillPosted(const QString &) override {}
    void OrdreRegnrPaaNytt() override { ++regnrPaaNytt; }
};

// One shop with its own database, data module and prompt script. Members are destroyed in reverse
// order, so the data module goes before the database it is connected to; keep db declared first.
struct Hotell
{
    testsupport::TestDatabase db;
    TMaindatamodule dm;
    // Takes the answers a case queues with answer() and keeps the texts shown, which is how a case
    // checks both what was asked and that nothing was.
    testsupport::ScriptedPrompt prompt;
    // The given SQL runs after the shop rows, so it may refer to customers 500 and 501, the
    // articles and the locations. It also runs before the datasets open, so they see its rows from
    // the start.
    explicit Hotell(const QString &sql = QString())
    {
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        // Both parts go as one script. Text appended by a case must therefore be complete
        // statements, which is why avtale() ends its inserts with a semicolon.
        dm.dbMain->execScript(T(kShop) + sql);
        // As the start-up opens them.
        for (platform::Dataset *ds : {static_cast<platform::Dataset *>(dm.tblDHAvtale),
                                      static_cast<platform::Dataset *>(dm.tblDHLokasjon),
                                      static_cast<platform::Dataset *>(dm.tblDHReservasjon),
                                      static_cast<platform::Dataset *>(dm.tblDHOrdrelinje),
                                      static_cast<platform::Dataset *>(dm.tblDHDekk),
                                      static_cast<platform::Dataset *>(dm.qryReservasjoner)})
            ds->open();
    }
    // A case declares its view after the Hotell, so the view is already gone when this runs.
    // Clearing the pointer keeps the data module's own teardown from reaching it. Only this
    // pointer is cleared; View must be reset by the case that sets it.
    ~Hotell() { dm.DekkhotellView = nullptr; }
    // Reads over the data module's own connection and past the datasets, so it shows what was
    // stored and not what a row buffer holds.
    QVariant scalar(const QString &sql) { return dm.dbMain->scalar(sql); }
    void sql(const QString &s) { dm.dbMain->execScript(s); }
    // The four short accessors give the live field of the current row in the agreement, period,
    // tyre and order-line tables. Setting a value through them runs the field rules just as typing
    // does.
    platform::Field &a(const char *n) { return dm.tblDHAvtale->fieldByName(T(n)); }
    platform::Field &r(const char *n) { return dm.tblDHReservasjon->fieldByName(T(n)); }
    platform::Field &d(const char *n) { return dm.tblDHDekk->fieldByName(T(n)); }
    platform::Field &o(const char *n) { return dm.tblDHOrdrelinje->fieldByName(T(n)); }
    // Runs f and gives the text it was refused with; empty when it went through.
    static QString refusal(const std::function<void()> &f)
    {
        // SilentAbort is caught first so that it stays distinguishable from a failure carrying
        // text. A case expecting the "<abort>" marker looks in prompt.texts() for what the user
        // was told.
        try {
            f();
        } catch (const platform::SilentAbort &) {
            return QStringLiteral("<abort>");
        } catch (const std::exception &e) {
            return platform::errorText(e);
        }
        // An empty result is how a case states that the action was allowed, so an exception with
        // an empty text would look the same.
        return {};
    }
};

// Agreement 1 of customer 500 on AB12345 with the periods given ("id:status:location").
QString avtale(int id, int status, const QStringList &perioder, int ku = 500)
{
    // The registration number is the same for whatever id is given. A case that needs two
    // different cars changes one of them with an update afterwards.
    QString s =
        QStringLiteral("insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, "
                       "dha_status, dha_innkallingtype) values (%1, %2, 'AB12345', "
                       "'2026-04-01', %3, 2);\n")
            .arg(id)
            .arg(ku)
            .arg(status);
    // Each entry needs at least an id and a status. "2:4" gives period 2 with status 4 at the
    // default location A1, and "3:1:A2" gives period 3 with status 1 at A2.
    for (const QString &p : perioder) {
        const QStringList f = p.split(QLatin1Char(':'));
        // The first marker occurs twice, so the id is also the day of receipt: period 2 is
        // received on 2026-04-02, after period 1. Ids must therefore stay within 1 to 9 to form a
        // valid date.
        s += QStringLiteral("insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, "
                            "dhr_status, dhr_dhl_id, dhr_av_ku_id) values (%1, %2, '2026-04-0%1', "
                            "%3, '%4', 100);\n")
                 .arg(f[0])
                 .arg(id)
                 .arg(f[1])
                 .arg(f.value(2, QStringLiteral("A1")));
    }
    return s;
}

const char *const kAvsluttetTekst = "Avtalen er nå markert som avsluttet! Du vil fortsatt kunne "
                                    "søke den frem ved å søke på avsluttede dekkhotell.";

} // namespace

// Qt Test runs the private slots in declaration order and pairs a slot with the one of the same
// name ending in _data. The body runs once per data row, each time with a freshly built Hotell
// where it uses one.
class tst_Dekkhotell : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Freezes the shop's clock at ten in the morning in the shop's own zone, so the date cannot
    // shift through a zone conversion. It stays frozen until init() or cleanupTestCase() removes
    // the source.
    static void pinDate(const QDate &d)
    {
        platform::ShopClock::setInstantSource(
            [d] { return QDateTime(d, QTime(10, 0), platform::ShopClock::zone()); });
    }

private Q_SLOTS:
    // Runs once, ahead of the cases. The environment is kept in a member so that it lives for the
    // whole run, and the locale set here is what lets a case type a decimal comma.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        testsupport::nullstillProgramtilstand();
    }
    // Runs before every case and every data row. The reset comes first and the flags after it, so
    // a case always starts as a tyre installation whatever the previous one left in the mode or
    // session.
    void init()
    {
        testsupport::nullstillProgramtilstand();
        Driftsmodus().DekkInstalled = true;
        Driftsmodus().StandardInstalled = false;
        // An empty source takes away a date pinned by an earlier case. Cases that compare with the
        // database's now() depend on this.
        platform::ShopClock::setInstantSource({});
    }
    // The source is static and outlives this object, so the last pinned date is removed as well.
    void cleanupTestCase()
    {
        platform::ShopClock::setInstantSource({});
    }

    // ---- agreements

    void newAgreementTakesDefaultsAndTheCustomersContacts()
    {
        // Pinned before the append because the new row takes its date default at that moment.
        pinDate(QDate(2026, 10, 5));
        Hotell h;
        FakeView view;
        h.dm.DekkhotellView = &view;
        // The key is drawn already here and not at the post, which is why DhaCurrentId can be
        // compared before anything has been stored.
        h.dm.tblDHAvtale->append();
        QVERIFY(h.a("DHA_ID").asInteger() > 0);
        QCOMPARE(h.dm.DhaCurrentId, h.a("DHA_ID").asInteger());
        QCOMPARE(h.a("DHA_STATUS").asInteger(), 0);
        QCOMPARE(h.a("DHA_REGNR").asString(), T("-"));
        QCOMPARE(h.a("DHA_BILTYPE").asInteger(), 1);
        QCOMPARE(h.a("DHA_INNKALLINGTYPE").asInteger(), 2);
        QVERIFY(h.a("DHA_INNKALLING").asBoolean());
        QVERIFY(!h.a("DHA_VELKOMSTMELDING").asBoolean());
        QCOMPARE(h.a("DHA_DATO").asDate(), QDate(2026, 10, 5));
        QVERIFY(view.calls.contains(T("NyAvtale")));
        // Given before the customer on purpose. Choosing customer 500 then fills the empty mobile
        // number and free text, while this address stays although the customer has one of its own.
        h.a("DHA_INNKALLING_EPOST").setValue(T("egen@example.no"));
        h.a("DHA_KU_ID").setValue(500);
        // Only the empty ones are filled.
        QCOMPARE(h.a("DHA_INNKALLING_MOBIL").asString(), T("11111111"));
        QCOMPARE(h.a("DHA_INNKALLING_EPOST").asString(), T("egen@example.no"));
        QCOMPARE(h.a("DHA_FRITEKST").asString(), T("Fast kunde"));
        h.a("DHA_REGNR").setValue(T("AB12345"));
        // Storing moves the status from 0 to 1, which the stored text "1|500|11111111" shows in
        // its first part.
        h.dm.tblDHAvtale->post();
        const int id = h.dm.DhaCurrentId;
        QCOMPARE(h.scalar(QStringLiteral("select dha_status || '|' || dha_ku_id || '|' || "
                                         "dha_innkalling_mobil from dekkhotellavtale where "
                                         "dha_id = %1")
                              .arg(id))
                     .toString(),
                 T("1|500|11111111"));
        // Read again with its companions.
        QCOMPARE(h.dm.tblDHAvtale->state(), platform::DatasetState::Browse);
        // These are lookup and derived values and not columns of the agreement row, so they are
        // right only if the row was read back after the post.
        QCOMPARE(h.a("Kundenavn").asString(), T("Ola Nordmann"));
        QCOMPARE(h.a("StatusTekst").asString(), T("Registrert"));
        QCOMPARE(h.a("dha_biltypetekst").asString(), T("Personbil"));
        QVERIFY(!h.dm.tblDHAvtale->updatesPending());
    }

    // The refusal comes as a prompt followed by a silent abort. The row must stay in editing with
    // its typed number, so that adding the customer and posting again stores it as one row.
    void agreementWithoutCustomerStaysInEditing()
    {
        Hotell h;
        h.dm.tblDHAvtale->append();
        h.a("DHA_REGNR").setValue(T("CD67890"));
        QCOMPARE(Hotell::refusal([&] { h.dm.tblDHAvtale->post(); }), T("<abort>"));
        QCOMPARE(h.prompt.texts(),
                 QStringList{T("Du må minimum fylle ut kundenummer for å lagre avtalen!")});
        QVERIFY(h.dm.tblDHAvtale->isEditing());
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from dekkhotellavtale")).toInt(), 0);
        // Nothing is lost: with the customer the same row is stored.
        h.a("DHA_KU_ID").setValue(501);
        h.dm.tblDHAvtale->post();
        QCOMPARE(h.scalar(QStringLiteral("select dha_regnr || '|' || dha_ku_id from "
                                         "dekkhotellavtale"))
                     .toString(),
                 T("CD67890|501"));
    }

    // The stored number is AB12345 and the typed one ab12345, so the comparison has to disregard
    // case while the notice repeats the typed spelling. It is a notice only: the post goes through
    // and there are two agreements.
    void aSecondAgreementOnTheNumberIsNoted()
    {
        Hotell h(avtale(1, 1, {}));
        h.dm.tblDHAvtale->append();
        h.a("DHA_KU_ID").setValue(501);
        h.a("DHA_REGNR").setValue(T("ab12345"));
        h.dm.tblDHAvtale->post();
        QCOMPARE(h.prompt.texts(),
                 QStringList{T("Til info! Det er allerede registrert dekkhotell på ab12345")});
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from dekkhotellavtale")).toInt(), 2);
    }

    // Deleting keeps the row and sets its status to 3. Since no record is really removed, the
    // dataset's delete ends in a silent abort even when closing succeeded. The periods have status
    // 3 and 4, neither of which blocks closing.
    void deletingClosesTheAgreementOnce()
    {
        Hotell h(avtale(1, 1, {T("1:3"), T("2:4")}));
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(Hotell::refusal([&] { h.dm.tblDHAvtale->deleteRecord(); }), T("<abort>"));
        QCOMPARE(h.prompt.texts(), QStringList{T(kAvsluttetTekst)});
        QCOMPARE(h.scalar(QStringLiteral("select dha_status from dekkhotellavtale")).toInt(), 3);
        // The flag is on again after closing, so edits that follow are treated as the user's own.
        QVERIFY(h.dm.EndretAvbruker);
        QCOMPARE(h.dm.iDHOrdrenr, 0);
        // Closed agreements are found only with the closed ones.
        h.dm.ApneDekkhotellAvtale(1, true);
        QCOMPARE(h.a("DHA_STATUS").asInteger(), 3);
        // Without clearing, the text from the first closing would still be listed and hide that a
        // second delete on a closed agreement says nothing.
        h.prompt.clear();
        QCOMPARE(Hotell::refusal([&] { h.dm.tblDHAvtale->deleteRecord(); }), T("<abort>"));
        QVERIFY(h.prompt.texts().isEmpty());
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from dekkhotellavtale")).toInt(), 1);
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from dekkhotellreservasjon")).toInt(), 2);
    }

    // Periods with status 0 and 2 hold the agreement open, while status 3 lets it close. Both
    // outcomes throw, so the rows differ in the text and in the stored status.
    void deletingWithAnOpenPeriodIsRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refused");
        QTest::newRow("being registered") << 0 << true;
        QTest::newRow("received") << 2 << true;
        QTest::newRow("delivered") << 3 << false;
    }
    void deletingWithAnOpenPeriodIsRefused()
    {
        QFETCH(int, status);
        QFETCH(bool, refused);
        Hotell h(avtale(1, 1, {QStringLiteral("1:%1").arg(status)}));
        h.dm.ApneDekkhotellAvtale(1);
        const QString why = Hotell::refusal([&] { h.dm.tblDHAvtale->deleteRecord(); });
        // A refusal carries its own text and leaves the status at 1. A closing that went through
        // gives "<abort>" and status 3, so "<abort>" here is the successful branch.
        QCOMPARE(why, refused ? T("Du kan ikke slette/avslutte en avtale som har aktive "
                                  "reservasjoner på seg!")
                              : T("<abort>"));
        QCOMPARE(h.scalar(QStringLiteral("select dha_status from dekkhotellavtale")).toInt(),
                 refused ? 1 : 3);
    }

    // The agreement must be opened with the second argument set, since closed ones are otherwise
    // not found. The refusal comes at edit(), before anything can be typed, and the dataset stays
    // in browsing.
    void aClosedAgreementCannotBeEdited()
    {
        Hotell h(avtale(1, 3, {}));
        h.dm.ApneDekkhotellAvtale(1, true);
        QCOMPARE(Hotell::refusal([&] { h.dm.tblDHAvtale->edit(); }),
                 T("Det er ikke tillatt å endre en avtale som er avsluttet!"));
        QCOMPARE(h.dm.tblDHAvtale->state(), platform::DatasetState::Browse);
    }

    // A failure in the middle of closing must not leave EndretAvbruker off, because later edits
    // would then no longer count as the user's.
    void closingSwitchesTheUserFlagBackWhenTheStoreFails()
    {
        // The trigger is made after the agreement is inserted and fires on updates only, so the
        // seed row goes in and just the status change fails. The failed store is reported through
        // the same prompt as a missing customer.
        Hotell h(avtale(1, 1, {}) + T(R"(
create function nekt() returns trigger language plpgsql as $$
begin raise exception 'nektet'; end $$;
create trigger nekt before update on dekkhotellavtale for each row execute function nekt();)"));
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(Hotell::refusal([&] { h.dm.tblDHAvtale->deleteRecord(); }), T("<abort>"));
        QVERIFY(h.dm.EndretAvbruker);
        QCOMPARE(h.prompt.texts(),
                 QStringList{T("Du må minimum fylle ut kundenummer for å lagre avtalen!")});
        QCOMPARE(h.scalar(QStringLiteral("select dha_status from dekkhotellavtale")).toInt(), 1);
    }

    void changingTheNumberAsks_data()
    {
        QTest::addColumn<int>("svar");
        QTest::addColumn<QString>("lagret");
        QTest::newRow("yes") << int(platform::Button::Yes) << "EF11111";
        QTest::newRow("no") << int(platform::Button::No) << "AB12345";
    }
    // Setting the field is what asks; no post is needed for the question to come. On a no, the old
    // number must be the one left in the database.
    void changingTheNumberAsks()
    {
        QFETCH(int, svar);
        QFETCH(QString, lagret);
        Hotell h(avtale(1, 1, {}));
        h.dm.ApneDekkhotellAvtale(1);
        h.prompt.answer(platform::Button(svar));
        // The result is dropped because a no may end the assignment with an exception. The stored
        // number decides the case.
        Hotell::refusal([&] { h.a("DHA_REGNR").setValue(T("EF11111")); });
        QCOMPARE(
            h.prompt.texts(),
            QStringList{T("Er du sikker på at du vil endre regnr på denne dekkhotellavtalen?")});
        // After a yes the row is still being edited and has to be posted. After a no there may be
        // nothing to post, so the state is checked first.
        if (h.dm.tblDHAvtale->isEditing())
            h.dm.tblDHAvtale->post();
        QCOMPARE(h.scalar(QStringLiteral("select dha_regnr from dekkhotellavtale")).toString(),
                 lagret);
    }

    // An agreement stored with the new agreement's "-" (saved from its customer number
    // before the car was typed) gets its first number without the question.
    void firstNumberOfASavedAgreementAsksNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("the new agreement's dash") << "-";
        QTest::newRow("blank") << " ";
    }
    // Both the dash and a blank count as having no number yet. No answer is queued, and the empty
    // prompt list shows that the change question was skipped.
    void firstNumberOfASavedAgreementAsksNothing()
    {
        QFETCH(QString, stored);
        Hotell h(avtale(1, 1, {}));
        // Written straight to the table before the agreement is opened, so the dataset reads it as
        // the old value of the field.
        h.dm.dbMain->exec(QStringLiteral("update dekkhotellavtale set dha_regnr = :r"),
                          {{QStringLiteral("r"), stored}});
        h.dm.ApneDekkhotellAvtale(1);
        h.a("DHA_REGNR").setValue(T("EF11111"));
        h.dm.tblDHAvtale->post();
        QCOMPARE(h.prompt.texts(), QStringList());
        QCOMPARE(h.scalar(QStringLiteral("select dha_regnr from dekkhotellavtale")).toString(),
                 T("EF11111"));
    }

    // Opening an agreement must make the order window check its number exactly once.
    void openingAnAgreementChecksTheOrdersNumberAgain()
    {
        Hotell h(avtale(1, 1, {}));
        FakeMainView view;
        h.dm.View = &view;
        h.dm.ApneDekkhotellAvtale(1);
        // The view is destroyed before the Hotell, and the fixture's destructor does not clear
        // this pointer, so it is cleared here.
        h.dm.View = nullptr;
        QCOMPARE(view.regnrPaaNytt, 1);
    }

    // ---- storage periods

    void aSecondPeriodWaitsUntilAllAreInvoiced_data()
    {
        // A new period is allowed only when every existing one has status 4, and an agreement with
        // no periods passes as well. Delivered is not enough: "1:3" is refused, and so is one
        // invoiced period next to a received one.
        QTest::addColumn<QStringList>("perioder");
        QTest::addColumn<bool>("refused");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("one being registered") << QStringList{T("1:0")} << true;
        QTest::newRow("one delivered") << QStringList{T("1:3")} << true;
        QTest::newRow("an invoiced and a received") << QStringList{T("1:4"), T("2:2")} << true;
        QTest::newRow("all invoiced") << QStringList{T("1:4"), T("2:4")} << false;
    }
    void aSecondPeriodWaitsUntilAllAreInvoiced()
    {
        QFETCH(QStringList, perioder);
        QFETCH(bool, refused);
        // The new period takes its department from the session, which is what the later check for
        // 100 rests on.
        Sesjon().LoginAvKuId = 100;
        Hotell h(avtale(1, 1, perioder));
        h.dm.ApneDekkhotellAvtale(1);
        const QString why = Hotell::refusal([&] { h.dm.tblDHReservasjon->append(); });
        // A refused append must not leave a half-made row, so the dataset is checked to be out of
        // editing before the case ends.
        if (refused) {
            QCOMPARE(why, T("Opprett nytt dekkhotell for å legge inn flere lagringer. Du kan ikke "
                            "legge inn flere lagringer på ett og samme dekkhotell!"));
            QVERIFY(!h.dm.tblDHReservasjon->isEditing());
            return;
        }
        QCOMPARE(why, QString());
        QCOMPARE(h.r("DHR_STATUS").asInteger(), 0);
        QCOMPARE(h.r("DHR_INNKALLING_SMS").asInteger(), 1);
        QCOMPARE(h.r("DHR_AV_KU_ID").asInteger(), 100);
        QCOMPARE(h.r("DHR_DHA_ID").asInteger(), 1);
        // The location is required, so it is filled in before the post. Storing then moves the
        // period from status 0 to 1.
        h.r("DHR_DHL_ID").setValue(T("B1"));
        h.dm.tblDHReservasjon->post();
        QCOMPARE(h.dm.iDHOrdrenr, -1);
        // DHR_Id must name the period just stored, and the dataset must still stand on that row
        // after being read again.
        QCOMPARE(h.scalar(QStringLiteral("select dhr_status from dekkhotellreservasjon where "
                                         "dhr_id = %1")
                              .arg(h.dm.DHR_Id))
                     .toInt(),
                 1);
        QCOMPARE(h.r("DHR_ID").asInteger(), h.dm.DHR_Id);
    }

    // The period table shows the periods that are not invoiced, or all of them when nothing else
    // is left. With "1:4" and "2:1" one row is shown; with both at 4, two rows are. The current
    // row is period 2 throughout.
    void thePeriodsShowTheOpenOnesOrAll_data()
    {
        QTest::addColumn<QStringList>("perioder");
        QTest::addColumn<int>("vist");
        QTest::addColumn<int>("gjeldende");
        QTest::newRow("an invoiced and an open") << QStringList{T("1:4"), T("2:1")} << 1 << 2;
        QTest::newRow("two open") << QStringList{T("1:3"), T("2:1")} << 2 << 2;
        QTest::newRow("all invoiced") << QStringList{T("1:4"), T("2:4")} << 2 << 2;
    }
    void thePeriodsShowTheOpenOnesOrAll()
    {
        QFETCH(QStringList, perioder);
        QFETCH(int, vist);
        QFETCH(int, gjeldende);
        Hotell h(avtale(1, 1, perioder));
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(h.dm.tblDHReservasjon->recordCount(), vist);
        QCOMPARE(h.r("DHR_ID").asInteger(), gjeldende);
        // The overview query is not filtered this way: it holds every period of the agreement and
        // begins with the newest, here period 2.
        QCOMPARE(h.dm.qryReservasjoner->recordCount(), int(perioder.size()));
        QCOMPARE(h.dm.qryReservasjoner->fieldByName(T("DHR_ID")).asInteger(), 2);
    }

    // Release needs both a period that is not yet delivered and an effectuated order. Status 2
    // with order 1002 is released, status 2 with the open order 1001 is not, and status 3 keeps
    // its link even to 1002.
    void anEffectuatedRecallOrderIsReleased_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("ordre");
        QTest::addColumn<bool>("frigitt");
        QTest::newRow("received, order effectuated") << 2 << 1002 << true;
        QTest::newRow("received, order open") << 2 << 1001 << false;
        QTest::newRow("delivered, order effectuated") << 3 << 1002 << false;
    }
    void anEffectuatedRecallOrderIsReleased()
    {
        QFETCH(int, status);
        QFETCH(int, ordre);
        QFETCH(bool, frigitt);
        Hotell h(avtale(1, 1, {QStringLiteral("1:%1").arg(status)}) +
                 QStringLiteral("update dekkhotellreservasjon set dhr_or_ordrenr = %1, "
                                "dhr_innkallings_id = 7, dhr_innkalling_tid = '2026-10-10 08:00';")
                     .arg(ordre));
        // concat_ws leaves out nulls, so the text is empty only when the order number, the recall
        // id and the recall time have all been cleared.
        const QString lagret = QStringLiteral(
            "select concat_ws('|', dhr_or_ordrenr, dhr_innkallings_id, dhr_innkalling_tid) "
            "from dekkhotellreservasjon");
        // Shown.
        h.dm.ApneDekkhotellAvtale(1);
        const QString foer = QStringLiteral("%1|7|2026-10-10 08:00:00").arg(ordre);
        // Opening the agreement is enough to write the release to the database; no edit or post
        // takes place in this case.
        QCOMPARE(h.scalar(lagret).toString(), frigitt ? QString() : foer);
        QCOMPARE(h.r("DHR_OR_ORDRENR").isNull(), frigitt);
        QCOMPARE(h.r("DHR_INNKALLINGS_ID").isNull(), frigitt);
    }

    // The order is open when the agreement is opened, so the link survives that. It is effectuated
    // behind the dataset's back, and only the post can then discover it.
    void aPeriodIsReleasedWhenStored()
    {
        Hotell h(
            avtale(1, 1, {T("1:1")}) +
            T("update dekkhotellreservasjon set dhr_or_ordrenr = 1001, dhr_innkallings_id = 7, "
              "dhr_innkalling_tid = '2026-10-10 08:00';"));
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(h.r("DHR_OR_ORDRENR").asInteger(), 1001);
        h.sql(T("update ordre set or_status = 3 where or_ordrenummer = 1001"));
        h.r("DHR_FRITEKST").setValue(T("Merket"));
        h.dm.tblDHReservasjon->post();
        // With all three links cleared, concat_ws gives just the free text. A single one left
        // would add a separator and a value.
        QCOMPARE(h.scalar(T("select concat_ws('|', dhr_fritekst, dhr_or_ordrenr, "
                            "dhr_innkallings_id, dhr_innkalling_tid) from dekkhotellreservasjon"))
                     .toString(),
                 T("Merket"));
    }

    // The link is written past the open dataset, which still shows none. The order store must make
    // the dataset read the row again without the agreement being reopened.
    void anOrderBookedOnLineShowsOnItsPeriod()
    {
        Hotell h(avtale(1, 1, {T("1:1")}));
        h.dm.ApneDekkhotellAvtale(1);
        QVERIFY(h.r("DHR_OR_ORDRENR").isNull());
        // As the order store links the period and asks for it to be read again.
        h.sql(T("update dekkhotellreservasjon set dhr_or_ordrenr = 1001"));
        // The order store is handed no data module and finds it through this global. It is reset
        // afterwards because h ends with the case.
        Maindatamodule = &h.dm;
        TOrdreLagringContext lagring;
        lagring.OppdaterDekkhotellReservasjon();
        Maindatamodule = nullptr;
        QCOMPARE(h.r("DHR_OR_ORDRENR").asInteger(), 1001);
    }

    // Status 3 already locks the period itself, while its order lines stay editable until status
    // 4.
    void aDeliveredPeriodIsLockedForTheUser()
    {
        Hotell h(avtale(1, 1, {T("1:3")}));
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(Hotell::refusal([&] { h.dm.tblDHReservasjon->edit(); }),
                 T("Det er ikke tillatt å endre en reservasjon som er utlevert/fakturert!"));
    }

    // Removing keeps the row and sets its status to 4 after a yes. A no leaves status 1. Both end
    // in a silent abort, since the record itself is never deleted.
    void removingAPeriodMarksItInvoiced_data()
    {
        QTest::addColumn<int>("svar");
        QTest::addColumn<int>("status");
        QTest::newRow("yes") << int(platform::Button::Yes) << 4;
        QTest::newRow("no") << int(platform::Button::No) << 1;
    }
    void removingAPeriodMarksItInvoiced()
    {
        QFETCH(int, svar);
        QFETCH(int, status);
        Hotell h(avtale(1, 1, {T("1:1")}));
        h.dm.ApneDekkhotellAvtale(1);
        h.prompt.answer(platform::Button(svar));
        QCOMPARE(Hotell::refusal([&] { h.dm.tblDHReservasjon->deleteRecord(); }), T("<abort>"));
        QCOMPARE(h.prompt.texts(), QStringList{T("Vil du fjerne denne registreringen!")});
        QCOMPARE(h.scalar(T("select dhr_status from dekkhotellreservasjon")).toInt(), status);
    }

    // The post is stopped because no location was given, and the row stays in editing so that it
    // can be completed.
    void aPeriodWithoutLocationIsNotStored()
    {
        Hotell h(avtale(1, 1, {}));
        h.dm.ApneDekkhotellAvtale(1);
        h.dm.tblDHReservasjon->append();
        QCOMPARE(Hotell::refusal([&] { h.dm.tblDHReservasjon->post(); }), T("<abort>"));
        const QStringList shown = h.prompt.texts();
        // Two prompts come in all; the one naming the required fields is the second, so it is read
        // at index 1.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1),
                 T("Feltene \"Mottatt dato\" og \"Lokasjon\" må fylles ut før du kan lagre!"));
        QVERIFY(h.dm.tblDHReservasjon->isEditing());
    }

    // The two grids have a sensor column each, and both follow the period's setting when an
    // agreement is opened and when the period is stored.
    void theSensorColumnsFollowThePeriod()
    {
        Hotell h(avtale(1, 1, {T("1:1")}) + T("update dekkhotellreservasjon set dhr_tpms = 1;"));
        FakeView view;
        // A column that already has a width keeps it: this one stays at 80, while the other starts
        // at 0 and is widened to 50. Switching the sensors off brings both to 0.
        view.widths[T("dbgDekkDBTableView1TPMSOK1")] = 80;
        h.dm.DekkhotellView = &view;
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(view.widths.value(T("dbgDekkDBTableView1TPMSOK1")), 80);
        QCOMPARE(view.widths.value(T("cxGridDBTableView2DHD_TPMS_OK")), 50);
        h.r("DHR_TPMS").setAsBoolean(false);
        h.dm.tblDHReservasjon->post();
        QCOMPARE(view.widths.value(T("dbgDekkDBTableView1TPMSOK1")), 0);
        QCOMPARE(view.widths.value(T("cxGridDBTableView2DHD_TPMS_OK")), 0);
    }

    // ---- tyres

    void aNewTyresSeasonFollowsTheDate_data()
    {
        // The default changes between 30 June and 1 July: new tyres are winter tyres in the first
        // half of the year and summer tyres in the second. The two middle rows pin that limit.
        QTest::addColumn<QDate>("dato");
        QTest::addColumn<bool>("sommer");
        QTest::newRow("March") << QDate(2026, 3, 15) << false;
        QTest::newRow("30 June") << QDate(2026, 6, 30) << false;
        QTest::newRow("1 July") << QDate(2026, 7, 1) << true;
        QTest::newRow("October") << QDate(2026, 10, 12) << true;
    }
    void aNewTyresSeasonFollowsTheDate()
    {
        QFETCH(QDate, dato);
        QFETCH(bool, sommer);
        // The season is chosen at the append, so the date must be fixed before it.
        pinDate(dato);
        Hotell h(avtale(1, 1, {T("1:1")}));
        h.dm.ApneDekkhotellAvtale(1);
        h.dm.tblDHDekk->append();
        QCOMPARE(h.d("DHD_SOMMER").asBoolean(), sommer);
        QCOMPARE(h.d("DHD_DHR_ID").asInteger(), 1);
        QCOMPARE(h.d("DHD_MERKE").asString(), T("-"));
        QCOMPARE(h.d("DHD_BREDDE").asFloat(), 0.0);
        // Studs are asked for in every row, and the post drops them when the tyre is a summer
        // tyre. In the March row the flag is stored as 1, in the October row as 0.
        h.d("DHD_PIGG").setAsBoolean(true);
        h.dm.tblDHDekk->post();
        // A summer tyre is never studded; a new tyre does not stamp its period.
        QCOMPARE(h.scalar(T("select dhd_pigg from dekkhotelldekk")).toInt(), sommer ? 0 : 1);
        QVERIFY(h.scalar(T("select dhr_dekk_oppdatert from dekkhotellreservasjon")).isNull());
    }

    void theDimensionShowsDecimalsOnlyWhenThere_data()
    {
        QTest::addColumn<double>("bredde");
        QTest::addColumn<double>("profil");
        QTest::addColumn<double>("hoyde");
        QTest::addColumn<QString>("vist");
        QTest::newRow("whole") << 205.0 << 55.0 << 16.0 << "205/55-16";
        QTest::newRow("profile with a fraction") << 205.0 << 55.5 << 16.0 << "205/55.5-16";
        QTest::newRow("width with a fraction") << 195.5 << 65.0 << 15.0 << "195.5/65-15";
    }
    // The arguments are width, profile and height in that order, and each drops its decimals by
    // itself: 205, 55.5 and 16 give "205/55.5-16". The separator is a point whatever the locale.
    void theDimensionShowsDecimalsOnlyWhenThere()
    {
        QFETCH(double, bredde);
        QFETCH(double, profil);
        QFETCH(double, hoyde);
        QFETCH(QString, vist);
        QCOMPARE(TMaindatamodule::Dimensjon(bredde, profil, hoyde), vist);
    }

    // Derived texts come from the flags: not summer with studs gives "M+S Pigg", without studs
    // "M+S". A tyre with neither metal flag has no rim text.
    void theTyreRowShowsItsKinds()
    {
        // The insert lists height ahead of profile, while the shown measure has the profile first:
        // 205, 16, 55.5 becomes "205/55.5-16".
        Hotell h(avtale(1, 1, {T("1:1")}) + T(R"(
insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_hoyde, dhd_profil, dhd_merke,
  dhd_monster, dhd_sommer, dhd_pigg, dhd_type, dhd_lettmetall, dhd_staal) values
  (1, 1, 205, 16, 55.5, 'Nokian', 6, 0, 1, 'Hakka', 1, 0),
  (2, 1, 195.5, 15, 65, 'Nokian', 6, 1, 0, 'Line', 0, 1),
  (3, 1, 205, 16, 55, 'Nokian', 6, 0, 0, 'R3', 0, 0);)"));
        h.dm.ApneDekkhotellAvtale(1);
        QStringList rows;
        for (h.dm.tblDHDekk->first(); !h.dm.tblDHDekk->eof(); h.dm.tblDHDekk->next())
            rows << h.d("Dimensjon").asString() + QLatin1Char('|') + h.d("Dekk").asString() +
                        QLatin1Char('|') + h.d("Felg").asString();
        QCOMPARE(rows, (QStringList{T("205/55.5-16|M+S Pigg|Lettmetallfelg"),
                                    T("195.5/65-15|Sommerdekk|Stålfelg"), T("205/55-16|M+S|")}));
        // The number of tyres is a derived value on the agreement row, counted here over the three
        // tyres of its one period.
        QCOMPARE(h.a("AntDekk").asInteger(), 3);
    }

    // A period with status 3 locks its tyres for adding, editing and deleting, and each action has
    // its own text.
    void tyresFollowTheirPeriodsStatus_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("add") << "insert"
                             << "Du kan ikke legge til dekk på en reservasjon som har status "
                                "\"Utlevert dekk/Fakturert\"!";
        QTest::newRow("edit") << "edit"
                              << "Du kan ikke redigere dekk på en reservasjon som har status "
                                 "\"Utlevert dekk/Fakturert\"!";
        QTest::newRow("delete") << "delete"
                                << "Du kan ikke slette dekk på en reservasjon som har status "
                                   "\"Utlevert dekk/Fakturert\"!";
    }
    void tyresFollowTheirPeriodsStatus()
    {
        QFETCH(QString, handling);
        QFETCH(QString, tekst);
        Hotell h(avtale(1, 1, {T("1:3")}) +
                 T("insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_hoyde, "
                   "dhd_profil, dhd_merke, dhd_monster, dhd_sommer, dhd_pigg, dhd_type) values "
                   "(1, 1, 205, 16, 55, 'Nokian', 6, 0, 0, 'R3');"));
        h.dm.ApneDekkhotellAvtale(1);
        platform::Table &d = *h.dm.tblDHDekk;
        const QString why = Hotell::refusal([&] {
            if (handling == QLatin1String("insert"))
                d.append();
            else if (handling == QLatin1String("edit"))
                d.edit();
            else
                d.deleteRecord();
        });
        QCOMPARE(why, tekst);
        // Still exactly one tyre, so neither the refused add nor the refused delete reached the
        // table.
        QCOMPARE(h.scalar(T("select count(*) from dekkhotelldekk")).toInt(), 1);
    }

    // Tyre 1 belongs to the open period 2 and tyre 2 to the invoiced period 1. The tyre table
    // therefore stands on tyre 1, and the query for the previous season holds tyre 2.
    void changingAStoredTyreStampsItsPeriod()
    {
        Hotell h(avtale(1, 1, {T("1:4"), T("2:1")}) + T(R"(
insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_hoyde, dhd_profil, dhd_merke,
  dhd_monster, dhd_sommer, dhd_pigg, dhd_type) values
  (1, 2, 205, 16, 55, 'Nokian', 6, 0, 0, 'R3'), (2, 1, 195, 15, 65, 'Michelin', 5, 1, 0, 'Primacy');)"));
        h.dm.ApneDekkhotellAvtale(1);
        h.d("DHD_MONSTER").setValue(5.5);
        h.dm.tblDHDekk->post();
        // The stamp is written from the current time, so it is compared with a margin of an hour
        // and not for equality.
        QCOMPARE(h.scalar(T("select count(*) from dekkhotellreservasjon where dhr_id = 2 and "
                            "dhr_dekk_oppdatert > now()::timestamp - interval '1 hour'"))
                     .toInt(),
                 1);
        // The previous season's tyre, with its measure typed the Norwegian way.
        platform::Query &f = *h.dm.qryForrigeSesong;
        QCOMPARE(f.recordCount(), 1);
        QCOMPARE(f.fieldByName(T("DHD_BREDDE")).asString(), T("195"));
        f.edit();
        // The comma is read by the Norwegian locale set in initTestCase() and must arrive in the
        // database as 4.5, not as 45 or a failed conversion.
        f.fieldByName(T("DHD_MONSTER")).setValue(T("4,5"));
        f.post();
        QCOMPARE(h.scalar(T("select dhd_monster from dekkhotelldekk where dhd_id = 2")).toDouble(),
                 4.5);
        // An edit through the previous-season query stamps the period that owns the tyre, which is
        // period 1, not the one currently open.
        QVERIFY(
            !h.scalar(T("select dhr_dekk_oppdatert from dekkhotellreservasjon where dhr_id = 1"))
                 .isNull());
    }

    // ---- order lines

    void theLineTotalTakesTheDiscount_data()
    {
        // The discount is a percentage of quantity times price: 2 at 500 is 1000, less 10 % gives
        // 900, and 4 at 100 is 400, less 10 % gives 360.
        QTest::addColumn<double>("antall");
        QTest::addColumn<double>("pris");
        QTest::addColumn<double>("rabatt");
        QTest::addColumn<double>("total");
        QTest::newRow("2 at 500, 10 %") << 2.0 << 500.0 << 10.0 << 900.0;
        QTest::newRow("4 at 100, 10 %") << 4.0 << 100.0 << 10.0 << 360.0;
        QTest::newRow("no discount") << 1.0 << 250.0 << 0.0 << 250.0;
    }
    void theLineTotalTakesTheDiscount()
    {
        QFETCH(double, antall);
        QFETCH(double, pris);
        QFETCH(double, rabatt);
        QFETCH(double, total);
        // QString::arg writes numbers with a decimal point regardless of the locale, so the values
        // stay valid SQL under the Norwegian setting.
        Hotell h(avtale(1, 1, {T("1:1")}) +
                 QStringLiteral("insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, "
                                "dho_antall, dho_pris, dho_rabattsats) values (1, 1, 'LAGRING', "
                                "%1, %2, %3);")
                     .arg(antall)
                     .arg(pris)
                     .arg(rabatt));
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(h.o("PrisTotalt").asFloat(), total);
    }

    // Order lines stay open one status longer than tyres: a delivered period still takes changes,
    // and only an invoiced one refuses them. The empty text in the first row means that the edit
    // is allowed.
    void linesFollowTheirPeriodsStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("delivered") << 3 << "";
        QTest::newRow("invoiced")
            << 4
            << "Du kan ikke redigere en ordrelinje på en reservasjon som har status \"Fakturert\"!";
    }
    void linesFollowTheirPeriodsStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, tekst);
        Hotell h(avtale(1, 1, {QStringLiteral("1:%1").arg(status)}) +
                 T("insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, dho_antall, "
                   "dho_pris) values (1, 1, 'LAGRING', 1, 500);"));
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(Hotell::refusal([&] { h.dm.tblDHOrdrelinje->edit(); }), tekst);
        // Adding and deleting are tried only on the invoiced period, where each must be refused
        // with its own text.
        if (status == 4) {
            QCOMPARE(Hotell::refusal([&] { h.dm.tblDHOrdrelinje->append(); }),
                     T("Du kan ikke legge til en ordrelinje på en reservasjon som har status "
                       "\"Fakturert\"!"));
            QCOMPARE(Hotell::refusal([&] { h.dm.tblDHOrdrelinje->deleteRecord(); }),
                     T("Du kan ikke slette en ordrelinje på en reservasjon som har status "
                       "\"Fakturert\"!"));
        }
    }

    // Choosing an article fills in the name and the price. The number is found regardless of case:
    // "lagring" gives the row LAGRING at 500.
    void aLineTakesTheArticleAndItsPrice()
    {
        Hotell h(avtale(1, 1, {T("1:1")}));
        h.dm.ApneDekkhotellAvtale(1);
        h.dm.tblDHOrdrelinje->append();
        QCOMPARE(h.o("DHO_ANTALL").asFloat(), 1.0);
        QVERIFY(h.o("DHO_SESONGVARE").asBoolean());
        h.o("DHO_VA_ID").setValue(T("lagring"));
        QCOMPARE(h.o("DHO_BETEGNELSE").asString(), T("Dekklagring"));
        QCOMPARE(h.o("DHO_PRIS").asFloat(), 500.0);
        h.dm.tblDHOrdrelinje->post();
        // An unknown number is refused and the one before stays.
        h.o("DHO_VA_ID").setValue(T("VASK"));
        // The failed number must not blank the field or wipe the article already chosen, which the
        // check for VASK confirms.
        QCOMPARE(Hotell::refusal([&] { h.o("DHO_VA_ID").setValue(T("FINNES")); }), T("<abort>"));
        QCOMPARE(h.prompt.texts(),
                 QStringList{T("Varenummer FINNES finnes ikke i databasen.\nDu må registrere varen "
                               "i varearkivet før du bruker den på en ordre")});
        QCOMPARE(h.o("DHO_VA_ID").asString(), T("VASK"));
        h.o("DHO_ANTALL").setValue(2);
        h.dm.tblDHOrdrelinje->post();
        QCOMPARE(
            h.scalar(T("select concat_ws('|', dho_va_id, dho_betegnelse, dho_antall, dho_pris) "
                       "from dekkhotellordrelinje"))
                .toString(),
            T("VASK|Dekkvask|2|100"));
        // Priced anew.
        h.sql(T("update vare set va_prisut = 120 where va_id = 'VASK'"));
        // Stored lines are given the article's present price and written back, so the database has
        // 120 although the line was saved at 100.
        h.dm.OppdterDekkhotellOrdrelinjer();
        QCOMPARE(h.scalar(T("select dho_pris from dekkhotellordrelinje")).toDouble(), 120.0);
    }

    // The customer belongs to group 4 and gets the head office's terms. V1 costs 80 in the shop's
    // own register, so a price of 100 can only have come from the central database.
    void aCentrallyManagedLineTakesTheHeadOfficesPrice()
    {
        // The customer goes in ahead of the agreement that names it, and replaces the default
        // customer 500.
        Hotell h(T("insert into kundegruppe (kg_id, kg_navn) values (4, 'Flåte');"
                   "insert into kunde (ku_id, ku_navn, ku_kg_id) values (10, 'Kjedekunde', 4);") +
                 avtale(1, 1, {T("1:1")}, 10));
        testsupport::CentralDatabase hk;
        hk.fillSample();
        // The shop's settings must point at the central database before ConnectUlmaro() is called,
        // since that is where the connection is opened.
        hk.pointShop(*h.dm.dbMain);
        Driftsmodus().UlmaroStyrt = true;
        Sesjon().LoginAnNavn = T("Kari");
        h.dm.ConnectUlmaro();
        QVERIFY(h.dm.dbUlmaro->isOpen());
        h.dm.ApneDekkhotellAvtale(1);
        h.dm.tblDHOrdrelinje->append();
        h.o("DHO_VA_ID").setValue(T("V1"));
        QCOMPARE(h.o("DHO_PRIS").asFloat(), 100.0);
        QCOMPARE(h.o("DHO_RABATTSATS").asFloat(), 15.0);
        QCOMPARE(h.o("DHO_KOSTPRIS").asFloat(), 60.0);
        // 100 less 15 % gives 85, so the central discount reaches the derived total as well.
        QCOMPARE(h.o("PrisTotalt").asFloat(), 85.0);
        // An article the head office does not price gets nothing.
        h.o("DHO_VA_ID").setValue(T("VASK"));
        // The shop's own price for VASK is 100, but it is not used as a fallback. The values left
        // over from V1 must be cleared too.
        QCOMPARE(h.o("DHO_PRIS").asFloat(), 0.0);
        QCOMPARE(h.o("DHO_RABATTSATS").asFloat(), 0.0);
        QCOMPARE(h.o("DHO_KOSTPRIS").asFloat(), 0.0);
        h.dm.tblDHOrdrelinje->cancel();
    }

    // ---- derived values

    void theSeasonFollowsTheReceipt_data()
    {
        // The season is read from the month of receipt: tyres received from September through
        // February are summer tyres, and those from March through August are winter tyres. The
        // rows sit at or near those limits.
        QTest::addColumn<QString>("mottatt");
        QTest::addColumn<QString>("type");
        QTest::newRow("September") << "2026-09-20"
                                   << "Sommer";
        QTest::newRow("March") << "2026-03-20"
                               << "Vinter";
        QTest::newRow("August") << "2026-08-31"
                                << "Vinter";
        QTest::newRow("February") << "2026-02-01"
                                  << "Sommer";
    }
    void theSeasonFollowsTheReceipt()
    {
        QFETCH(QString, mottatt);
        QFETCH(QString, type);
        // Replaces the date that avtale() gives, since the type depends on the receipt and not on
        // today's date.
        Hotell h(
            avtale(1, 1, {T("1:1")}) +
            QStringLiteral("update dekkhotellreservasjon set dhr_dato_inn = '%1';").arg(mottatt));
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(h.a("Dekktype").asString(), type);
        QCOMPARE(h.a("Lokasjon").asString(), T("A1"));
        QCOMPARE(h.a("Lager").asString(), T("Avdeling"));
    }

    // ---- locations

    void locationsShowTheirUse()
    {
        // Periods with status 4 do not count as use. A1 has one open period and one invoiced, so
        // it counts once, while A2 has two open periods from different agreements.
        Hotell h(avtale(1, 1, {T("1:1:A1")}) + avtale(2, 1, {T("2:2:A2")}, 501) +
                 avtale(3, 1, {T("3:1:A2"), T("4:4:A1")}, 501));
        platform::Query &l = *h.dm.tblDHLokasjon;
        l.close();
        l.open();
        QStringList rows;
        for (l.first(); !l.eof(); l.next())
            rows << QStringList{l.fieldByName(T("DHL_ID")).asString(),
                                l.fieldByName(T("ResId")).asString(),
                                l.fieldByName(T("AvtaleId")).asString(),
                                l.fieldByName(T("Kundenavn")).asString(),
                                l.fieldByName(T("Brukt")).asBoolean() ? T("1") : T("0")}
                        .join(QLatin1Char('|'));
        // One open period shows its own id, agreement and customer. With more than one these would
        // be ambiguous, so the ids are blank and a count takes the place of the name. B1 has none
        // and is unused.
        QCOMPARE(rows, (QStringList{T("A1|1|1|Ola Nordmann|1"),
                                    T("A2|||2 dekkhotell på denne lokasjonen|1"), T("B1||||0")}));
        // A used location stays; an unused one goes at once.
        QVERIFY(l.locate(T("DHL_ID"), T("A1")));
        QCOMPARE(Hotell::refusal([&] { l.deleteRecord(); }),
                 T("Du kan ikke slette en lokasjon som er i bruk!"));
        QVERIFY(l.locate(T("DHL_ID"), T("B1")));
        // An unused location is deleted without a question, and unlike agreements and periods the
        // row really goes.
        QCOMPARE(Hotell::refusal([&] { l.deleteRecord(); }), QString());
        QCOMPARE(h.scalar(T("select string_agg(dhl_id, ',' order by dhl_id) from "
                            "dekkhotellokasjon"))
                     .toString(),
                 T("A1,A2"));
        // Once its periods are invoiced A1 is free, but the periods still name it.
        h.sql(T("update dekkhotellreservasjon set dhr_status = 4 where dhr_dhl_id = 'A1'"));
        l.close();
        l.open();
        QVERIFY(l.locate(T("DHL_ID"), T("A1")));
        QVERIFY(!l.fieldByName(T("Brukt")).asBoolean());
        // Brukt alone does not decide: any period that still names the location, invoiced or not,
        // blocks the delete.
        QCOMPARE(Hotell::refusal([&] { l.deleteRecord(); }),
                 T("Du kan ikke slette en lokasjon som er i bruk!"));
        QVERIFY(l.locate(T("DHL_ID"), T("A1")));
        // The refused delete must leave the query usable, so a new location is added through it at
        // once.
        l.append();
        l.fieldByName(T("DHL_ID")).setValue(T("C1"));
        l.fieldByName(T("DHL_NAVN")).setValue(T("Container"));
        l.post();
        QCOMPARE(l.fieldByName(T("DHL_ID")).asString(), T("C1"));
        QCOMPARE(
            h.scalar(T("select dhl_navn from dekkhotellokasjon where dhl_id = 'C1'")).toString(),
            T("Container"));
    }

    // ---- the refresh chain

    void aRefreshReachesTheOthersOnce_data()
    {
        // Each row starts the chain from another dataset, named by its object name. The result
        // must be the same whichever one the refresh begins at.
        QTest::addColumn<QString>("fra");
        QTest::newRow("agreement") << "tblDHAvtale";
        QTest::newRow("period") << "tblDHReservasjon";
        QTest::newRow("tyres") << "tblDHDekk";
        QTest::newRow("lines") << "tblDHOrdrelinje";
    }
    void aRefreshReachesTheOthersOnce()
    {
        QFETCH(QString, fra);
        Hotell h(avtale(1, 1, {T("1:1")}));
        h.dm.ApneDekkhotellAvtale(1);
        // The lookup is by object name, so a renamed dataset shows up here and not as a null
        // pointer further down.
        platform::Dataset *start = h.dm.findChild<platform::Dataset *>(fra);
        QVERIFY(start);
        // Tyres and lines are read again whole; the agreement and the period by their row,
        // which the change of the stored period's text shows.
        QMap<QString, int> reads;
        // The hook counts refreshes per dataset. The lambda refers to the local map, so it must
        // not be used after the case ends.
        for (platform::Dataset *ds : {static_cast<platform::Dataset *>(h.dm.tblDHDekk),
                                      static_cast<platform::Dataset *>(h.dm.tblDHOrdrelinje)})
            ds->beforeRefresh = [&reads](platform::Dataset &d) { ++reads[d.objectName()]; };
        // Changed past the datasets, so the new texts can appear only if both rows are read again
        // from the database.
        h.sql(T("update dekkhotellreservasjon set dhr_fritekst = 'ny'; update dekkhotellavtale "
                "set dha_deres_ref = 'ny';"));
        start->refresh();
        // Each dataset refreshes the others, so without a guard the chain would go round again.
        // Exactly one read shows that it reaches everyone and then stops.
        QCOMPARE(reads.value(T("tblDHDekk")), 1);
        QCOMPARE(reads.value(T("tblDHOrdrelinje")), 1);
        QCOMPARE(h.r("DHR_FRITEKST").asString(), T("ny"));
        QCOMPARE(h.a("DHA_DERES_REF").asString(), T("ny"));
        // The handlers are back: a second refresh runs the chain again.
        reads.clear();
        start->refresh();
        QCOMPARE(reads.value(T("tblDHDekk")), 1);
        QCOMPARE(reads.value(T("tblDHOrdrelinje")), 1);
    }

    // ---- the customer's mobile number

    void aNewMobileIsOfferedToOpenAgreements_data()
    {
        // Two agreements take one question, four take a second confirmation. A no to either
        // question leaves every agreement untouched: yes then no on four gives no updates at all.
        QTest::addColumn<int>("avtaler");
        QTest::addColumn<QList<int>>("svar");
        QTest::addColumn<int>("spurt");
        QTest::addColumn<bool>("oppdatert");
        QTest::newRow("two, yes") << 2 << QList<int>{int(platform::Button::Yes)} << 1 << true;
        QTest::newRow("two, no") << 2 << QList<int>{int(platform::Button::No)} << 1 << false;
        QTest::newRow("four, yes twice")
            << 4 << QList<int>{int(platform::Button::Yes), int(platform::Button::Yes)} << 2 << true;
        QTest::newRow("four, then no")
            << 4 << QList<int>{int(platform::Button::Yes), int(platform::Button::No)} << 2 << false;
        QTest::newRow("none") << 0 << QList<int>{} << 0 << false;
    }
    // The closed agreement 9 is present in each row. In the "none" row it is the only one, and no
    // question may come.
    void aNewMobileIsOfferedToOpenAgreements()
    {
        QFETCH(int, avtaler);
        QFETCH(QList<int>, svar);
        QFETCH(int, spurt);
        QFETCH(bool, oppdatert);
        QString sql;
        for (int i = 1; i <= avtaler; ++i)
            sql += avtale(i, 1, {});
        // A closed agreement is left alone.
        sql += avtale(9, 3, {});
        Hotell h(sql);
        // Answers are queued in the order in which the questions come, ahead of the call that asks
        // them.
        for (int b : svar)
            h.prompt.answer(platform::Button(b));
        h.dm.SjekkOmMobilSkalOppdateresDekkhotell(500, T("99999999"));
        QCOMPARE(h.prompt.texts().size(), spurt);
        if (spurt > 0)
            QCOMPARE(h.prompt.texts().first(),
                     QStringLiteral("Det finnes %1 aktiv(e) Dekkhotellavtaler på denne kunden i "
                                    "Dekkhotellet ditt. Vil du oppdatere den/disse med det nye "
                                    "mobilnummeret?")
                         .arg(avtaler));
        if (spurt > 1)
            QCOMPARE(h.prompt.texts().at(1),
                     QStringLiteral("Er du helt sikker på at du vil oppdatere %1 aktiv(e) "
                                    "Dekkhotellavtaler på denne kunden i Dekkhotellet ditt? "
                                    "Samtlige av disse vil da få samme mobilnummer!")
                         .arg(avtaler));
        // Counted over the whole table, so the closed agreement would make the number one too high
        // if it were updated.
        QCOMPARE(h.scalar(T("select count(*) from dekkhotellavtale where dha_innkalling_mobil = "
                            "'99999999'"))
                     .toInt(),
                 oppdatert ? avtaler : 0);
    }

    // No answer is queued although the customer has an open agreement, since without the tyre mode
    // the check must return before asking.
    void theMobileQuestionIsForTyreInstallationsOnly()
    {
        Driftsmodus().DekkInstalled = false;
        Driftsmodus().StandardInstalled = true;
        Hotell h(avtale(1, 1, {}));
        h.dm.SjekkOmMobilSkalOppdateresDekkhotell(500, T("99999999"));
        QVERIFY(h.prompt.texts().isEmpty());
    }

    // ---- print rows

    void thePrintRowsFollowTheAgreementAndPeriod()
    {
        // The vehicle is found by number, its type approval through T1, and the make through code
        // 7, which leads to Volvo. Agreement 2 is moved to a number that has no vehicle row.
        Hotell h(avtale(1, 1, {T("1:1")}) + avtale(2, 1, {T("2:1")}) + T(R"(
update dekkhotellavtale set dha_regnr = 'XY99999' where dha_id = 2;
insert into bilmerke (bm_navn, bm_typegodmerkeid) values ('Volvo', 7);
insert into motorvogndb.typegodkjenning (tg_id, tg_merkekode, tg_modellnavn, tg_stddekkforan,
  tg_minliforan, tg_minhastforan, tg_stddekkbak, tg_minlibak, tg_minhastbak)
  values ('T1', 7, 'V70', '205/55R16', '91', 'V', '225/50R16', '92', '');
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id)
  values ('AB12345', 'YV1234', 20080315, 0, 'T1');)"));
        h.dm.ApneDekkhotellAvtale(1);
        QCOMPARE(h.a("Bilmerke").asString(), T("Volvo"));
        // The vehicle's year is stored as 0, so the year comes from the first registration:
        // 20080315 gives 2008, and the print row shows the same date as 15.03.2008.
        QCOMPARE(h.a("Aarsmodell").asInteger(), 2008);
        // The text is put together from the dimension, the load index and the speed code of the
        // front axle: 205/55R16, 91 and V.
        QCOMPARE(h.a("StdDekk").asString(), T("f:205/55R16 91V"));
        QCOMPARE(h.a("StdDekkBak").asString(), T("b:225/50R16 92V"));
        platform::Query &p = *h.dm.qryDHAvtale;
        p.open();
        QCOMPARE(p.recordCount(), 1);
        QCOMPARE(p.fieldByName(T("Reg1Gang")).asString(), T("15.03.2008"));
        QCOMPARE(p.fieldByName(T("RegAar")).asInteger(), 2008);
        QCOMPARE(p.fieldByName(T("bm_navn")).asString(), T("Volvo"));
        QCOMPARE(p.fieldByName(T("ku_navn")).asString(), T("Ola Nordmann"));
        // The print row also carries columns from the settings row, which is why its field names
        // are checked for credentials below.
        QCOMPARE(p.fieldByName(T("in_av_ku_id")).asInteger(), 100);
        platform::Query &m = *h.dm.qryDHMottak;
        m.open();
        // No credential of the settings row or of a service reaches a form.
        {
// The column list calls one of two macros for each settings column. The first expands to nothing
// and the second to the quoted name with a comma, so the list ends up holding just the columns
// marked as secret.
#define MOLVEX_INGEN(kolonne)
#define MOLVEX_HEMMELIG(kolonne) QStringLiteral(#kolonne),
            const QStringList hemmelige{MOLVEX_INNSTILL_KOLONNER(MOLVEX_INGEN, MOLVEX_HEMMELIG)};
#undef MOLVEX_INGEN
#undef MOLVEX_HEMMELIG
            // A second net by wording, for columns that come from other tables and so are not in
            // the settings list.
            static const QRegularExpression legitimasjon(
                QStringLiteral("passord|password|secret|token|nokkel|apikey"),
                QRegularExpression::CaseInsensitiveOption);
            // Goes over the fields the queries actually deliver, so a column that is later added
            // to either one is checked without changing this case.
            for (platform::Query *ds : {&p, &m})
                for (int i = 0; i < ds->fieldCount(); ++i) {
                    const QString navn = ds->field(i).name();
                    QVERIFY2(!hemmelige.contains(navn, Qt::CaseInsensitive) &&
                                 !legitimasjon.match(navn).hasMatch(),
                             qPrintable(ds->objectName() + QLatin1Char('.') + navn));
                }
        }
        QCOMPARE(m.fieldByName(T("dha_id")).asInteger(), 1);
        // A vehicle the register lacks still gives the row.
        h.dm.ApneDekkhotellAvtale(2);
        // Both queries are still open from before. They must move to agreement 2 by themselves
        // when it is opened, without being closed here.
        QCOMPARE(p.recordCount(), 1);
        QCOMPARE(p.fieldByName(T("dha_regnr")).asString(), T("XY99999"));
        // The vehicle values are null while the agreement's own values are there, so a missing
        // vehicle must not filter the row away.
        QVERIFY(p.fieldByName(T("Reg1Gang")).isNull());
        QCOMPARE(m.recordCount(), 1);
        QCOMPARE(m.fieldByName(T("dha_id")).asInteger(), 2);
    }
};

// Supplies main() with a Qt application object. The class is declared in a source file, so its
// generated meta-object code has to be included after it.
QTEST_MAIN(tst_Dekkhotell)
#include "tst_dekkhotell.moc"
