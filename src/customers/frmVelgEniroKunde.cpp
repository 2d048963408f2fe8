/*
 * Lets the user pick one phone-directory hit from a list and returns its position. The free
 * functions build the dialog, add one line per card in order and read the selection after it has
 * closed; the overload taking the search object collects its cards first and hands them on. Row
 * numbers double as card indexes, so the list must not be sorted or filtered.
 */
#include "frmVelgEniroKunde.h"

#include "platform/prompt.h"
#include "services/EniroSearch.h"
#include "ui_frmVelgEniroKunde.h"

#include <QApplication>
#include <QListWidget>

TfrmVelgEniroKunde::TfrmVelgEniroKunde(QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), ui(new Ui::frmVelgEniroKunde)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    // The list must start empty: a row already in it would shift every index returned.
    ui->lbKunder->clear();
    connect(ui->lbKunder, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

TfrmVelgEniroKunde::~TfrmVelgEniroKunde()
{
    delete ui;
}

void TfrmVelgEniroKunde::LeggTil(const platform::VCard &card)
{
    ui->lbKunder->addItem(Linje(card));
}

int TfrmVelgEniroKunde::ValgtIndeks() const
{
    const QList<QListWidgetItem *> valgt = ui->lbKunder->selectedItems();
    return valgt.isEmpty() ? -1 : ui->lbKunder->row(valgt.first());
}

// Name Bilhuset, street Storgata 1, postal code 0155 and place Oslo give "Bilhuset, Storgata 1,
// 0155 Oslo". Empty parts add nothing, and only the first address is used.
QString TfrmVelgEniroKunde::Linje(const platform::VCard &card)
{
    QString s = card.Name.FormattedName;
    if (!card.Addresses.isEmpty()) {
        const platform::VCardAddress &a = card.Addresses.first();
        if (!a.POBox.isEmpty())
            s += QStringLiteral(", ") + a.POBox;
        if (!a.StreetAddress.isEmpty())
            s += QStringLiteral(", ") + a.StreetAddress;
        if (!a.PostalCode.isEmpty())
            s += QStringLiteral(", ") + a.PostalCode;
        if (!a.Locality.isEmpty())
            s += QLatin1Char(' ') + a.Locality;
    }
    for (const platform::VCardTelephone &t : card.Telephones)
        s += QStringLiteral(", ") + t.Number;
    return s;
}

int ValgtVCardNo(const QList<platform::VCard> &cards)
{
    TfrmVelgEniroKunde dlg;
    for (const platform::VCard &c : cards)
        dlg.LeggTil(c);
    // Centred on the main window: the dialog's parent is the active window.
    platform::prompts().execDialog(dlg);
    return dlg.ValgtIndeks();
}

int ValgtVCardNo(const TEniroSearch &eniroSearch)
{
    QList<platform::VCard> cards;
    for (int i = 0; i < eniroSearch.Count(); ++i)
        cards << *eniroSearch.GetVCard(i);
    return ValgtVCardNo(cards);
}
