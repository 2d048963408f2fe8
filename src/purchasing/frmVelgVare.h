#pragma once

#include "orders/OrdreContext.h"

#include <QDialog>
#include <QVector>

namespace Ui {
class frmVelgVare;
}

// "Velg Vare": one of several articles that share an alternative number. A double
// click (or OK) on a row chooses it.
class TfrmVelgVare : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVelgVare(const QVector<TVareKandidat> &kandidater, QWidget *parent = nullptr);
    ~TfrmVelgVare() override;

    // The Varenr of the current row; empty without one.
    QString Valgt() const;

    Ui::frmVelgVare *ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVector<TVareKandidat> m_kandidater;
};

// Shows the picker modally over the candidates; the Varenr chosen, empty when none was.
QString VelgVare(const QVector<TVareKandidat> &kandidater);
