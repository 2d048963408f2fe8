#pragma once

#include "shared/GenericEmpty.h"

#include <QString>

namespace Ui {
class frmSqlScript;
}
class QMenu;
class QStandardItemModel;

// The SQL console for support and administration: a query shown in a grid (with a
// spreadsheet export), an update script in "GO" batches, and the database's upkeep. It runs
// on the signed-in login's own connection, so with that login's rights and no more.
class TfrmSqlScript : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmSqlScript(QWidget *parent = nullptr);
    ~TfrmSqlScript() override;

    Ui::frmSqlScript *ui;
    QMenu *pmGrid;
    QStandardItemModel *qryScript; // the result the grid shows

    void btnKjorClick();
    void btnKjorOppdatClick();
    void btnKomprimerClick();
    void EksporterTilExcelClick();

    // Where the export goes (the user's folder); the file is "SqlResultat.xlsx".
    QString PrivPath;
    static constexpr const char *ExportFileName = "SqlResultat.xlsx";

    // Writes the grid's rows, with the column names as the first row. Raises on failure.
    void ExportTo(const QString &fileName) const;

private:
    void RunQuery(const QString &sql);
};
