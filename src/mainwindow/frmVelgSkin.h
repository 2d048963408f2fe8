#pragma once

#include <QDialog>
#include <QObject>
#include <QString>

namespace Ui {
class frmVelgSkin;
}

// The look of the program as the layout chooser sets it and the main window saves it
// ("skin and look"): a named skin, a kind of look, or the native style.
class TLookAndFeelController : public QObject
{
    Q_OBJECT
public:
    enum Kind { lfStandard = 0, lfFlat = 1, lfUltraFlat = 2, lfOffice11 = 3 };
    using QObject::QObject;

    QString SkinName;
    Kind LookKind = lfUltraFlat;
    bool NativeStyle = true;

    void setSkin(const QString &name);
    void setKind(Kind kind);
    // Back to the default look, without the native style.
    void Reset();

Q_SIGNALS:
    void changed();
};

// "Velg Layout": a skin from the list and the kind of look, applied at once.
class TfrmVelgSkin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVelgSkin(TLookAndFeelController *controller, QWidget *parent = nullptr);
    ~TfrmVelgSkin() override;

    void cbSkinNameChange();
    void rgUtseendeClick();
    void btnTilbakestillClick();

    Ui::frmVelgSkin *ui;

private:
    TLookAndFeelController *m_controller;
    bool m_loading = false;
};
