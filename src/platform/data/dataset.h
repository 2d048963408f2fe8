#ifndef MOLVEX_PLATFORM_DATA_DATASET_H
#define MOLVEX_PLATFORM_DATA_DATASET_H

#include "field.h"
#include "platform/errors.h"

#include <QHash>
#include <QVariantMap>
#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class DataSource;
class DatabaseError;

enum class DatasetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };
// What a post or update error handler decides.
enum class ErrorAction {
    Fail,    // raise the error (the default)
    Abort,   // end with a silent abort: the handler has told the user
    Retry,   // try the statement again (the handler fixed something)
    Skip,    // update errors: leave this row pending and go on
    Applied, // update errors: count the row as written
};
enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A position that survives inserts, deletes and filters; 0 is none.
using Bookmark = quint64;

// Rows held on the client with a current record: the common base of queries,
// tables and the memory tables. Events are plain callbacks; a "before" handler
// refuses by raising (SilentAbort or an Error), which leaves the state as it was.
class Dataset : public QObject
{
    Q_OBJECT
public:
    using Event = std::function<void(Dataset &)>;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // Opening and closing.
    void open();
    void close();
    bool isActive() const { return m_state != DatasetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    void refresh();       // re-reads all rows, keeping the current row where it can
    void refreshRecord(); // re-reads the current row
    DatasetState state() const { return m_state; }
    bool isEditing() const
    {
        return m_state == DatasetState::Edit || m_state == DatasetState::Insert;
    }
    bool isModified() const { return m_modified; }

    // Records and the cursor. A lazy query counts the rows read so far.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return m_cur; } // 0-based; -1 when empty
    void setRecNo(int row);
    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance); // returns the distance moved
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Fields, found by name case-insensitively.
    Field &fieldByName(const QString &name); // raises platform::Error when missing
    Field *findField(const QString &name);
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int i) { return *m_fields.at(size_t(i)); }
    QVariant fieldValues(const QString &names); // "A;B": one value or a list
    // Declares a field before open, to give it events, format, default or label.
    Field &declareField(const QString &name, FieldKind kind = FieldKind::Data,
                        QMetaType type = QMetaType());

    // Changing data.
    void append();
    void insert(); // before the current row
    void edit();   // on an empty dataset: insert
    void post();
    void cancel();
    void deleteRecord();
    // Posts a pending edit, or cancels it when nothing changed.
    void checkBrowseMode();
    bool canModify() const { return !m_readOnly; }
    void setReadOnly(bool r) { m_readOnly = r; }

    // Searching.
    bool locate(const QString &fields, const QVariant &values, LocateOptions options = {});
    QVariant lookup(const QString &keyFields, const QVariant &keyValues,
                    const QString &resultFields);

    // Bookmarks.
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b); // raises when the row is gone

    // Client-side filter: an expression ("DHR_STATUS < 4 and DHR_AV_KU_ID = 2") and/or
    // filterRecord; applied while filtered is on.
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on)
    {
        m_filterCaseInsensitive = on;
        refilter();
    }
    std::function<bool(Dataset &)> filterRecord;
    void refilter(); // after filterRecord changed its mind

    // Cached updates: post and delete only change the cache until applyUpdates.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return m_cached; }
    bool updatesPending() const;
    // Rows posted to the cache and not yet applied; a record being inserted counts only
    // once it is posted, an edit only once posted.
    bool hasPostedUpdates() const;
    UpdateStatus updateStatus() const; // of the current row
    // Writes every pending row in one transaction (a savepoint inside an outer one);
    // an error rolls all of it back and keeps the cache as it was.
    void applyUpdates();
    void commitUpdates(); // the cache is now the stored state
    void cancelUpdates(); // back to the rows as read
    void revertRecord();  // the current row back as read

    // Bound controls do not redraw while disabled; calls nest.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Grids read other rows than the current one through this.
    int rowCount() const { return int(m_view.size()); }
    QVariant valueAt(int row, const Field &f);
    // The values of a row's data fields, by Field::column(), shared with the row: a
    // copy that costs nothing until either side changes.
    QVector<QVariant> dataValuesAt(int row) const;
    QString displayTextAt(int row, const Field &f);
    QString editTextAt(int row, const Field &f);
    UpdateStatus updateStatusAt(int row) const;
    bool canFetchMore() const { return isActive() && !m_allFetched; }
    void fetchMore(int rows);
    // Calculated fields are computed again when next read.
    void invalidateCalcFields();

    // Events, in the order the platform fires them.
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, onNewRecord, afterInsert;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    Event beforeRefresh, afterRefresh;
    Event onCalcFields;
    std::function<void(Dataset &, const std::exception &, ErrorAction &)> onPostError;
    std::function<void(Dataset &, const std::exception &, ErrorAction &)> onDeleteError;
    std::function<void(Dataset &, const DatabaseError &, UpdateKind, ErrorAction &)> onUpdateError;

Q_SIGNALS:
    // For bound widgets; business code uses DataSource's callbacks.
    void rowsReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void rowsAppended(int first, int last); // read from a lazy source
    void currentRowChanged(int row);

protected:
    struct Row
    {
        QVector<QVariant> values;
        QVector<QVariant> old;  // as read, while the row has a pending change
        QVector<QVariant> calc; // calculated fields of this row
        UpdateStatus status = UpdateStatus::Unmodified;
        bool calcValid = false;
        Bookmark id = 0;
    };

    // Subclasses: bind the columns (bindColumns) and add the rows (addRow).
    virtual void doOpen() = 0;
    virtual void doClose() {}
    // Lazy datasets add up to `rows` more rows; false when there are no more.
    virtual bool doFetchMore(int rows);
    // Writes one row; `old` holds the values as read (the old key).
    virtual void writeRow(UpdateKind kind, Row &row);
    // False for datasets whose rows are their own (memory tables): refresh keeps them.
    virtual bool rereadsOnRefresh() const { return true; }
    // Reads the row again by its key; false when it is gone.
    virtual bool rereadRow(Row &row);
    // One write of applyUpdates; subclasses wrap it so that a failed row can be
    // skipped or retried without ending the whole transaction.
    virtual void applyRow(UpdateKind kind, Row &row) { writeRow(kind, row); }
    // Values a new row takes from elsewhere (a detail row its master's key), set like
    // the defaults before OnNewRecord: by field name.
    virtual QVariantMap newRowValues() const { return {}; }
    // Called by applyUpdates around the writes.
    virtual void beginApply() {}
    virtual void endApply(bool /*ok*/) {}

    void bindColumns(const QStringList &names, const QVector<QMetaType> &types);
    void addRow(QVector<QVariant> &&values);
    // After rows were added or removed outside the editing calls.
    void rowsReplaced();
    void clearRows();
    void setAllFetched(bool all) { m_allFetched = all; }
    int columnCount() const { return m_columnCount; }
    int columnOf(const QString &name) const; // -1 when not bound
    // Values of the current row by column (for writers in subclasses).
    const QVector<QVariant> &currentValues() const;
    // The notice subclasses give when their stored source changed shape.
    void notifyMasterChange(DataSource *master, Field *field);
    virtual void masterChanged(DataSource *master, Field *field, bool wholeSet);

private:
    friend class Field;
    friend class DataSource;
    enum class Notice {
        FieldChange,
        RecordChange,
        DataSetChange,
        Scroll,
        StateChange,
        UpdateRecord
    };

    Row *currentRow() const;
    Row *readRow() const;
    QVariant fieldValue(const Field &f);
    QVariant fieldOldValue(const Field &f) const;
    void storeValue(Field &f, const QVariant &v, bool events);
    void ensureCalc(Row *row);
    QVariant lookupValue(const Field &f);
    void setState(DatasetState s);
    void notify(Notice n, Field *f = nullptr);
    void fire(const Event &e);
    void doScroll(const std::function<void()> &move);
    void beginInsert(bool atEnd);
    void removeViewRow(int viewIndex, bool destroy);
    bool passesFilter(Row *r);
    void rebuildView(Bookmark keep);
    int viewIndexOf(Bookmark b) const;
    bool fetchAll();
    void resetCursor();
    void afterStructureChange();
    bool matches(Row *r, const QVector<int> &cols, const QVector<Field *> &fields,
                 const QVariantList &vals, LocateOptions options);
    void applyPending();

    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, Field *> m_fieldOfName; // names found, as written (findField)
    std::vector<std::unique_ptr<Row>> m_rows;    // all rows read, in order
    std::vector<Row *> m_view;                   // the rows passing the filter
    std::vector<std::unique_ptr<Row>> m_deleted; // cached deletes
    std::vector<DataSource *> m_sources;
    DatasetState m_state = DatasetState::Inactive;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_cached = false;
    bool m_allFetched = true;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = false;
    QString m_filterText;
    std::shared_ptr<void> m_filterExpr; // parsed expression
    int m_disableCount = 0;
    bool m_pendingReset = false;
    bool m_pendingState = false;
    int m_columnCount = 0;
    Bookmark m_nextId = 1;
    QVector<QVariant> m_saved; // the row as it was when edit began
    Row *m_override = nullptr; // row read by fields while a grid or calc reads it
    bool m_inCalc = false;
};

// Binds controls and detail datasets to a dataset; its callbacks are the
// data source events (OnDataChange, OnStateChange).
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(Dataset *dataset = nullptr, QObject *parent = nullptr);
    ~DataSource() override;
    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }
    DatasetState state() const;

    // field: the field that changed, or null when the record or the row set did.
    std::function<void(DataSource &, Field *)> onDataChange;
    std::function<void(DataSource &)> onStateChange;

Q_SIGNALS:
    void dataChanged(platform::Field *field);
    void stateChanged();
    // Before a post: controls write what the user has typed but not yet left.
    void updateRecord();

public:
    // Detail datasets that follow this source's current record.
    void addDetail(Dataset *detail);
    void removeDetail(Dataset *detail);

private:
    friend class Dataset;
    QPointer<Dataset> m_dataset;
    std::vector<Dataset *> m_details;
};

// Writes the pending rows of several datasets in one transaction of `connection`
// (header and lines together) and then commits their caches; any error rolls all
// of it back and leaves every cache pending.
class Connection;
void applyUpdates(Connection &connection, std::initializer_list<Dataset *> datasets);

// Hides a dataset's controls for the scope.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(Dataset &ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    Dataset &m_ds;
};

} // namespace platform

#endif // MOLVEX_PLATFORM_DATA_DATASET_H
