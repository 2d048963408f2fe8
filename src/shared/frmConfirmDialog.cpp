/*
 * Shows a modal message and turns the way it was closed into true or false. Execute and ExecuteMsg
 * both set text, picture and size first, then call placeControls, and only then run the dialog
 * through the prompt service. Execute can also start a one-second timer whose ticks update a
 * countdown and finally close the dialog with a preset answer. Positions are computed in code from
 * the current width and height, so a change of size needs a new placeControls.
 */
#include "frmConfirmDialog.h"

#include "platform/clock.h"
#include "platform/prompt.h"
#include "ui_frmConfirmDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

const int AutoTimeoutSeconds = 600;

int screenWidth(const QWidget *w)
{
    const QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

} // namespace

TfrmConfirmDialog::TfrmConfirmDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmConfirmDialog)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmConfirmDialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    ui->dtpDatoTid->setDateTime(platform::ShopClock::now());
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] {
        // Only a click on OK sets this; an automatic answer closes through done() and leaves
        // SelectedDateTime as it was.
        SelectedDateTime = ui->dtpDatoTid->dateTime();
        accept();
    });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A later call with mtCustom changes nothing, so the question mark set here then remains.
    setPicture(TMsgDlgType::mtConfirmation);
}

TfrmConfirmDialog::~TfrmConfirmDialog()
{
    delete ui;
}

// Width of the message as if written on one line: "A\r\nB" is measured as "A B". It uses the font
// of lblDummySizeLabel, so Execute must set a caller's font before measuring.
int TfrmConfirmDialog::measureOneLine(const QString &text) const
{
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(ui->lblDummySizeLabel->font()).horizontalAdvance(oneLine);
}

void TfrmConfirmDialog::setPicture(TMsgDlgType DlgType)
{
    QStyle::StandardPixmap p = QStyle::SP_MessageBoxQuestion;
    switch (DlgType) {
    case TMsgDlgType::mtWarning:
        p = QStyle::SP_MessageBoxWarning;
        break;
    case TMsgDlgType::mtError:
        p = QStyle::SP_MessageBoxCritical;
        break;
    case TMsgDlgType::mtInformation:
        p = QStyle::SP_MessageBoxInformation;
        break;
    case TMsgDlgType::mtConfirmation:
        p = QStyle::SP_MessageBoxQuestion;
        break;
    case TMsgDlgType::mtCustom:
        return; // the designed picture stays
    }
    ui->imgDlgType->setPixmap(style()->standardIcon(p, nullptr, this).pixmap(48, 48));
}

bool TfrmConfirmDialog::Execute(const QString &ACaption, const QString &AMessage,
                                const QString &AFontName, int AutoTimeoutResult,
                                TMsgDlgType DlgType, bool AutoSize, bool bUseMemo, bool bShowOkBtn)
{
    AAutoTimeoutResult = AutoTimeoutResult;
    setWindowTitle(ACaption);
    ui->lblMessage->setText(AMessage);
    if (bUseMemo)
        AutoSize = true;

    // mrNone means no automatic answer. The deadline and the ticks must read the same clock, or
    // the countdown would drift from the closing time.
    if (AutoTimeoutResult != mrNone) {
        AutoTimeoutResultTime = platform::ShopClock::now().addSecs(AutoTimeoutSeconds);
        aTimer = new QTimer(this);
        aTimer->setInterval(1000);
        connect(aTimer, &QTimer::timeout, this,
                [this] { platform::guarded([this] { aTimerTimer(); }); });
        aTimer->start();
        // Fills in the countdown at once; otherwise the label would lack its text for the first
        // second.
        aTimerTimer();
    }

    setPicture(DlgType);

    if (!AFontName.isEmpty()) {
        QFont f = ui->lblMessage->font();
        f.setFamily(AFontName);
        ui->lblMessage->setFont(f);
        ui->mMessage->setFont(f);
        ui->lblDummySizeLabel->setFont(f);
    }

    int wanted = width();
    if (AutoSize) {
        const int measured = measureOneLine(AMessage);
        // On a screen 1920 wide the limit is 1720: a text measuring 600 gives a dialog of 800, one
        // measuring 2000 gives 1720 and has to wrap.
        const int limit = screenWidth(this) - 200;
        wanted = measured > limit ? limit : measured + 200;
    }

    int h = height();
    if (bUseMemo) {
        h = 500;
        ui->mMessage->setPlainText(AMessage);
        ui->mMessage->show();
        ui->lblMessage->hide();
    }

    if (bShowOkBtn) {
        ui->OKBtn->setText(QStringLiteral("Ok"));
        ui->CancelBtn->hide();
        m_singleButton = true;
    }

    // Never narrower than the dialog already is. A hidden widget gets its resize event only when
    // shown, hence the direct call of placeControls.
    setFixedSize(std::max(wanted, width()), h);
    placeControls();

    const int r = platform::prompts().execDialog(*this);
    // Stops the ticks once an answer exists; without a time-out the pointer is null and the delete
    // does nothing.
    delete aTimer;
    aTimer = nullptr;
    return r == QDialog::Accepted;
}

bool TfrmConfirmDialog::ExecuteMsg(const QString &AMessage, TMsgDlgType DlgType)
{
    setWindowTitle(QStringLiteral("Melding"));
    delete ui->CancelBtn;
    // placeControls tests this pointer, so it must be null once the button is gone.
    ui->CancelBtn = nullptr;
    m_singleButton = true;
    const int measured = QFontMetrics(font()).horizontalAdvance(AMessage);
    // A text measuring 600 that exceeds the label width less 100 makes the dialog 642 wide;
    // shorter ones keep the designed width.
    if (measured > ui->lblMessage->width() - 100) {
        // At most 750 + 42: a longer message wraps.
        setFixedSize(std::min(measured, 750) + 42, height());
    }
    setPicture(DlgType);
    ui->OKBtn->setText(QStringLiteral("OK"));
    ui->lblMessage->setText(AMessage);
    placeControls();
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

void TfrmConfirmDialog::aTimerTimer()
{
    const QDateTime now = platform::ShopClock::now();
    const QString answer = AAutoTimeoutResult == mrOk       ? QStringLiteral("Ja")
                           : AAutoTimeoutResult == mrCancel ? QStringLiteral("Nei")
                                                            : QString();
    const qint64 seconds = std::max<qint64>(0, now.secsTo(AutoTimeoutResultTime));
    ui->lblAutoTimeoutMsg->setText(
        QStringLiteral("Svarer automatisk %1 om %2 sekunder").arg(answer).arg(seconds));
    // Strictly later than the deadline: a tick exactly on it shows 0 seconds and the next one
    // closes. Any preset answer other than mrOk counts as a rejection.
    if (now > AutoTimeoutResultTime) {
        if (aTimer)
            aTimer->stop();
        done(AAutoTimeoutResult == mrOk ? QDialog::Accepted : QDialog::Rejected);
    }
}

void TfrmConfirmDialog::placeControls()
{
    const int w = width();
    const int h = height();
    const int left = 84;
    // The message starts at 20 and ends at h - 92, 14 above the buttons. With height 500 it is 388
    // high, ends at 408, and the buttons start at 422.
    int msgHeight = h - 112;
    // isVisibleTo also works before the dialog is shown, when isVisible would still be false. The
    // editor takes 30 from the message and lands at h - 116.
    if (ui->dtpDatoTid->isVisibleTo(this)) {
        msgHeight -= 30;
        ui->dtpDatoTid->move(left, 20 + msgHeight + 6);
    }
    ui->lblMessage->setGeometry(left, 20, w - left - 20, msgHeight);
    ui->mMessage->setGeometry(left, 20, w - left - 20, msgHeight);
    const int buttonsTop = h - 78;
    const int centre = w / 2;
    if (m_singleButton || !ui->CancelBtn) {
        ui->OKBtn->move(centre - ui->OKBtn->width() / 2, buttonsTop);
    } else {
        // The two buttons keep a gap of 80, centred in the dialog.
        ui->OKBtn->move(centre - 40 - ui->OKBtn->width(), buttonsTop);
        ui->CancelBtn->move(centre + 40, buttonsTop);
    }
    ui->lblAutoTimeoutMsg->setGeometry(0, h - 22, w, 18);
}

void TfrmConfirmDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void TfrmConfirmDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    placeControls();
    if (const QScreen *s = screen())
        move(s->geometry().center() - rect().center());
    raise();
    activateWindow();
}
