#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTableView;
class QWidget;
namespace Ui {
class frmGenericSok;
}
namespace platform {
class DataSource;
class Dataset;
class DatasetModel;
class Connection;
class Field;
class Query;
} // namespace platform

// Pieces of the search statements: text compares case-insensitively and the typed
// value is always a bound parameter.
namespace SokSql {
// "lower(column::text) LIKE lower(:param) ESCAPE ''": "%" and "_" are the windows'
// wildcards; a backslash is the character it is, as in a path or a part number.
inline QString like(const QString &column, const QString &param)
{
    return QStringLiteral("lower(%1::text) LIKE lower(:%2) ESCAPE ''").arg(column, param);
}
} // namespace SokSql

// One column of a result grid: the statement's column, its header, its designed width
// in pixels and its display format (empty: the field's own).
struct SokKolonne
{
    const char *field;
    const char *caption; // UTF-8
    int width;
    const char *format = "";
};

// Shows exactly the listed columns of ds in view, with their captions, formats and
// widths. The columns keep their designed widths as a minimum and share out the room
// that is left over in proportion (the grid is "sized to the width"), until the user
// drags one or a stored layout is restored.
void SettSokKolonner(QTableView *view, platform::DatasetModel *model, platform::Dataset *ds,
                     const std::vector<SokKolonne> &columns);

// How the key of the picked row is handed back to the caller.
enum class TFindMethod { fmEdit, fmField, fmDataset, fmVariant, fmText };

// The base of the modal search dialogs. A descendant fills pnlSearchObjects with its
// criteria, sets the statement of qryFind, PrimaryKey and OnPrepareSql (its query
// builder, which rewrites the statement before every search). The caller creates the
// dialog, calls one of the Execute forms and frees it.
class TfrmGenericSok : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGenericSok(QWidget *parent = nullptr);
    ~TfrmGenericSok() override;

    // The key of the picked row is written as an integer into the field the editor is
    // bound to (its data set must be in edit or insert).
    bool Execute(QLineEdit *AnDBEdit);
    // Written into AnIdField; its data set goes into edit first when it browses.
    bool Execute(platform::Field *AnIdField);
    // AnDataset is positioned on the record whose IdField equals the key (refreshed
    // and located once more when none matches).
    bool Execute(platform::Dataset *AnDataset, const QString &IdField);
    // -1 when cancelled, else the value of the column IdField of the picked row.
    QVariant Execute(const QString &IdField);

    QString PrimaryKey() const { return m_primaryKey; }
    void setPrimaryKey(const QString &key) { m_primaryKey = key; }

    // Run before every search; each descendant sets it to its query builder.
    std::function<void(TfrmGenericSok &)> OnPrepareSql;

    // Criteria changed (every criteria control and "&Nytt søk" run it).
    void InputHasChanged(QObject *Sender);
    // Runs the search (the OK button while its caption is "&Søk").
    void Search();
    // Hands the current row's key back as the Execute form asks and closes with OK.
    void PickRow();
    void bbtnOKClick();
    virtual void btnNyttSokClick();
    // "Eksporter til Excel": the result rows as "search_result.xlsx" in PrivPath,
    // opened through the launcher. Returns the file written.
    QString ExportToExcel();

    platform::Query *qryFind = nullptr;
    platform::DataSource *dsFind = nullptr;
    platform::DatasetModel *findModel = nullptr;

    QWidget *pnlBaseTop() const;
    QLabel *lblTitle() const;
    QPushButton *btnNyttSok() const;
    QPushButton *bbtnOK() const;
    QPushButton *bbtnCancel() const;
    QGroupBox *pnlSearchObjects() const;
    QWidget *dbgResultsNy() const;
    QTableView *dbgResultsNyDBTableView1() const;
    // Descendants add their detail panes below the result grid here.
    QSplitter *spltResults() const;
    QStatusBar *sbBottom() const;
    QLabel *sbPanel(int index) const; // 0: count found, 1: hint
    QMenu *pmSokliste = nullptr;
    // Colours of a result row (Qt::ForegroundRole / Qt::BackgroundRole), read at the
    // query's current position `row`; descendants set it.
    std::function<QVariant(int row, int role)> RowStyle;

    TFindMethod FindMethod() const { return FFindMethod; }

    // The result grid's columns (see SettSokKolonner); descendants set them once.
    void SetResultColumns(const std::vector<SokKolonne> &columns);

    // The shop connection (Maindatamodule's by default) for qryFind and the
    // descendants' own queries.
    virtual void setConnection(platform::Connection *connection);

protected:
    // Hooks every criteria control (and every combo box) to InputHasChanged. Run by
    // descendants at the end of their constructors, after their criteria exist.
    void HookCriteria();
    // Reads the window memory and the result layout; descendants run this first.
    virtual void FormShow();
    virtual void FormClose();
    QString RegistryKey() const;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int r) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    TFindMethod FFindMethod = TFindMethod::fmVariant;
    QLineEdit *FDBEdit = nullptr;
    platform::Field *FIdField = nullptr;
    platform::Dataset *FDataset = nullptr;
    QString FDatasetField;

private:
    bool runModal();
    void restoreResultLayout();
    void storeResultLayout();

    Ui::frmGenericSok *ui;
    QString m_primaryKey;
    QString m_variantField;
    QVariant m_variantResult;
    bool m_shownOnce = false;
    bool m_closed = false;
    bool m_layoutRestored = false;
    bool m_keepNormal = false;
    QPoint m_normalPos;
    QSize m_normalSize;
};
