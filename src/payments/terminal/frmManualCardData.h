#pragma once

#include <QDialog>

namespace Ui {
class frmManualCardData;
}

// "Oppgi kortdata manuelt": the card number, expiry and CVC typed by the clerk for a
// terminal that takes them. The texts are handed to the driver only; nothing here
// writes them anywhere.
class TfrmManualCardData : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmManualCardData(QWidget *parent = nullptr);
    ~TfrmManualCardData() override;

    // True when the clerk closed with OK; the texts are then read from the edits.
    bool Execute();

    // An expiry "MMÅÅ" is valid when empty, or when its first two characters are a month.
    static bool GyldigPeriode(const QString &gyldigTil);

    QString KortNummer() const;
    QString GyldigTil() const;
    QString CVC() const;

    Ui::frmManualCardData *ui;

private:
    void EditChange();
};
