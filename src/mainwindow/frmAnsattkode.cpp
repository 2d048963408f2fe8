/*
 * Looks up the typed or scanned code at each change of the field and signs the employee in on a
 * match. A match is first written to innlogget_ansatt, then copied to the session, and only then
 * does the dialog accept. VinduKanLukkes is the shared gate: closeEvent() and reject() refuse
 * until edAnsattkodeChange() has set it. The main window's two timers stand still from the first
 * edit until a code succeeds.
 */
#include "frmAnsattkode.h"
#include "foundation/Sesjon.h"

#include "MainWindowParts.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "frmMain.h"
#include "platform/prompt.h"
#include "ui_frmAnsattkode.h"

#include <QCloseEvent>
#include <QScreen>
#include <QSqlQuery>
#include <QStyle>
#include <QTimer>

TfrmAnsattkode::TfrmAnsattkode(QWidget *parent) : QDialog(parent), ui(new Ui::frmAnsattkode)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAnsattkode"));
    // CustomizeWindowHint with only the title hint leaves the title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    ui->imgLaas->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(48, 48));
    connect(ui->edAnsattkode, &QLineEdit::textChanged, this,
            [this] { platform::guarded([this] { edAnsattkodeChange(); }); });
}

TfrmAnsattkode::~TfrmAnsattkode()
{
    delete ui;
}

void TfrmAnsattkode::setPrompt(const QString &prompt)
{
    ui->lmeldingsTeskt->setText(prompt);
}

void TfrmAnsattkode::edAnsattkodeChange()
{
    if (frmMain) {
        if (frmMain->tAppOnIdle)
            frmMain->tAppOnIdle->stop();
        if (frmMain->tClock)
            frmMain->tClock->stop();
    }
    // Cleared on each edit, so every early return below leaves the dialog locked.
    VinduKanLukkes = false;
    const QString code = ui->edAnsattkode->text();
    if (code.isEmpty() || !Maindatamodule || !Maindatamodule->dbMain)
        return;

    platform::Connection &db = *Maindatamodule->dbMain;
    int anId = 0, raId = 0, avKuId = 0;
    try {
        QSqlQuery q = db.exec(QStringLiteral("select an_id, an_ra_id, an_av_ku_id from ansatt "
                                             "where an_sluttet = 0 and AN_DEKKHOTELL_RESSURS = 0 "
                                             "and an_kode = :kode"),
                              {{QStringLiteral("kode"), code}});
        // No match is the normal state while a code is half typed, so it gives no message.
        if (!q.next())
            return;
        anId = q.value(0).toInt();
        raId = q.value(1).toInt();
        avKuId = q.value(2).toInt();
        // The employee's department counts only if it exists in avdeling. Otherwise the id becomes
        // 0 and the stored setting IN_AV_KU_ID takes over, with 0 as the last resort.
        if (!db.scalar(QStringLiteral("select 1 from avdeling where av_ku_id = :id"),
                       {{QStringLiteral("id"), avKuId}})
                 .isValid())
            avKuId = 0;
        if (avKuId == 0)
            avKuId = InnstillLagret(&db).IN_AV_KU_ID().intOr(0);
        const QString name =
            db.scalar(QStringLiteral("select an_navn from ansatt where an_id = :id"),
                      {{QStringLiteral("id"), anId}})
                .toString();

        const QString spId = frmMain ? Sesjon().CurrentSqlSpId : QString();
        const QString login = frmMain ? Sesjon().CurrentSqlLogin : QString();
        // An empty or non-numeric id becomes 0, which is also the value used when there is no main
        // window.
        const int spid = spId.toInt();
        platform::Transaction t(db);
        const QVariantMap keys{{QStringLiteral("an"), anId},
                               {QStringLiteral("spid"), spid},
                               {QStringLiteral("login"), login}};
        const bool exists =
            db.scalar(QStringLiteral("select 1 from innlogget_ansatt where ia_an_id = :an and "
                                     "ia_spid = :spid and ia_domain_user = :login"),
                      keys)
                .isValid();
        // The same employee, connection id and login only get a new login time. Any other
        // combination first removes the rows of this connection id, so the insert leaves it with
        // one employee. Both statements share the transaction.
        if (exists) {
            db.exec(QStringLiteral("update innlogget_ansatt set ia_login_time = "
                                   "statement_timestamp()::timestamp where ia_an_id = :an and "
                                   "ia_spid = :spid and ia_domain_user = :login"),
                    keys);
        } else {
            db.exec(QStringLiteral("delete from innlogget_ansatt where ia_spid = :spid"),
                    {{QStringLiteral("spid"), spid}});
            db.exec(QStringLiteral("insert into innlogget_ansatt (ia_an_id, ia_domain_user, "
                                   "ia_login_time, ia_spid) values (:an, :login, "
                                   "statement_timestamp()::timestamp, :spid)"),
                    keys);
        }
        t.commit();

        // The session is filled after the commit, so a failed write leaves the previous employee
        // in place there.
        if (frmMain) {
            Sesjon().LoginAnId = anId;
            Sesjon().LoginRaId = raId;
            Sesjon().LoginAvKuId = avKuId;
            Sesjon().LoginAnNavn = name;
        }
    } catch (const platform::Error &e) {
        // After an error the dialog stays open and locked with the timers stopped; the next edit
        // tries again.
        platform::showError(e.message());
        return;
    }

    VinduKanLukkes = true;
    if (frmMain) {
        if (frmMain->tAppOnIdle)
            frmMain->tAppOnIdle->start();
        StartClock(*frmMain);
    }
    accept();
}

// The flag alone decides. QDialog's own handler, which would go through reject(), is not called.
void TfrmAnsattkode::closeEvent(QCloseEvent *event)
{
    if (VinduKanLukkes)
        event->accept();
    else
        event->ignore();
}

void TfrmAnsattkode::reject()
{
    // Escape does not close it before a valid code.
    if (VinduKanLukkes)
        QDialog::reject();
}

void TfrmAnsattkode::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the whole screen: on 1920 by 1080 at the origin, a 400 by 200 dialog moves to
    // 760, 440.
    if (const QScreen *s = screen())
        move(s->geometry().center() - rect().center());
    ui->edAnsattkode->setFocus();
}
