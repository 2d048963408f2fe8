/*
 * Asks for a fixed price in a modal dialog and returns it including VAT. Execute fills the fields,
 * runs the dialog through the prompt service and hands back what the OK handler stored, or
 * IngenPris on any other way out. The price excluding VAT wins as soon as its field holds anything
 * but "0"; otherwise the price including VAT counts.
 */
#include "frmFastPris.h"

#include "platform/prompt.h"
#include "ui_frmFastPris.h"
#include "platform/utf8.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace platform;

namespace {

// The main window's number format ("0.00"): two decimals, no thousands separator.
QString formater(double v)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', 2);
}

// Tries the text as the locale reads it, then once more without group separators, so a pasted "1
// 505,00" can still be read. The result says whether verdi may be used.
bool lesTall(const QString &text, double &verdi)
{
    QLocale l;
    bool ok = false;
    verdi = l.toDouble(text.trimmed(), &ok);
    if (!ok) {
        QString t = text.trimmed();
        t.remove(l.groupSeparator());
        verdi = l.toDouble(t, &ok);
    }
    return ok;
}

} // namespace

TfrmFastPris::TfrmFastPris(QWidget *parent) : QDialog(parent), ui(new Ui::frmFastPris)
{
    ui->setupUi(this);
    edVariabelPris = ui->edVariabelPris;
    edFastPris = ui->edFastPris;
    edFastPrisEks = ui->edFastPrisEks;
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { guarded([this] { btnOkClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFastPris::~TfrmFastPris()
{
    delete ui;
}

double TfrmFastPris::Execute(double VariabelPris, double VariabelPrisEks, double mvasats)
{
    (void)VariabelPrisEks;
    m_mvasats = mvasats;
    m_resultat = IngenPris;
    edVariabelPris->setText(formater(VariabelPris));
    edFastPris->setText(formater(VariabelPris));
    edFastPrisEks->setText(QStringLiteral("0"));
    edFastPris->selectAll();
    edFastPris->setFocus();
    if (prompts().execDialog(*this) != QDialog::Accepted)
        return IngenPris;
    return m_resultat;
}

// A text that is no number is refused here, so that the window stays open with what
// the user typed.
void TfrmFastPris::btnOkClick()
{
    double verdi = 0;
    if (edFastPrisEks->text() != QLatin1String("0")) {
        if (!lesTall(edFastPrisEks->text(), verdi)) {
            showError(S("\"%1\" er ikke et gyldig tall.").arg(edFastPrisEks->text()));
            edFastPrisEks->setFocus();
            return;
        }
        // With a rate of 25, a typed 100 becomes 100 * (1 + 25 / 100) = 125.
        m_resultat = verdi * (1 + m_mvasats / 100);
    } else {
        if (!lesTall(edFastPris->text(), verdi)) {
            showError(S("\"%1\" er ikke et gyldig tall.").arg(edFastPris->text()));
            edFastPris->setFocus();
            return;
        }
        m_resultat = verdi;
    }
    accept();
}
