/*
 * Lets the clerk type or look up an article number and stores that article in monteringsvare as
 * the labour article. The search fills the number field, visNavn shows the name that belongs to
 * it, and OK checks the number against the article register before writing, since it can also be
 * typed. If the data module's query on the table is open, it is read again before the dialog
 * closes, so that its users see the new article.
 */
#include "frmVelgMonteringsVare.h"

#include "articles/frmVareSok.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/prompt.h"
#include "ui_frmVelgMonteringsVare.h"

using namespace platform;

namespace {

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TfrmVelgMonteringsVare::TfrmVelgMonteringsVare(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmVelgMonteringsVare)
{
    ui->setupUi(this);
    // A new article is made in the article window (Varer) and then chosen here.
    ui->rbNy->setEnabled(false);
    ui->rbNy->setToolTip(L("Opprett varen i vareregisteret først, og velg den deretter her."));
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this,
            [this] { guarded([this] { btnAvbrytClick(); }); });
    connect(ui->sbSokVare, &QToolButton::clicked, this,
            [this] { guarded([this] { sbSokVareClick(); }); });
    connect(ui->dbedMO_VA_ID, &QLineEdit::editingFinished, this, [this] { visNavn(); });
}

TfrmVelgMonteringsVare::~TfrmVelgMonteringsVare()
{
    delete ui;
}

void TfrmVelgMonteringsVare::visNavn()
{
    const QString va = ui->dbedMO_VA_ID->text().trimmed();
    QVariant navn;
    if (!va.isEmpty() && Maindatamodule)
        navn = Maindatamodule->dbMain->scalar(L("select va_navn from vare where va_id = :va"),
                                              {{L("va"), va}});
    ui->lVarenavn->setText(navn.isNull() ? QString() : navn.toString());
}

void TfrmVelgMonteringsVare::sbSokVareClick()
{
    TfrmVareSok sok(this);
    const QVariant va = sok.Execute(L("VA_ID"));
    // A result of -1 counts as nothing chosen, just like null; the number already in the field
    // then stays.
    if (va.isValid() && !va.isNull() && va.toString() != QLatin1String("-1")) {
        ui->dbedMO_VA_ID->setText(va.toString());
        // Setting the text in code does not raise editingFinished, so the name has to be brought
        // up to date here.
        visNavn();
    }
}

void TfrmVelgMonteringsVare::btnOKClick()
{
    if (!Maindatamodule)
        return;
    const QString va = ui->dbedMO_VA_ID->text().trimmed();
    Connection &c = *Maindatamodule->dbMain;
    // Stops a blank field as well as a typed number that is in no article row; the dialog then
    // stays open.
    if (va.isEmpty() ||
        c.scalar(L("select count(*) from vare where va_id = :va"), {{L("va"), va}}).toInt() == 0) {
        showMessage(L("Varenummeret finnes ikke i vareregisteret. Velg en vare som finnes."));
        return;
    }
    // The new row first gets 0; every row below 1 then moves to 1 + |number|, so the new
    // one becomes number 1.
    c.exec(L("insert into monteringsvare (mo_va_id, mo_nr) values (:va, 0) on conflict do nothing"),
           {{L("va"), va}});
    c.exec(L("update monteringsvare set mo_nr = 1 + abs(mo_nr) where mo_nr < 1"));
    if (Maindatamodule->qryMonteringsvare && Maindatamodule->qryMonteringsvare->isActive()) {
        Maindatamodule->qryMonteringsvare->close();
        Maindatamodule->qryMonteringsvare->open();
    }
    accept();
}

void TfrmVelgMonteringsVare::btnAvbrytClick()
{
    reject();
}
