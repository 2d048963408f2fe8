#pragma once

#include "shared/GenericEmpty.h"

#include <QHash>
#include <QPair>

namespace Ui {
class frmRomnesImport2;
}
class QStandardItemModel;
class TRomnesImportKjoring;

// The factors of the import's article groups, confirmed before the merge: the groups the
// staged rows name are created when missing, and the user accepts or changes each
// group's cost and sales factor (and, in Standard installations, the labour factor of
// the work packages). Factor edits are stored whether the dialog closes with OK or not.
class TfrmRomnesImport2 : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    TfrmRomnesImport2(TRomnesImportKjoring &run, bool standard, QWidget *parent = nullptr);
    ~TfrmRomnesImport2() override;

    Ui::frmRomnesImport2 *ui;
    QStandardItemModel *model = nullptr;

    // The model's columns.
    enum { ColLeverandor, ColVaregruppe, ColInnpris, ColUtpris };

    void LesGrupper();
    // Writes the changed factors, one statement per changed group.
    void LagreEndringer();

    void accept() override;
    void done(int r) override;

private:
    TRomnesImportKjoring &m_run;
    bool m_standard;
    bool m_saved = false;
    // VG_ID → (cost factor, sales factor) changed since the list was read.
    QHash<int, QPair<QVariant, QVariant>> m_changed;
    bool m_reading = false;
};
