#pragma once

#include <QDialog>
#include <optional>

class QPlainTextEdit;
namespace Ui {
class frmRedigerFritekstKunde;
}

// "Rediger fritekst på kunde": a customer's free text, with room to write it.
class TfrmRedigerFritekstKunde : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRedigerFritekstKunde(QWidget *parent = nullptr);
    ~TfrmRedigerFritekstKunde() override;

    QPlainTextEdit *dbmFritekst = nullptr;

    // The text as the user left it with OK; nothing when the window was cancelled.
    std::optional<QString> Execute(const QString &tekst);

private:
    Ui::frmRedigerFritekstKunde *ui;
};
