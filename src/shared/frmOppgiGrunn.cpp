/*
 * Shows a modal dialog with one push button per active reason of a given kind and returns the id
 * of the one clicked. Execute reads the kind's name and its reasons through a shared query, sizes
 * the dialog to the number of buttons, creates them and blocks until the user answers.
 * placeControls lays out the fixed parts from the current window size and is called both by
 * Execute and on resize.
 */
#include "frmOppgiGrunn.h"

#include "foundation/Maindatamodule.h"
#include "foundation/Hovedvindu.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/prompt.h"
#include "ui_frmOppgiGrunn.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

namespace {

struct Reason
{
    int id;
    QString name;
};

// Upper limit for the dialog's height: the main window if there is one, else the screen's free
// area, else 768 pixels.
int mainWindowHeight(const QWidget *w)
{
    if (Hovedvindu)
        return HovedvinduWidget()->height();
    const QScreen *s = w->screen();
    return s ? s->availableGeometry().height() : 768;
}

} // namespace

TfrmOppgiGrunn::TfrmOppgiGrunn(QWidget *parent) : QDialog(parent), ui(new Ui::frmOppgiGrunn)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmOppgiGrunn"));
    // The title bar gets no close box, so the user leaves without a choice through CancelBtn or
    // Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmOppgiGrunn::~TfrmOppgiGrunn()
{
    delete ui;
}

int TfrmOppgiGrunn::Execute(int Gt_Id)
{
    Selected_Gr_Id = -1;

    QString kindName;
    QList<Reason> reasons;
    if (Maindatamodule && Maindatamodule->qryGeneral) {
        platform::Query &q = *Maindatamodule->qryGeneral;
        // The shared scratch query sends PerformSQL's text unchanged; here the kind is a
        // parameter, and the query is left closed and as it was found.
        struct Closer
        {
            platform::Query &q;
            bool paramCheck;
            // Runs also when open or a field read throws, so the next user of the query gets its
            // own parameter check setting back.
            ~Closer()
            {
                q.close();
                q.setParamCheck(paramCheck);
            }
        } closer{q, q.paramCheck()};
        q.close();
        q.setParamCheck(true);
        q.setSql(QStringLiteral("select * from grunntype where gt_id = :gt_id"));
        q.setParam(QStringLiteral("gt_id"), Gt_Id);
        q.open();
        if (!q.eof())
            kindName = q.fieldByName(QStringLiteral("GT_NAVN")).asString().trimmed();
        q.close();
        // A null gr_aktiv counts as active. Blank names are dropped, and so are null ones, since a
        // comparison with null is not true.
        q.setSql(QStringLiteral("select * from grunn where gr_gt_id = :gt_id and "
                                "( gr_aktiv is null or gr_aktiv=1 ) and RTRIM(gr_navn)<>''"));
        q.setParam(QStringLiteral("gt_id"), Gt_Id);
        q.open();
        for (q.first(); !q.eof(); q.next())
            reasons.append({q.fieldByName(QStringLiteral("GR_ID")).asInteger(),
                            q.fieldByName(QStringLiteral("GR_NAVN")).asString().trimmed()});
    }

    ui->lblGrunn->setText(QStringLiteral("Oppgi årsak til %1").arg(kindName));
    const int headingWidth =
        QFontMetrics(ui->lblGrunn->font()).horizontalAdvance(ui->lblGrunn->text());
    int w = width();
    if (headingWidth + 165 > w)
        w = headingWidth + 165;

    // With ButtonHeight 40 and a 768 pixel main window the limit is 627: 13 reasons need 585 and
    // get a taller dialog, 14 need 630 and scroll. The 149 added to the height is what
    // placeControls takes off again, so the panel ends up exactly as high as needed.
    const int needed = int(reasons.size()) * (ButtonHeight + 5);
    int h = height();
    const bool scroll = needed > mainWindowHeight(this) - 141;
    if (scroll)
        h = mainWindowHeight(this);
    else if (ui->pnlButtons->height() < needed)
        h = needed + 149;
    setFixedSize(w, h);
    // A hidden dialog gets its resize event only when shown, but the button width below needs the
    // panel's final size now.
    placeControls();
    if (ui->lblGrunn->x() + headingWidth + 15 > ui->Bevel1->width())
        ui->Bevel1->resize(ui->lblGrunn->x() + headingWidth + 15, ui->Bevel1->height());
    ui->lblGrunn->resize(std::max(ui->lblGrunn->width(), headingWidth + 4), ui->lblGrunn->height());

    QWidget *holder = ui->pnlButtons;
    int buttonWidth = ui->pnlButtons->contentsRect().width() - 10;
    if (scroll) {
        AScrollBox = new QScrollArea(ui->pnlButtons);
        AScrollBox->setObjectName(QStringLiteral("AScrollBox"));
        AScrollBox->setFrameShape(QFrame::NoFrame);
        AScrollBox->setGeometry(ui->pnlButtons->contentsRect());
        AScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area takes ownership of the holder but does not resize it, so its full height
        // is set here: 14 reasons give 635.
        holder = new QWidget;
        buttonWidth -= 40;
        holder->resize(buttonWidth + 10, 5 + 45 * int(reasons.size()));
        AScrollBox->setWidget(holder);
        AScrollBox->show();
    }

    int k = 0;
    for (const Reason &r : std::as_const(reasons)) {
        auto *b = new QPushButton(r.name, holder);
        b->setObjectName(QStringLiteral("btnGrunn%1").arg(r.id));
        b->setProperty("tag", r.id);
        // The step stays 45 whatever the button height.
        b->setGeometry(5, 5 + 45 * k, buttonWidth, ButtonHeight);
        if (ButtonFontSize > 0 || !ButtonFontName.isEmpty()) {
            QFont f = b->font();
            if (ButtonFontSize > 0)
                f.setPointSize(ButtonFontSize);
            if (!ButtonFontName.isEmpty())
                f.setFamily(ButtonFontName);
            b->setFont(f);
        }
        const int id = r.id;
        connect(b, &QPushButton::clicked, this, [this, id] {
            Selected_Gr_Id = id;
            accept();
        });
        b->show();
        ++k;
    }

    const int result = platform::prompts().execDialog(*this);
    // The holder and its buttons go with the scroll area; the pointer is cleared because
    // placeControls tests it.
    delete AScrollBox;
    AScrollBox = nullptr;
    return result == QDialog::Accepted ? Selected_Gr_Id : -1;
}

void TfrmOppgiGrunn::placeControls()
{
    const int w = width();
    const int h = height();
    ui->Bevel1->resize(std::max(ui->Bevel1->width(), w - 16), ui->Bevel1->height());
    ui->pnlButtons->setGeometry(8, 57, w - 16, h - 149);
    ui->CancelBtn->move((w - ui->CancelBtn->width()) / 2, h - 76);
    if (AScrollBox)
        AScrollBox->setGeometry(ui->pnlButtons->contentsRect());
}

void TfrmOppgiGrunn::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void TfrmOppgiGrunn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *s = screen())
        move(s->geometry().center() - rect().center());
}
