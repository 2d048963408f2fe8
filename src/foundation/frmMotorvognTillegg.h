#pragma once

#include <QDialog>

class QPlainTextEdit;
namespace Ui {
class frmMotorvognTillegg;
}
namespace platform {
class DataSource;
class FieldBinder;
} // namespace platform

// "Tilleggsinfo for regnr:": the free-text notes of one vehicle, bound to MOT_INFO of
// the notes row. Escape or the window's close button ends it.
class TfrmMotorvognTillegg : public QDialog
{
    Q_OBJECT
public:
    TfrmMotorvognTillegg(platform::DataSource *dsMotorvognInfo, QWidget *parent = nullptr);
    ~TfrmMotorvognTillegg() override;

    // Hands what was typed to the row (the memo may still hold the focus).
    void LagreTekst();

    QPlainTextEdit *dbmInfo = nullptr;

private:
    Ui::frmMotorvognTillegg *ui;
    platform::FieldBinder *m_binder = nullptr;
};
