#pragma once

#include <QDateTime>
#include <QDialog>

namespace Ui {
class frmAngiDatoKlokke;
}

// "Angi dato og klokkeslett": the date and start time an appointment is moved to.
class TfrmAngiDatoKlokke : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAngiDatoKlokke(QWidget *parent = nullptr);
    ~TfrmAngiDatoKlokke() override;

    QDateTime DatoKlokke() const;
    void SettDatoKlokke(const QDateTime &t);

    Ui::frmAngiDatoKlokke *ui;
};
