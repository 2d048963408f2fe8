#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// "Om Molvex": the program's version and copyright, a link to the maker's web page
// and the legal notice. A click anywhere but on the link closes it.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *imgSplash = nullptr;
    QLabel *VersjonLabel = nullptr;
    QLabel *CopyRightLabel = nullptr;
    QLabel *lblNettside = nullptr;
    QPlainTextEdit *memLovtekst = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The help menu's "Om programmet...".
void VisOmProgrammet();
