#include "frmNyttPoststed.h"

#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace platform;

TfrmNyttPoststed::TfrmNyttPoststed(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNyttPoststed"));
    setWindowTitle(QStringLiteral("Nytt poststed"));
    auto *f = new QFormLayout(this);
    edPo_Id = new QLineEdit(this);
    edPo_Id->setObjectName(QStringLiteral("edPo_Id"));
    edPo_Id->setReadOnly(true);
    edPo_Id->setMaximumWidth(80);
    edPo_Navn = new QLineEdit(QString::fromUtf8("TAST INN NAVNET PÅ POSTSTEDET"), this);
    edPo_Navn->setObjectName(QStringLiteral("edPo_Navn"));
    edPo_Navn->setMaxLength(50);
    edPo_Navn->selectAll();
    connect(edPo_Navn, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t != t.toUpper()) {
            const int pos = edPo_Navn->cursorPosition();
            edPo_Navn->setText(t.toUpper());
            edPo_Navn->setCursorPosition(pos);
        }
    });
    f->addRow(QStringLiteral("Post&nummer:"), edPo_Id);
    f->addRow(QStringLiteral("&Poststed:"), edPo_Navn);
    auto *knapper = new QDialogButtonBox(this);
    auto *ok = knapper->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *avbryt = knapper->addButton(QStringLiteral("&Avbryt"), QDialogButtonBox::RejectRole);
    avbryt->setObjectName(QStringLiteral("btnAvbryt"));
    connect(ok, &QPushButton::clicked, this, [this] { guarded([this] { btnOkClick(); }); });
    connect(avbryt, &QPushButton::clicked, this, &QDialog::reject);
    f->addRow(knapper);
    edPo_Navn->setFocus();
}

TfrmNyttPoststed::~TfrmNyttPoststed() = default;

void TfrmNyttPoststed::btnOkClick()
{
    const QString kode = edPo_Id->text().trimmed();
    const QString navn = edPo_Navn->text().trimmed();
    if (kode.isEmpty())
        throw Error(QStringLiteral("Du må tate inn et postnummer"));
    if (navn.isEmpty())
        throw Error(QStringLiteral("Du må taste inn et navn"));
    // An existing code is refused by the table's key and reported; the window stays.
    Maindatamodule->dbMain->exec(
        QStringLiteral("insert into poststed (po_id, po_navn) values (:po, :navn)"),
        {{QStringLiteral("po"), kode}, {QStringLiteral("navn"), navn}});
    accept();
}
