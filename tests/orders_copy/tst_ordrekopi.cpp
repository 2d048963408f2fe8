/*
 * Runs copying, crediting, moving of lines and service orders against a real database and checks
 * both the stored rows and the questions asked. Most tests follow one path: build a Fixture, let
 * kilde write order 50, locate it, queue the answers to the coming prompts, call TOrdreKopi, then
 * compare the result with the source. Answers must be queued before the call, because the prompts
 * come up inside it. Moving differs from copying in that the call only prepares a new order, and
 * the lines change owner when that order is posted.
 */
#include "ordretestcontext.h"
#include "fixture.h"
#include "foundation/Driftsmodus.h"
#include "orders/OrdreKopi.h"
#include "testenv.h"

#include <QDate>
#include <QDialog>
#include <QLocale>
#include <ctime>

using namespace platform;
using namespace copytest;

namespace {

// Order 50 with three lines stored out of id order, a sub-line under the first, two
// mechanics on the first line and one appointment.
void kilde(Fixture &f, int status)
{
    // A number exists only from status 2 upwards, so a quote starts without one. The copies are
    // later checked not to carry 1050.
    f.ordre(50, status, status >= 2 ? QStringLiteral("1050") : QString());
    // Workshop material, freight and discount get different amounts, so a wrong total points to
    // the part that was dropped or counted twice.
    f.sql(QStringLiteral(
        "update ordre set or_arbeid = 10, or_frakt = 20, or_rabatt = 5, or_oreavrunding = 0.4, "
        "or_faktfritekst = 'Takk', or_fritekst = 'Notat', or_tilbudfritekst = 'Tilbud', "
        "or_bilregnr = 'AB12345', or_kmstand = 12000 where or_id = 50"));
    // Only an invoiced source has these three values. The number 777 is what a credit note is
    // later expected to hold in or_fakt_ref.
    if (status >= 4)
        f.sql(
            QStringLiteral("update ordre set or_fakturanr = 777, or_fakturadato = localtimestamp, "
                           "or_forfallsdato = localtimestamp + interval '14 days' "
                           "where or_id = 50"));
    // Line numbers rise 1, 2, 3 while the ids fall 905, 903, 901. A copy that walked the lines by
    // id would start with Olje instead of Dekk and be caught.
    f.linje(905, 50, QStringLiteral("A1"), QStringLiteral("Dekk"), 2, 100, 1);
    f.linje(903, 50, QStringLiteral("C3"), QStringLiteral("Ventil"), 4, 10, 2, 905);
    f.linje(901, 50, QStringLiteral("B2"), QStringLiteral("Olje"), 1, 50, 3);
    // The quantity 0.254 has one decimal more than the copy is expected to keep, so it shows the
    // rounding to 0.25. The appointment has its alarm on and colour 255, both of which a credit
    // note must change.
    f.sql(QStringLiteral(
        "insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall, olm_antall_faktisk) "
        "values (905, 7, 1.5, 1.5), (905, 8, 0.254, 0.5);"
        "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm, ab_farge) "
        "values (61, 8, 50, '2026-12-20 08:00', '2026-12-20 09:30', 1, 255);"));
}

// The first question expected from actiKopierOrdreExecute, kept in one place because several tests
// compare the whole list of prompts with it.
QString sporsmal(bool kreditnota)
{
    return kreditnota ? T("Vil du lage en kreditnota (evt. faktura hvis kreditnota) av den du har "
                          "på skjermen ?")
                      : T("Vil du kopiere ordren du har på skjermen?");
}

} // namespace

class tst_OrdreKopi : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Runs once before the first test, and env then lives as long as the test object, so the tests
    // share one environment while each builds its own Fixture.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // The cases copy without a card terminal unless they say otherwise.
    void init() { Driftsmodus().bBankterminalActive = false; }

    // The action names decide the kind of copy, so renaming an action without changing the mapping
    // fails here.
    void actionsName()
    {
        QCOMPARE(TOrdreKopi::KopiTypeForAction(QStringLiteral("actiKopierOrdre")),
                 TOrdreKopiType::Kopi);
        QCOMPARE(TOrdreKopi::KopiTypeForAction(QStringLiteral("actiKopierTilNyttTilbud")),
                 TOrdreKopiType::Tilbud);
        QCOMPARE(TOrdreKopi::KopiTypeForAction(QStringLiteral("actiLagKreditnota")),
                 TOrdreKopiType::Kreditnota);
    }

    // Each kind of copy from each kind of source: new ids for header and lines, the
    // lines in their order, the status, the number and the message.
    void copies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("bank");
        // From here on the columns hold expectations: the copy's status, whether it gets an order
        // number, and the closing question.
        QTest::addColumn<int>("nyStatus");
        QTest::addColumn<bool>("nummer");
        QTest::addColumn<QString>("melding"); // %1: the number, or the id without one

        const int kopi = int(TOrdreKopiType::Kopi), tilbud = int(TOrdreKopiType::Tilbud),
                  kredit = int(TOrdreKopiType::Kreditnota);
        const QString kopiert = T("Kopiert til tilbud %1\nVil du se det på skjermen nå ?");
        const QString ordre = T("Ordren er kopiert, og har ordrenummer %1\nVil du se den på "
                                "skjermen nå ?");
        const QString kreditnota = T("Kreditnota er laget, og har ordrenummer %1\nVil du se den "
                                     "på skjermen nå ?");
        QTest::newRow("quote copied") << 1 << kopi << false << 1 << false << kopiert;
        // An invoiced source at status 4 falls back to 2 in the copy and draws a new number, since
        // the copy is an order that has not been invoiced.
        QTest::newRow("invoiced order copied") << 4 << kopi << false << 2 << true << ordre;
        QTest::newRow("order to a new quote") << 2 << tilbud << false << 1 << false << kopiert;
        QTest::newRow("bank terminal active") << 2 << kopi << true << 2 << true << ordre;
        // A credit note of a quote reaches status 2 but stays without an order number, so its
        // message shows the id instead.
        QTest::newRow("credit note of a quote") << 1 << kredit << false << 2 << false << kreditnota;
    }
    void copies()
    {
        QFETCH(int, status);
        QFETCH(int, type);
        QFETCH(bool, bank);
        QFETCH(int, nyStatus);
        QFETCH(bool, nummer);
        QFETCH(QString, melding);
        Fixture f;
        kilde(f, status);
        // This is a global switch that outlives the fixture. It is safe to leave set because init
        // puts it back to false before each data row.
        Driftsmodus().bBankterminalActive = bank;
        QVERIFY(f.locate(50));
        TOrdreKopi k(*f.om, f.c());
        // The first Yes answers the question about copying, the second the question about showing
        // the copy.
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::Yes);
        const auto kind = TOrdreKopiType(type);
        const int ny = k.actiKopierOrdreExecute(kind);
        QVERIFY(ny > 0);
        QVERIFY(ny != 50);
        const bool kredit = kind == TOrdreKopiType::Kreditnota;

        const QString hent = QStringLiteral("select %1 from ordre where or_id = %2");
        // Reads a single column from the database for a given order id, so the same helper serves
        // the copy and, further down, the source.
        auto v = [&](const char *col, int id) {
            return f.scalar(hent.arg(QString::fromLatin1(col)).arg(id));
        };
        QCOMPARE(v("or_status", ny).toInt(), nyStatus);
        const QVariant nr = v("or_ordrenummer", ny);
        QCOMPARE(!nr.isNull(), nummer);
        if (nummer)
            QVERIFY(nr.toInt() != 1050);
        // Comparing the full list also proves that no other question was raised. The placeholder
        // is filled with the number if there is one, otherwise with the new id.
        QCOMPARE(f.prompt.texts(),
                 (QStringList{sporsmal(kredit), melding.arg(nummer ? nr.toInt() : ny)}));
        // The invoice data and the delivery date are the copy's own.
        for (const char *col :
             {"or_fakturanr", "or_fakturadato", "or_forfallsdato", "or_levdato", "or_motreferanse"})
            QVERIFY2(v(col, ny).isNull(), col);
        // The source is dated three days ago, so today's date cannot have been carried over.
        QCOMPARE(v("or_dato", ny).toDateTime().date(), QDate::currentDate());
        QCOMPARE(v("or_an_id", ny).toInt(), 7); // the employee signed in
        QCOMPARE(v("or_bilregnr", ny).toString(), QStringLiteral("AB12345"));
        QCOMPARE(v("or_kmstand", ny).toInt(), 12000);
        QCOMPARE(v("or_tilbudfritekst", ny).toString(), QStringLiteral("Tilbud"));
        // The invoice text survives the copy except when the bank terminal is active.
        QCOMPARE(v("or_faktfritekst", ny).isNull(), bank);
        // The note 'Notat' follows only a credit note. An ordinary copy or a new quote starts with
        // an empty one.
        QCOMPARE(v("or_fritekst", ny).isNull(), !kredit);
        // A credit note reverses signs throughout, so the same expected amounts serve every row
        // when multiplied by this factor: freight 20 becomes -20.
        const double s = kredit ? -1 : 1;
        QCOMPARE(v("or_arbeid", ny).toDouble(), 10 * s);
        QCOMPARE(v("or_frakt", ny).toDouble(), 20 * s);
        QCOMPARE(v("or_rabatt", ny).toDouble(), 5 * s);

        // New line ids, the lines in the source's order with their numbers and quantities.
        const QStringList ids = f.column(
            QStringLiteral("select ol_id from ordrelinje where ol_or_id = %1 order by ol_id")
                .arg(ny));
        QCOMPARE(ids.size(), 3);
        for (const QString &id : ids)
            QVERIFY(!QStringList({"901", "903", "905"}).contains(id));
        // Each line is packed as name, line number, delivered and ordered. Sorting by id and still
        // finding 1, 2, 3 shows that new ids were handed out in line order, unlike the source's.
        QCOMPARE(f.column(QStringLiteral("select ol_navn || ':' || ol_linjenr || ':' || ol_levert "
                                         "|| ':' || ol_bestilt from ordrelinje where ol_or_id = %1 "
                                         "order by ol_id")
                              .arg(ny)),
                 kredit ? QStringList({"Dekk:1:-2:-2", "Ventil:2:-4:-4", "Olje:3:-1:-1"})
                        : QStringList({"Dekk:1:2:2", "Ventil:2:4:4", "Olje:3:1:1"}));
        // The sub-line hangs under the copy of its mother line.
        QCOMPARE(f.scalar(QStringLiteral("select ol_mor_ol_id from ordrelinje where ol_or_id = %1 "
                                         "and ol_navn = 'Ventil'")
                              .arg(ny))
                     .toString(),
                 ids.first());
        // The mechanics hang on the copied first line, with signs following the copy: 0.254
        // becomes 0.25, or -0.25 in a credit note. The actual quantity 0.5 needs no rounding.
        QCOMPARE(f.column(QStringLiteral("select olm_an_id || ':' || olm_antall || ':' || "
                                         "olm_antall_faktisk from ordrelinjemekaniker where "
                                         "olm_ol_id = %1 order by olm_an_id")
                              .arg(ids.first())),
                 kredit ? QStringList({"7:-1.5:-1.5", "8:-0.25:-0.5"})
                        : QStringList({"7:1.5:1.5", "8:0.25:0.5"}));
        // The source is as it was.
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 50")), 3);
        QCOMPARE(v("or_status", 50).toInt(), status);
        // The stored totals of the copy follow its lines, workshop material, freight and
        // discount: 1.25 * (200 + 40 + 50 + 10 + 20 - 5).
        QCOMPARE(v("round(or_sum_inkl_mva::numeric + or_sum_oreavr::numeric, 2)", ny).toDouble(),
                 393.75 * s);
        // Yes: the copy is on the screen.
        QCOMPARE(f.h("OR_ID").asInteger(), ny);
        QCOMPARE(f.om->qryOrdrelinje->rowCount(), 3);
    }

    // "Lag kreditnota..." of an invoice: status 2, negated amounts, both references, the
    // appointment copied white without alarm; a second attempt asks first.
    void creditNoteOfAnInvoice()
    {
        Fixture f;
        kilde(f, 4);
        QVERIFY(f.locate(50));
        // The total must be positive for the source to count as an invoice. The test for crediting
        // a credit note checks for a negative one at the same point.
        QVERIFY(f.om->Totals().SUM_INKL_MVA > 0);
        TOrdreKopi k(*f.om, f.c());
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::No); // stay on the invoice
        const int ny = k.actiKopierOrdreExecute(TOrdreKopiType::Kreditnota);
        QVERIFY(ny > 0);
        // A null number would read as 0, which is why the check below asks for more than zero as
        // well as for something other than 1050.
        const int nr =
            f.count(QStringLiteral("select or_ordrenummer from ordre where or_id = %1").arg(ny));
        QVERIFY(nr > 0 && nr != 1050);
        QCOMPARE(f.count(QStringLiteral("select or_status from ordre where or_id = %1").arg(ny)),
                 2);
        // The references cross: the credit note holds the invoice number 777, while the invoice
        // holds the credit note's order number, not its id.
        QCOMPARE(f.count(QStringLiteral("select or_fakt_ref from ordre where or_id = %1").arg(ny)),
                 777);
        QCOMPARE(f.count(QStringLiteral("select or_fakt_ref from ordre where or_id = 50")), nr);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje where ol_or_id = %1 and "
                                        "ol_levert < 0 and ol_bestilt < 0")
                             .arg(ny)),
                 3);
        // The rounding amount is reversed too, from 0.4 to -0.4.
        QCOMPARE(
            f.scalar(QStringLiteral("select or_oreavrunding from ordre where or_id = %1").arg(ny))
                .toDouble(),
            -0.4);
        // Employee and times pass over unchanged, while the alarm goes from 1 to 0 and the colour
        // from 255 to 16777215.
        QCOMPARE(f.column(QStringLiteral("select ab_an_id || ' ' || to_char(ab_fra, 'HH24:MI') || "
                                         "'-' || to_char(ab_til, 'HH24:MI') || ' ' || ab_alarm || "
                                         "' ' || ab_farge from avtalebok where ab_or_id = %1")
                              .arg(ny)),
                 QStringList{QStringLiteral("8 08:00-09:30 0 16777215")});
        QCOMPARE(f.prompt.texts().last(),
                 T("Kreditnota er laget, og har ordrenummer %1\nVil du se den på skjermen nå ?")
                     .arg(nr));
        // The invoice stays on the screen, read again with its new reference.
        QCOMPARE(f.h("OR_ID").asInteger(), 50);
        // The reference was written to the database during the copy, so the record on the screen
        // shows it only after being read again.
        QCOMPARE(f.h("OR_FAKT_REF").asInteger(), nr);

        // Again: the question, and No makes nothing.
        f.prompt.clear();
        const int ordrer = f.count(QStringLiteral("select count(*) from ordre"));
        f.prompt.answer(Button::No);
        // Zero is the result when no order was made, and the order count taken just before
        // confirms it.
        QCOMPARE(k.actiKopierOrdreExecute(TOrdreKopiType::Kreditnota), 0);
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Denne fakturaen er allerede kreditert på ordrenummer: %1 Vil du "
                               "kreditere den en gang til?")
                                 .arg(nr)});
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordre")), ordrer);

        // Yes to both: a second credit note, and the invoice keeps pointing at the first.
        f.prompt.clear();
        // Three answers are needed now: credit once more, make the credit note, and do not show
        // it.
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::No);
        const int ny2 = k.actiKopierOrdreExecute(TOrdreKopiType::Kreditnota);
        QVERIFY(ny2 > ny);
        QCOMPARE(f.prompt.texts().at(1), sporsmal(true));
        // The second credit note also refers to 777, but the invoice has room for one reference
        // and keeps the number of the first.
        QCOMPARE(f.count(QStringLiteral("select or_fakt_ref from ordre where or_id = 50")), nr);
        QCOMPARE(f.count(QStringLiteral("select or_fakt_ref from ordre where or_id = %1").arg(ny2)),
                 777);
    }

    // Crediting a credit note gives an invoice-to-be with positive quantities: no
    // question about an earlier credit, no reference to an invoice, and the credit
    // note keeps pointing at the invoice it credits.
    void creditNoteOfACreditNote()
    {
        Fixture f;
        kilde(f, 4);
        QVERIFY(f.locate(50));
        TOrdreKopi k(*f.om, f.c());
        // Kopier makes the copy without asking anything, so no answers are queued for it. The new
        // order is not current afterwards and has to be located.
        const int kredit = k.Kopier(TOrdreKopiType::Kreditnota);
        QVERIFY(f.locate(kredit));
        QVERIFY(f.om->Totals().SUM_INKL_MVA < 0);
        // Two answers are enough, although the credit note already has 777 in or_fakt_ref. That
        // reference points back to an invoice and must not be taken as a sign of an earlier
        // credit.
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::No);
        const int ny = k.actiKopierOrdreExecute(TOrdreKopiType::Kreditnota);
        QVERIFY(ny > kredit);
        QCOMPARE(f.prompt.texts().first(), sporsmal(true));
        // Two reversals bring the quantities back to positive: 2 becomes -2 in the credit note and
        // 2 here.
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje where ol_or_id = %1 and "
                                        "ol_levert > 0")
                             .arg(ny)),
                 3);
        // Tested with isNull because count would turn a null into 0 and hide the difference.
        QVERIFY(f.scalar(QStringLiteral("select or_fakt_ref from ordre where or_id = %1").arg(ny))
                    .isNull());
        QCOMPARE(
            f.count(QStringLiteral("select or_fakt_ref from ordre where or_id = %1").arg(kredit)),
            777);
    }

    void creditNoteRefusedOrDeclined_data()
    {
        QTest::addColumn<bool>("ulmaro");
        QTest::addColumn<int>("intern");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("declined") << false << 0 << QStringList{sporsmal(true)};
        // Refusal takes both conditions, central management and an internal order. The next row
        // drops the first and gets the usual question.
        QTest::newRow("internal order, centrally managed")
            << true << 1 << QStringList{T("Det er ikke lov å kreditere internordrer!")};
        QTest::newRow("internal order, own shop") << false << 1 << QStringList{sporsmal(true)};
    }
    void creditNoteRefusedOrDeclined()
    {
        QFETCH(bool, ulmaro);
        QFETCH(int, intern);
        QFETCH(QStringList, texts);
        Fixture f;
        // The order module holds a pointer to ctx, so changing the flag after the fixture is built
        // still reaches it.
        f.ctx.ulmaro = ulmaro;
        kilde(f, 4);
        f.sql(
            QStringLiteral("update ordre set or_internfaktura = %1 where or_id = 50").arg(intern));
        QVERIFY(f.locate(50));
        TOrdreKopi k(*f.om, f.c());
        // The No belongs to the confirmation question. In the refused case the message is the only
        // text expected, so the question must not follow it.
        f.prompt.answer(Button::No);
        QCOMPARE(k.actiKopierOrdreExecute(TOrdreKopiType::Kreditnota), 0);
        QCOMPARE(f.prompt.texts(), texts);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordre")), 1);
        // No counter row may exist afterwards, which shows that a declined or refused copy does
        // not draw an id or an order number.
        QCOMPARE(f.count(QStringLiteral("select count(*) from ledigid where li_navn in "
                                        "('OR_ID', 'OL_ID', 'OR_ORDRENUMMER')")),
                 0);
    }

    // A statement failing anywhere in the copy leaves no order, line, appointment,
    // mechanics row, counter step or changed source behind, and the error passes on.
    void failureMidCopyLeavesNothing_data()
    {
        QTest::addColumn<QString>("trigger"); // the body's condition on NEW
        QTest::addColumn<QString>("table");
        // The condition lets the Dekk line in first, so there is already a header and a line to
        // undo when Ventil fails.
        QTest::newRow("second line") << "new.ol_navn = 'Ventil'"
                                     << "ordrelinje";
        QTest::newRow("mechanics") << "new.olm_an_id = 8"
                                   << "ordrelinjemekaniker";
        QTest::newRow("appointment") << "true"
                                     << "avtalebok";
        // Fires when an update changes the order number, which comes late enough that the
        // invoice's new reference must be undone as well.
        QTest::newRow("the copy's number, after the source points at it")
            << "new.or_ordrenummer is distinct from old.or_ordrenummer"
            << "ordre";
        // Order 50 is left out so that only the copy's own totals can set off the failure.
        QTest::newRow("the copy's stored totals")
            << "new.or_id <> 50 and new.or_sum_inkl_mva is distinct from old.or_sum_inkl_mva"
            << "ordre";
    }
    void failureMidCopyLeavesNothing()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, table);
        Fixture f;
        kilde(f, 4);
        // Known start values make a lost rollback visible: a single id drawn would leave OR_ID at
        // something other than 100.
        f.sql(QStringLiteral("insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100), "
                             "('OL_ID', 200), ('Ab_ID', 300), ('OR_ORDRENUMMER', 400)"));
        // The trigger is created after kilde, since it would otherwise stop the source rows
        // themselves. Orders use an update trigger because their conditions compare new with old,
        // and an insert has no old row.
        f.sql(QStringLiteral(
                  "create function feil() returns trigger language plpgsql as $$ "
                  "begin if %1 then raise exception 'injisert feil'; end if; "
                  "return new; end $$; "
                  "create trigger feil before %2 on %3 for each row execute function feil();")
                  .arg(trigger,
                       table == QLatin1String("ordre") ? QStringLiteral("update")
                                                       : QStringLiteral("insert"),
                       table));
        QVERIFY(f.locate(50));
        TOrdreKopi k(*f.om, f.c());
        // One answer is enough, because the error ends the call before the question about showing
        // the copy.
        f.prompt.answer(Button::Yes);
        bool feilet = false;
        try {
            k.actiKopierOrdreExecute(TOrdreKopiType::Kreditnota);
        } catch (const DatabaseError &e) {
            // The text is checked so that some other database error does not pass for the injected
            // one.
            feilet = e.message().contains(QStringLiteral("injisert feil"));
        }
        QVERIFY(feilet);
        // The transaction must be closed before the counts below. PostgreSQL rejects further
        // queries in a failed transaction until it is rolled back.
        QVERIFY(!f.c().inTransaction());
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordre")), 1);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje")), 3);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinjemekaniker")), 2);
        QCOMPARE(f.count(QStringLiteral("select count(*) from avtalebok")), 1);
        QCOMPARE(f.column(QStringLiteral("select li_navn || '=' || li_nesteid from ledigid where "
                                         "li_navn in ('OR_ID', 'OL_ID', 'Ab_ID', 'OR_ORDRENUMMER') "
                                         "order by li_nesteid")),
                 QStringList({"OR_ID=100", "OL_ID=200", "Ab_ID=300", "OR_ORDRENUMMER=400"}));
        QVERIFY(
            f.scalar(QStringLiteral("select or_fakt_ref from ordre where or_id = 50")).isNull());
        // The invoice is still current and readable.
        QCOMPARE(f.h("OR_ID").asInteger(), 50);
        QCOMPARE(f.h("OR_STATUS").asInteger(), 4);
    }

    // Moving marked lines: the refusals, and a confirmed move that leaves the source
    // with its other lines, their totals and nothing of the moved lines.
    void moveRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("text");
        // Each row breaks just one condition and meets the other two, so the message shows which
        // check refused the move.
        QTest::newRow("unsaved edits")
            << 2 << true << true
            << T("Ordren/endringer i ordren må lagres før du kan starte overføring av ordrelinjer "
                 "til ny ordre!");
        QTest::newRow("a quote") << 1 << false << true
                                 << T("Ordren må være i status \"Ordre\" for å kunne overføre "
                                      "ordrelinjer til ny ordre!");
        QTest::newRow("no line selected")
            << 2 << false << false
            << T("Du må minst velge en ordrelinje for overføring til ny ordre!");
    }
    void moveRefused()
    {
        QFETCH(int, status);
        QFETCH(bool, edit);
        QFETCH(bool, selected);
        QFETCH(QString, text);
        Fixture f;
        kilde(f, status);
        QVERIFY(f.locate(50));
        if (edit) {
            // Changing a field without posting leaves the dataset in edit state, which is what the
            // first refusal looks for.
            f.om->tblOrdre->edit();
            f.h("OR_KUNDEREF").setValue(QStringLiteral("Endret"));
        }
        TOrdreKopi k(*f.om, f.c());
        QVector<TValgtOrdrelinje> valgte;
        if (selected)
            valgte << TValgtOrdrelinje{901, QStringLiteral("Olje")};
        QVERIFY(!k.Flyttmarkerteordrelinjertilnyordre1Click(valgte));
        QCOMPARE(f.prompt.texts(), QStringList{text});
        // Ids left here would be picked up by the next order stored, so a refusal must leave the
        // list empty.
        QVERIFY(f.lc.valgte.isEmpty());
        QCOMPARE(f.h("OR_ID").asInteger(), 50);
    }

    void moveDeclinedKeepsNoLineChosen()
    {
        Fixture f;
        kilde(f, 2);
        // A leftover id shows that the list is emptied even when the user declines, and not only
        // after a completed move.
        f.lc.valgte = QStringList{QStringLiteral("12345")}; // left from before
        QVERIFY(f.locate(50));
        TOrdreKopi k(*f.om, f.c());
        QString tekst;
        // The handler takes the place of the user. It keeps the window title for the check below
        // and closes the dialog as rejected.
        f.prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &d) {
            tekst = d.windowTitle();
            return int(QDialog::Rejected);
        });
        QVERIFY(!k.Flyttmarkerteordrelinjertilnyordre1Click({{901, QStringLiteral("Olje")}}));
        QCOMPARE(tekst, T("Flytting av ordrelinjer"));
        QVERIFY(f.lc.valgte.isEmpty());
        QVERIFY(!f.om->tblOrdre->isEditing());
        QCOMPARE(f.h("OR_ID").asInteger(), 50);
    }

    void moveToNewOrderLeavesSourceConsistent()
    {
        Fixture f;
        kilde(f, 2);
        // Without workshop material the source's total rests on the remaining line, freight and
        // discount alone.
        f.sql(QStringLiteral("update ordre set or_arbeid = 0 where or_id = 50"));
        QVERIFY(f.locate(50));
        f.om->FiksReskontro();
        TOrdreKopi k(*f.om, f.c());
        f.prompt.onDialog(QStringLiteral("frmConfirmDialog"),
                          [&](QDialog &) { return int(QDialog::Accepted); });
        // The tyre line is chosen; its valve sub-line goes with it.
        QVERIFY(k.Flyttmarkerteordrelinjertilnyordre1Click({{905, QStringLiteral("Dekk")}}));
        QCOMPARE(f.lc.valgte, QStringList({"905", "903"}));
        // So far nothing has moved: a new order is open for insert and the chosen ids wait in
        // lc.valgte until it is posted.
        QCOMPARE(f.om->tblOrdre->state(), DatasetState::Insert);
        // The id is already assigned in insert state, so it can be read before the order is
        // stored.
        const int ny = f.h("OR_ID").asInteger();
        f.h("OR_STATUS").setValue(2);
        f.h("OR_KU_ID").setValue(500);
        f.h("OR_LB_ID").setValue(2);
        f.h("OR_BT_ID").setValue(3);
        f.om->tblOrdre->post();
        QVERIFY(f.lc.valgte.isEmpty());

        // The lines keep their ids 903 and 905, since moving changes the order they belong to,
        // where copying makes new rows.
        QCOMPARE(f.column(QStringLiteral("select ol_id from ordrelinje where ol_or_id = %1 "
                                         "order by ol_id")
                              .arg(ny)),
                 QStringList({"903", "905"}));
        QCOMPARE(f.column(QStringLiteral("select ol_id from ordrelinje where ol_or_id = 50")),
                 QStringList{QStringLiteral("901")});
        // The mechanics' split belongs to the line, wherever it went.
        QCOMPARE(f.count(QStringLiteral(
                     "select count(*) from ordrelinjemekaniker where olm_ol_id = 905")),
                 2);
        // The source's stored totals are its remaining line's with freight and discount:
        // 1.25 * (50 + 20 - 5).
        QCOMPARE(f.scalar(QStringLiteral("select round(or_sum_inkl_mva::numeric + "
                                         "or_sum_oreavr::numeric, 2) from ordre where or_id = 50"))
                     .toDouble(),
                 81.25);
        // The moved lines give 1.25 * (200 + 40) = 300. The source's freight and discount stay
        // behind.
        QCOMPARE(f.scalar(QStringLiteral("select round(or_sum_inkl_mva::numeric + "
                                         "or_sum_oreavr::numeric, 2) from ordre where or_id = %1")
                              .arg(ny))
                     .toDouble(),
                 300.0);
        // The new order is current; the hooks are gone (a later store is plain).
        QCOMPARE(f.h("OR_ID").asInteger(), ny);
        // With the selection used up, a second post must store the field and leave the same order
        // current.
        f.om->tblOrdre->edit();
        f.h("OR_KUNDEREF").setValue(QStringLiteral("Ny"));
        f.om->tblOrdre->post();
        QCOMPARE(f.h("OR_ID").asInteger(), ny);
    }

    // A new order given up takes no lines, nor does the next one stored.
    void moveCancelledMovesNothing()
    {
        Fixture f;
        kilde(f, 2);
        QVERIFY(f.locate(50));
        TOrdreKopi k(*f.om, f.c());
        f.prompt.onDialog(QStringLiteral("frmConfirmDialog"),
                          [&](QDialog &) { return int(QDialog::Accepted); });
        QVERIFY(k.Flyttmarkerteordrelinjertilnyordre1Click({{901, QStringLiteral("Olje")}}));
        QCOMPARE(f.lc.valgte, QStringList{QStringLiteral("901")});
        // Giving up the insert has to clear the selection, or the ids would wait for whichever
        // order is posted next.
        f.om->tblOrdre->cancel();
        QVERIFY(f.lc.valgte.isEmpty());
        f.om->NyOrdre();
        const int ny = f.h("OR_ID").asInteger();
        f.h("OR_STATUS").setValue(2);
        f.h("OR_KU_ID").setValue(500);
        f.h("OR_LB_ID").setValue(2);
        f.h("OR_BT_ID").setValue(3);
        f.om->tblOrdre->post();
        QCOMPARE(
            f.count(QStringLiteral("select count(*) from ordrelinje where ol_or_id = %1").arg(ny)),
            0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 50")), 3);
    }

    // The service order: status 0 on the booked date, the lines as they are without the
    // mechanics, one appointment whose reminder follows the shop's setting.
    void serviceOrder_data()
    {
        QTest::addColumn<int>("sms");
        QTest::newRow("every appointment reminded") << 1;
        QTest::newRow("no reminders") << 0;
    }
    void serviceOrder()
    {
        QFETCH(int, sms);
        Fixture f;
        kilde(f, 4);
        // The setting is changed after the modules were opened, so the expected reminder depends
        // on this value being read from here on.
        f.sql(QStringLiteral("update innstill set in_sms_alle_avtaler = %1").arg(sms));
        QVERIFY(f.locate(50));
        TOrdreKopi k(*f.om, f.c());
        const QDateTime fra(QDate(2027, 3, 1), QTime(10, 0));
        const QDateTime til(QDate(2027, 3, 1), QTime(11, 30));
        // The first date is left empty, and the order is then dated by the start of the
        // appointment, 2027-03-01 10:00.
        const int ny = k.KopierTilServiceOrdre(QDateTime(), fra, til);
        QVERIFY(ny > 0);
        // Unlike actiKopierOrdreExecute, this call asks nothing, and the invoice stays current.
        QVERIFY(f.prompt.texts().isEmpty());
        QCOMPARE(f.h("OR_ID").asInteger(), 50); // not shown
        // Joining a null with || makes the whole string null in SQL, so coalesce writes a dash
        // instead. The result reads as status 0, no number, the booked time, employee 8 rather
        // than the signed-in 7, and no texts or reference.
        QCOMPARE(
            f.column(QStringLiteral("select or_status || ' ' || coalesce(or_ordrenummer::text, "
                                    "'-') || ' ' || to_char(or_dato, 'YYYY-MM-DD HH24:MI') || "
                                    "' ' || or_an_id || ' ' || coalesce(or_fritekst, '-') || "
                                    "' ' || coalesce(or_tilbudfritekst, '-') || ' ' || "
                                    "coalesce(or_fakt_ref::text, '-') from ordre where or_id = %1")
                         .arg(ny)),
            QStringList{QStringLiteral("0 - 2027-03-01 10:00 8 - - -")});
        QCOMPARE(f.column(QStringLiteral("select ol_navn || ':' || ol_levert from ordrelinje "
                                         "where ol_or_id = %1 order by ol_id")
                              .arg(ny)),
                 QStringList({"Dekk:2", "Ventil:4", "Olje:1"}));
        // Counted through the new order's lines, because the source's two mechanics rows still
        // exist and must not be included.
        QCOMPARE(
            f.count(QStringLiteral("select count(*) from ordrelinjemekaniker m join "
                                   "ordrelinje l on l.ol_id = m.olm_ol_id where l.ol_or_id = %1")
                        .arg(ny)),
            0);
        // Both %1 markers take the same value, so alarm and SMS follow the setting together. A
        // single row also shows that the source's appointment in December 2026 was not copied
        // along.
        QCOMPARE(
            f.column(QStringLiteral("select ab_an_id || ' ' || to_char(ab_fra, 'YYYY-MM-DD "
                                    "HH24:MI') || ' ' || to_char(ab_til, 'HH24:MI') || ' ' || "
                                    "ab_alarm || ' ' || ab_sms || ' ' || ab_farge from avtalebok "
                                    "where ab_or_id = %1")
                         .arg(ny)),
            QStringList{QStringLiteral("8 2027-03-01 10:00 11:30 %1 %1 12615935").arg(sms)});
    }
};

QTEST_MAIN(tst_OrdreKopi)
#include "tst_ordrekopi.moc"
