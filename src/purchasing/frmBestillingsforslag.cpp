/*
 * Lets the clerk choose between every article group and a single one, and keeps the chosen group's
 * id for the caller. The group field opens a tree popup by its arrow or by a click. A pick comes
 * back through VelgGruppe, which stores the id and shows the name. OK closes the dialog only when
 * the radio buttons and the stored id agree.
 */
#include "frmBestillingsforslag.h"
#include "ui_frmBestillingsforslag.h"

#include "articles/VareDatamodule.h"
#include "articles/VaregruppeTre.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QAction>
#include <QEvent>
#include <QStyle>
#include <QTreeWidget>

TfrmBestillingsforslag::TfrmBestillingsforslag(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmBestillingsforslag)
{
    ui->setupUi(this);
    if (VareDatamodule && !VareDatamodule->tblVaregruppe->isActive())
        VareDatamodule->tblVaregruppe->open();
    QAction *nedtrekk = ui->dblcVaregruppe->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                                      QLineEdit::TrailingPosition);
    nedtrekk->setObjectName(QStringLiteral("actiVisVaregruppePopup"));
    connect(nedtrekk, &QAction::triggered, this,
            [this] { platform::guarded([this] { VisVaregruppePopup(); }); });
    ui->dblcVaregruppe->installEventFilter(this);
    tlVaregruppe = LagVaregruppePopup(this, QStringLiteral("tlVaregruppe"),
                                      [this](const QVariant &id, const QString &navn) {
                                          VelgGruppe(id, navn);
                                      });
    // Clicked comes from the user's own clicks and not from setChecked, so code that sets a radio
    // button must also set the field's enabled state.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ui->rbAlle),
                               static_cast<QAbstractButton *>(ui->rbBegrens)})
        connect(b, &QAbstractButton::clicked, this, [this] { platform::guarded([this] { rbClick(); }); });
    connect(ui->btnOK, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOKClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmBestillingsforslag::~TfrmBestillingsforslag()
{
    delete ui;
}

bool TfrmBestillingsforslag::eventFilter(QObject *o, QEvent *e)
{
    // An event filter sees mouse events even for a disabled widget, so without the isEnabled test
    // the tree would open while all groups are chosen.
    if (o == ui->dblcVaregruppe && e->type() == QEvent::MouseButtonRelease &&
        ui->dblcVaregruppe->isEnabled())
        platform::guarded([this] { VisVaregruppePopup(); });
    return QDialog::eventFilter(o, e);
}

// Going back to all groups only disables the field: m_vgId and the text stay, so the earlier pick
// is there again when the restriction is switched back on.
void TfrmBestillingsforslag::rbClick()
{
    const bool begrens = ui->rbBegrens->isChecked();
    ui->dblcVaregruppe->setEnabled(begrens);
    if (begrens)
        ui->dblcVaregruppe->setFocus();
}

void TfrmBestillingsforslag::VisVaregruppePopup()
{
    if (!VareDatamodule)
        return;
    platform::Dataset &g = *VareDatamodule->tblVaregruppe;
    if (!g.isActive())
        g.open();
    ::VisVaregruppePopup(tlVaregruppe, ui->dblcVaregruppe, g, m_vgId);
    tlVaregruppe->collapseAll();
}

// The id is kept as given and only the shown name is trimmed. An invalid id clears the choice, and
// OK then refuses a restricted proposal.
void TfrmBestillingsforslag::VelgGruppe(const QVariant &vgId, const QString &navn)
{
    m_vgId = vgId;
    ui->dblcVaregruppe->setText(navn.trimmed());
}

void TfrmBestillingsforslag::btnOKClick()
{
    // A restriction without a group would propose nothing: the label says what is missing.
    if (ui->rbBegrens->isChecked() && !m_vgId.isValid()) {
        platform::showMessage(QString::fromUtf8("Du må velge hvilken varegruppe som skal være med"));
        return;
    }
    accept();
}
