#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

namespace Ui {
class frmRedigerAvtale;
}

// "Avtale": a new appointment for the current order (bOrderApp2) with the order's
// reference, free text, reminder box and customer panel, or a free-text appointment.
// The book fills the hidden fields (times "hhnn", first and last day, employee) and
// reads them back. OK checks an order appointment and stays open when a check fails.
class TfrmRedigerAvtale : public QDialog
{
    Q_OBJECT
public:
    // `medKundepanel`: the order window's customer panel is moved in while the dialog
    // lives and moved back on every way out.
    TfrmRedigerAvtale(bool orderApp, bool medKundepanel, QWidget *parent = nullptr);
    ~TfrmRedigerAvtale() override;

    const bool bOrderApp2;

    void SettAnsatte(const QList<QPair<int, QString>> &ansatte, int valgt);
    void SettTider(int fraMinutt, int tilMinutt, const QDate &fra, const QDate &til);
    int FraMinutt() const;
    int TilMinutt() const;
    QDate FraDato() const;
    QDate TilDato() const;
    int Ansatt() const;
    QString Tekst() const;
    void SettTekst(const QString &tekst);
    bool AutoAlarm() const;
    // Whether the customer panel is inside the dialog now.
    bool KundepanelInne() const;

    // The checks of OK for an order appointment; false after showing the message.
    bool Sjekk();
    void accept() override;

    Ui::frmRedigerAvtale *ui;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fyllVarRef();
    void oppdaterTid();
    void tilbakeKundepanel();
    QPointer<QWidget> m_kundepanelHjem;
    bool m_kundepanel = false;
};
