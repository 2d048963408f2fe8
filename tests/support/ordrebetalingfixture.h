/*
 * Sets up a small shop in a test database and drives the real payment dialog over it. The
 * constructor loads the rows, opens the order module and makes the dialog; a test then calls
 * locate(), works the dialog through run() with type, click and chooseOther in its steps, and
 * checks the outcome with payments(), column() and status(), which query the database directly.
 */
#pragma once

#include "orders/OrdreDataModule.h"
#include "ordretestcontext.h"
#include "payments/frmOrdrebetaling.h"
#include "platform/data/field.h"
#include "scriptedprompt.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace testsupport {

// Order 10 of a small shop has one line of 361.00 at 25 % VAT: 451.25 to pay.
inline const char *ordrebetalingShopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 1);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode) values ('B1', 'Ventil', 5, 0, 1);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_av_ku_id, an_ra_id) values (7, 'Kari', 100, null);
update innstill set in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 500;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato,
  or_status, or_mvasats, or_an_id, or_internfaktura, or_vare_alltid_med)
  values (10, 1010, 500, 1, 1, 100, localtimestamp, 2, 25, 7, 0, 1);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr)
  values (90001, 10, 'B1', 1, 1, 361, 0, 1, 'STK', 1);
)";

// The order module's context with a document folder of the test's own.
class OrdrebetalingContext : public OrdreTestContext
{
public:
    // Fixed here, so setting the base class's `ulmaro` has no effect; likewise `dok` below
    // replaces its `dokPath`.
    bool UlmaroStyrt() const override { return false; }
    QString dok;
    QString DokPath() const override { return dok; }
};

// The payment dialog over that shop, in the environment `Miljo`, worked as a clerk
// would: `run` shows it and hands it to the steps.
template <class Miljo> struct OrdrebetalingFixture : OrdreTestModuler
{
    QTemporaryDir dok;
    OrdrebetalingContext ctx;
    Miljo miljo;
    ScriptedPrompt prompt;
    std::unique_ptr<TfrmOrdrebetaling> dlg;

    // `extra` is SQL run after the shop's rows in the same script, so it can add to them or change
    // them.
    explicit OrdrebetalingFixture(const QString &extra = QString())
    {
        openMain(QString::fromUtf8(ordrebetalingShopRows) + extra);
        // Set before the order module gets the context, so that it never sees an empty document
        // path.
        ctx.dok = dok.path();
        openOrdre(&ctx);
        dlg = std::make_unique<TfrmOrdrebetaling>();
        dlg->SetMiljo(&miljo);
    }
    // The dialog and the order module were given the addresses of `miljo` and `ctx`, which are
    // destroyed before the base class gets to its own close(). Both users therefore go here, the
    // dialog first; close() then clears the globals and ends the main data module.
    ~OrdrebetalingFixture()
    {
        dlg.reset();
        om.reset();
        close();
    }
    // run() does not do this itself; a test calls it first to put the module on the order.
    bool locate() { return om->LocateOrder(QStringLiteral("OR_ID"), 10); }
    // Runs the dialog; `steps` works it while it is shown. -1: it stayed open.
    int run(const std::function<void(TfrmOrdrebetaling &)> &steps)
    {
        // The handler holds `steps` by reference and is good only during this call. The name has
        // to be that of the payment dialog, since the cast below is unchecked.
        prompt.onDialog(QStringLiteral("frmOrdrebetaling"), [&](QDialog &d) {
            d.show();
            steps(static_cast<TfrmOrdrebetaling &>(d));
            // Visibility tells whether the steps closed the dialog, so it is read before hide().
            // Accepting gives 1, rejecting 0, and a dialog still open -1.
            const int r = d.isVisible() ? -1 : d.result();
            d.hide();
            return r;
        });
        return dlg->Execute();
    }
    // Finds a widget by object name and type. A wrong name or type ends the test program, so
    // callers use the result without a null check.
    template <class W> W *w(const char *name)
    {
        W *x = dlg->template findChild<W *>(QString::fromLatin1(name));
        if (!x)
            qFatal("no widget %s", name);
        return x;
    }
    void type(const char *edit, const QString &text)
    {
        auto *e = w<QLineEdit>(edit);
        // Selecting first makes the keys replace the old text. An empty `text` sends no key and
        // leaves the field as it was.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // A disabled button ignores the click without any failure, so the effect has to be checked
    // afterwards.
    void click(const char *button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void chooseOther(const QString &name)
    {
        auto *c = w<QComboBox>("cxAnnenBetLookup");
        // The name must match exactly; an unknown one gives -1, which clears the choice instead of
        // failing.
        c->setCurrentIndex(c->findText(name));
    }
    // The order's payments as "form amount card" in the order they were written.
    QStringList payments()
    {
        QStringList out;
        QSqlQuery q = dm->dbMain->exec(
            QStringLiteral("select be_bf_id, be_belop, coalesce(be_ko_id, -1) from betaling "
                           "where be_or_id = 10 order by be_id"));
        // A payment of 451.25 in form 1 without a card reads "1 451.25 -1".
        while (q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble(), 0, 'f', 2)
                       .arg(q.value(2).toInt());
        return out;
    }
    // The name is put into the SQL text as it stands, so pass only a column name written in the
    // test.
    QVariant column(const char *c)
    {
        return dm->dbMain->scalar(
            QStringLiteral("select %1 from ordre where or_id = 10").arg(QLatin1String(c)));
    }
    // The shop's rows start the order at 2; a null would read as 0.
    int status() { return column("or_status").toInt(); }
};

} // namespace testsupport
