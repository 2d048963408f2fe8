#pragma once

#include "platform/vcard.h"

#include <QDialog>
#include <QList>

namespace Ui {
class frmVelgEniroKunde;
}
class TEniroSearch;

// Which of the phone directory's hits becomes the new customer: one line per hit, a
// double click takes it.
class TfrmVelgEniroKunde : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVelgEniroKunde(QWidget *parent = nullptr);
    ~TfrmVelgEniroKunde() override;

    void LeggTil(const platform::VCard &card);
    // The selected line, -1 when none is.
    int ValgtIndeks() const;

    // "Navn, postboks, gate, postnr sted, telefon, …"
    static QString Linje(const platform::VCard &card);

private:
    Ui::frmVelgEniroKunde *ui;
};

// Shows the chooser over the hits and returns the index of the one chosen, -1 when none
// is selected however the dialog closed.
int ValgtVCardNo(const QList<platform::VCard> &cards);
int ValgtVCardNo(const TEniroSearch &eniroSearch);
