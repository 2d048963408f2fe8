/*
 * Runs a dialog that shows account pages by address and sends single messages. The page buttons
 * build an address and pass it to vis, which remembers it for btnOppdater and hands it to
 * SideLaster, the embedded browser or, for sign-up alone, the desktop's browser. Sending gathers
 * defaults from the active window and the order, runs the compose dialog, waits for the service's
 * outcome and then stores a document before showing the sent page. The caller sets btnMain and
 * OrdreId beforehand, since they steer button state and logging.
 */
#include "frmSMSkonto.h"

#include "SmsKilde.h"
#include "SmsKontoSider.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "frmNySMS.h"
#include "platform/Conversions.h"
#include "platform/idletime.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/secrets.h"
#include "platform/widgets/webview.h"
#include "services/SmsKlient.h"
#include "ui_frmSMSkonto.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>

namespace {

QString kontoPassord()
{
    // Both spellings are registered because the password also travels inside page addresses: "a&b"
    // becomes "a%26b" there, which the plain text would not match.
    const QString p = Innstill().IN_SMSPASSORD();
    platform::registerSecret(p);
    platform::registerSecret(QString::fromLatin1(QUrl::toPercentEncoding(p)));
    return p;
}

} // namespace

std::function<void(const QUrl &)> TfrmSMSkonto::SideLaster;

TfrmSMSkonto::TfrmSMSkonto(QWidget *parent) : QDialog(parent), ui(new Ui::frmSMSkonto)
{
    ui->setupUi(this);
    btnSaldo = ui->btnSaldo;
    btnUavsendte = ui->btnUavsendte;
    btnSendte = ui->btnSendte;
    btnSendSMS = ui->btnSendSMS;
    btnOppdater = ui->btnOppdater;
    btnLukk = ui->btnLukk;
    btnRegistrer = ui->btnRegistrer;
    lblNettleser = ui->lblNettleser;
    btnRegistrer->hide();
    lblNettleser->hide();

    // Each click goes through platform::guarded, so the handlers themselves can throw.
    const auto knapp = [this](QPushButton *b, void (TfrmSMSkonto::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { platform::guarded([&] { (this->*f)(); }); });
    };
    knapp(btnSaldo, &TfrmSMSkonto::btnSaldoClick);
    knapp(btnUavsendte, &TfrmSMSkonto::btnUavsendteClick);
    knapp(btnSendte, &TfrmSMSkonto::btnSendteClick);
    knapp(btnSendSMS, &TfrmSMSkonto::btnSendSMSClick);
    knapp(btnOppdater, &TfrmSMSkonto::btnOppdaterClick);
    knapp(btnRegistrer, &TfrmSMSkonto::btnRegistrerClick);
    connect(btnLukk, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSMSkonto::~TfrmSMSkonto()
{
    delete ui;
}

int TfrmSMSkonto::Execute()
{
    // FormShow reads btnMain, so btnMain must be set before Execute is called.
    FormShow();
    return platform::prompts().execDialog(*this);
}

void TfrmSMSkonto::FormShow()
{
    const bool konto = btnMain < 5;
    for (QPushButton *b : {btnSaldo, btnUavsendte, btnSendte, btnSendSMS, btnOppdater})
        b->setEnabled(konto);
}

// Creates the browser on first use and keeps it for later pages. When it is unavailable,
// WebBrowser1 stays null, the reason is put in the label, and the next page request tries again;
// vis relies on both the null and the text.
void TfrmSMSkonto::lagNettleser()
{
    if (WebBrowser1)
        return;
    if (const QString hvorfor = platform::WebView::unavailableReason(); !hvorfor.isEmpty()) {
        lblNettleser->setText(hvorfor);
        lblNettleser->show();
        return;
    }
    WebBrowser1 = new platform::WebView(ui->pnlNettleser);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    ui->vlNettleser->addWidget(WebBrowser1);

    auto *meny = new QMenu(WebBrowser1);
    meny->setObjectName(QStringLiteral("pmWebBrowser1"));
    QAction *saldo = meny->addAction(S("SMS Saldo"));
    saldo->setObjectName(QStringLiteral("pmiSmsSaldo"));
    connect(saldo, &QAction::triggered, this,
            [this] { platform::guarded([&] { btnSaldoClick(); }); });
    WebBrowser1->setContextMenu(meny);

    connect(WebBrowser1, &platform::WebView::loadFailed, this, [this](const QUrl &adresse) {
        WebBrowser1->setHtml(SmsKontoSider::Feilside(adresse));
    });
    // The label shown here stays up until vis hides it on the next load, which is what pressing
    // btnOppdater triggers.
    connect(WebBrowser1, &platform::WebView::rendererStopped, this, [this] {
        lblNettleser->setText(
            S("Nettleseren som viser SMS-kontoen stoppet (mangler maskinen grafikkstøtte?). "
              "Trykk \"Oppdater\" for å prøve igjen."));
        lblNettleser->show();
    });
}

void TfrmSMSkonto::vis(const QUrl &adresse, bool medPassord)
{
    // Stored before the branches, so btnOppdater can repeat the request whichever way the page was
    // shown.
    m_adresse = adresse;
    if (SideLaster) {
        SideLaster(adresse);
        return;
    }
    lagNettleser();
    if (WebBrowser1) {
        lblNettleser->hide();
        WebBrowser1->load(adresse);
    } else if (!medPassord) {
        // The sign-up page carries no password: the desktop's browser may show it.
        platform::launcher().openUrl(adresse);
        // The sentence is added to the reason lagNettleser has just set. That call replaces the
        // text each time, so repeated clicks do not pile up sentences. An address with a password
        // never gets here; then only the reason is shown.
        lblNettleser->setText(lblNettleser->text() +
                              S("\nRegistreringssiden er åpnet i nettleseren din."));
    }
}

void TfrmSMSkonto::visKontoside(int side)
{
    vis(SmsKontoSider::Adresse(Innstill().IN_SMSURL().text(), SmsKontoSider::Side(side),
                               Innstill().IN_SMSKUNDENR().text(), kontoPassord()),
        true);
}

void TfrmSMSkonto::btnSaldoClick()
{
    visKontoside(int(SmsKontoSider::Side::Saldo));
}

void TfrmSMSkonto::btnUavsendteClick()
{
    visKontoside(int(SmsKontoSider::Side::Utboks));
}

void TfrmSMSkonto::btnSendteClick()
{
    visKontoside(int(SmsKontoSider::Side::Sendte));
}

void TfrmSMSkonto::btnOppdaterClick()
{
    // Before the first page request the address is an empty QUrl, which is not valid, so the
    // button does nothing.
    if (m_adresse.isValid())
        vis(m_adresse, true);
}

void TfrmSMSkonto::btnRegistrerClick()
{
    vis(SmsKontoSider::Registrering(Innstill().IN_SMS_REGISTRERING_URL().text()), false);
}

void TfrmSMSkonto::btnSendSMSClick()
{
    TfrmNySMS dlg(this);
    dlg.setObjectName(QStringLiteral("frmNySMS"));
    // The widest customer range, used when the window names no customer. A customer 1234 narrows
    // both ends to 1234, and p1 == p2 then marks the single-customer case.
    int p1 = 0, p2 = 999999999;

    // What the active window hands over.
    TSmsVindusregel regel;
    // A missing main window, or an active window that is no TSmsKilde, gives null from the cast
    // and leaves regel at its defaults.
    if (auto *kilde = dynamic_cast<TSmsKilde *>(Hovedvindu ? Hovedvindu->AktivtDokkvindu()
                                                           : nullptr))
        regel = kilde->SmsRegel();
    // Reported as not logged up front, so a cancelled or failed message leaves it that way; true
    // follows only after a document is saved.
    if (regel.logget)
        regel.logget(false);
    if (regel.kunde)
        p1 = p2 = *regel.kunde;
    const bool enKunde = p1 == p2;

    platform::Query *hode = OrdreDataModule ? OrdreDataModule->tblOrdre : nullptr;
    // Without an open, non-empty order dataset this gives a null QVariant: it reads as an empty
    // number below and as no owner when logging.
    const auto ordreFelt = [hode](const char *felt) {
        return hode && hode->isActive() && !hode->isEmpty()
                   ? hode->fieldByName(QString::fromLatin1(felt)).value()
                   : QVariant();
    };

    dlg.ApneMottagere(p1, p2);
    platform::Query &liste = *dlg.qryGeneral;
    if (regel.fastNummer) {
        // The recipient is chosen in order: the window's fixed number, then the order's OR_SMS,
        // then the first listed mobile number. With five or more rows and no fixed number, the
        // field is left as ApneMottagere made it.
        dlg.lcMottager->setText(*regel.fastNummer);
    } else if (liste.rowCount() < 5) {
        QString nummer = regel.ordreSms ? ordreFelt("OR_SMS").toString().trimmed() : QString();
        if (nummer.isEmpty() && !liste.isEmpty())
            nummer = liste.fieldByName(QStringLiteral("mobil")).asString();
        dlg.lcMottager->setText(nummer);
    }
    dlg.mMelding->clear();
    dlg.mMelding->setPlainText(
        TfrmNySMS::Startmelding(regel.standardtekst, Innstill().IN_SMSPREFIX().text()));
    // The clerk writes on after the prepared text, before the shop's suffix.
    QTextCursor skriv = dlg.mMelding->textCursor();
    // QString sizes and cursor positions both count UTF-16 units, so a 12-unit text puts the
    // cursor at 12 and an empty one at the start.
    skriv.setPosition(int(regel.standardtekst.size()));
    dlg.mMelding->setTextCursor(skriv);

    if (!dlg.Execute()) {
        // Cancelling also closes this dialog, and the 6 tells the caller why.
        btnMain = 6;
        reject();
        return;
    }

    try {
        // The typed form is kept beside the converted one: the service gets nummer, while the list
        // lookup and the stored description use skrevet.
        const QString skrevet = dlg.lcMottager->text();
        const QString nummer = Conversions::MakeValidPhoneNo(skrevet);
        const QString memo = dlg.mMelding->toPlainText();
        // Read once, so the coded text and the stored document carry the same time.
        const QDateTime naa = mainTimersClock().now();
        const QString tekst = TfrmNySMS::MedKode(memo, naa, nummer);

        // Whose document log the message goes to.
        std::optional<int> kuId;
        bool varsle = false;
        // The first matching case decides. An order message with no owner does not go on to the
        // later cases, so kuId stays empty and no document is stored.
        if (regel.ordreSms && enKunde) {
            const QVariant eier = ordreFelt("OR_BILEIER_ID");
            if (!eier.isNull())
                kuId = eier.toInt();
        } else if (regel.logget && enKunde) {
            kuId = p1;
            varsle = true;
        } else if (liste.locate(QStringLiteral("mobil"), skrevet)) {
            kuId = liste.fieldByName(QStringLiteral("ku_id")).asInteger();
        }

        TSmsUtsender *sender = SmsUtsender();
        if (!sender)
            throw platform::Error(S("SMS-tjenesten er ikke satt opp i programmet."));
        // The callback holds its own share of the result, so it can still write there if it runs
        // after this function has left.
        auto utfall = std::make_shared<std::optional<TSmsUtfall>>();
        bool startet = false;
        {
            // The inner block ends before any message box opens, so the normal cursor is back by
            // then.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto ferdig = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            startet = sender->SendEnSMS_Api(Innstill().IN_SMSKUNDENR().text().trimmed(), kontoPassord(),
                                            nummer, tekst, std::nullopt,
                                            [utfall](TSmsUtfall u) { *utfall = u; });
            if (startet)
                sender->VentPaaSendinger();
        }
        // Logged only once the service has taken the message.
        if (!startet || *utfall != TSmsUtfall::Akseptert) {
            // An outcome that was never reported is an empty optional, which is unequal to
            // Akseptert and so counts as a failure too.
            platform::showMessage(S("Melding feilet! Kunne ikke sendes til mobilnummer ") + nummer +
                                  QLatin1Char('.'));
            return;
        }
        if (kuId) {
            TSmsDokument d;
            d.kuId = *kuId;
            d.beskrivelse = S("Sendt til: ") + skrevet;
            // The document keeps the text as written, not the version MedKode made for sending.
            d.tekst = memo;
            d.orId = OrdreId > 0 ? OrdreId : 0;
            TSmsKlient::LagreDokument(*Maindatamodule->dbMain, d, naa);
            // Comes after LagreDokument, so an exception while saving leaves the window's flag at
            // false.
            if (varsle)
                regel.logget(true);
        }
        btnSendteClick();
    } catch (const platform::SilentAbort &) {
    } catch (const std::exception &e) {
        platform::showMessage(platform::errorText(e));
    }
}
