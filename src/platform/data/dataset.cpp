/*
 * Keeps a table of rows in memory with a cursor, an optional filter, an edit state and, if wanted,
 * changes held back until they are applied together. m_rows owns the rows in reading order, m_view
 * points at those that pass the filter, and m_cur is an index into m_view, so a change to one must
 * be followed by the others. A field write goes through storeValue() and edit(), and post() then
 * writes the row or marks it for applyUpdates(). Subclasses supply the reading and writing through
 * virtual methods. Attached data sources hear of changes through notify(), which holds them back
 * while controls are disabled.
 */
#include "dataset.h"

#include "filterexpression.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <algorithm>

namespace platform {

namespace {

// Names are separated by semicolons, and blank ones are dropped: "a; b; ;" gives "a" and "b". The
// second test is needed because SkipEmptyParts keeps a part that is only spaces.
QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// For one name a bare value is wrapped in a list, while a list is taken as it stands. For several
// names anything that is not convertible to a list comes out empty, and matches() then compares
// against invalid values.
QVariantList asList(const QVariant &v, int count)
{
    if (count == 1 && v.typeId() != QMetaType::QVariantList)
        return {v};
    return v.toList();
}

// Restores a value on every way out.
template <typename T> class Restore
{
public:
    // m_old is copied from the reference before the body overwrites it, so nested uses on the same
    // variable unwind in the right order.
    Restore(T &ref, T value) : m_ref(ref), m_old(ref) { m_ref = value; }
    ~Restore() { m_ref = m_old; }
    // A copy would write the old value back a second time, possibly after others had changed it.
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    T &m_ref;
    T m_old;
};

} // namespace

Dataset::Dataset(QObject *parent) : QObject(parent) {}

// Sources may outlive the dataset. Clearing their pointer keeps a later setDataset() or the
// source's destructor from reaching into the m_sources list that is gone.
Dataset::~Dataset()
{
    for (DataSource *s : m_sources)
        s->m_dataset = nullptr;
}

// --- events and notices -------------------------------------------------------

void Dataset::fire(const Event &e)
{
    // A copy: the handler may detach or replace itself while it runs.
    if (Event handler = e)
        handler(*this);
}

// While controls are disabled, a state change and a data change are each remembered as one flag,
// whatever their number. UpdateRecord is dropped, since it is a request to the sources that has no
// meaning later.
void Dataset::notify(Notice n, Field *f)
{
    if (m_disableCount > 0) {
        if (n == Notice::StateChange)
            m_pendingState = true;
        else if (n != Notice::UpdateRecord)
            m_pendingReset = true;
        return;
    }
    // Handlers can attach or detach sources while this runs, so the loop walks a copy and skips a
    // source that has left m_sources in the meantime.
    const std::vector<DataSource *> sources = m_sources;
    for (DataSource *s : sources) {
        if (std::find(m_sources.begin(), m_sources.end(), s) == m_sources.end())
            continue;
        switch (n) {
        case Notice::StateChange: {
            Q_EMIT s->stateChanged();
            if (auto h = s->onStateChange)
                h(*s);
            break;
        }
        case Notice::UpdateRecord:
            Q_EMIT s->updateRecord();
            break;
        default: {
            // Details follow the master before the source's own signal goes out, so its listeners
            // run after each detail's masterChanged(). The last argument is true just for
            // DataSetChange, when the whole set of rows is new.
            const std::vector<Dataset *> details = s->m_details;
            for (Dataset *d : details)
                d->masterChanged(s, f, n == Notice::DataSetChange);
            Q_EMIT s->dataChanged(f);
            if (auto h = s->onDataChange)
                h(*s, f);
            break;
        }
        }
    }
}

void Dataset::setState(DatasetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    notify(Notice::StateChange);
}

void Dataset::disableControls()
{
    ++m_disableCount;
}

// Calls nest, and only the one that brings the count to zero sends what was held. A call without a
// matching disableControls() is ignored.
void Dataset::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    const bool state = m_pendingState, reset = m_pendingReset;
    // The flags are cleared before anything is sent, because a handler may disable controls again
    // and collect new ones. Views get rowsReset first, so they have dropped their old rows when
    // the notices arrive.
    m_pendingState = m_pendingReset = false;
    if (reset)
        Q_EMIT rowsReset();
    if (state)
        notify(Notice::StateChange);
    if (reset)
        notify(Notice::RecordChange);
}

void Dataset::notifyMasterChange(DataSource *master, Field *field)
{
    masterChanged(master, field, false);
}

void Dataset::masterChanged(DataSource *, Field *, bool) {}

// --- fields -------------------------------------------------------------------

Field *Dataset::findField(const QString &name)
{
    // Handlers look their fields up by name on every row; a name found once is
    // remembered as it was written, until the fields change.
    if (Field *f = m_fieldOfName.value(name))
        return f;
    // The search ignores case and outer spaces, but the result is stored under the spelling the
    // caller used, so "Navn" and "navn " become two entries for one field. The entries are raw
    // pointers, which is why each change of m_fields must clear them. A miss is not stored, so a
    // field declared later is found.
    const QString n = name.trimmed();
    for (auto &f : m_fields)
        if (f->name().compare(n, Qt::CaseInsensitive) == 0) {
            m_fieldOfName.insert(name, f.get());
            return f.get();
        }
    return nullptr;
}

Field &Dataset::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw Error(QStringLiteral("%1: Feltet \"%2\" finnes ikke").arg(objectName(), name));
}

// Declaring a known name again returns the existing field with its kind unchanged, and only a
// valid type replaces the old one. The declared mark makes bindColumns() keep that type over the
// statement's.
Field &Dataset::declareField(const QString &name, FieldKind kind, QMetaType type)
{
    if (Field *f = findField(name)) {
        f->m_declared = true;
        if (type.isValid())
            f->m_type = type;
        return *f;
    }
    auto f = std::make_unique<Field>(this, name, kind, type);
    f->m_declared = true;
    if (kind == FieldKind::Calculated) {
        // For a calculated field m_column is a slot in Row::calc, not in Row::values. With two
        // calculated fields already present the new one gets slot 2, and each row's calc grows to
        // three.
        int calc = 0;
        for (auto &g : m_fields)
            if (g->isCalculated())
                ++calc;
        f->m_column = calc;
        for (auto &r : m_rows)
            r->calc.resize(calc + 1);
    }
    f->m_index = int(m_fields.size());
    m_fields.push_back(std::move(f));
    m_fieldOfName.clear();
    return *m_fields.back();
}

// Matches the statement's columns to fields by name, without regard to case. Existing Field
// objects are moved, not made anew, so pointers and handlers that code holds on them stay good
// across a reopening.
void Dataset::bindColumns(const QStringList &names, const QVector<QMetaType> &types)
{
    // Data fields that the statement lacks keep this -1, which makes them read as invalid and
    // makes storeValue() refuse them.
    for (auto &f : m_fields)
        if (f->m_kind == FieldKind::Data)
            f->m_column = -1;
    std::vector<std::unique_ptr<Field>> bound;
    for (int i = 0; i < names.size(); ++i) {
        std::unique_ptr<Field> f;
        for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
            if (*it && (*it)->m_kind == FieldKind::Data &&
                (*it)->name().compare(names[i], Qt::CaseInsensitive) == 0) {
                // A matched field leaves m_fields at once, so a second column of the same name can
                // not take it and gets a field of its own.
                f = std::move(*it);
                m_fields.erase(it);
                break;
            }
        }
        // A new or undeclared field follows the statement's type, while a declared field with a
        // valid type keeps it.
        if (!f)
            f = std::make_unique<Field>(this, names[i], FieldKind::Data, types.value(i));
        else if (!f->m_declared || !f->m_type.isValid())
            f->m_type = types.value(i);
        f->m_column = i;
        bound.push_back(std::move(f));
    }
    // Bound columns in statement order, then declared fields the statement lacks,
    // then calculated and lookup fields in the order they were declared.
    for (auto &f : m_fields)
        if (f->m_kind == FieldKind::Data)
            bound.push_back(std::move(f));
    // The data fields moved out just above have left null pointers behind, which this test skips.
    for (auto &f : m_fields)
        if (f)
            bound.push_back(std::move(f));
    m_fields = std::move(bound);
    m_fieldOfName.clear();
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    m_columnCount = int(names.size());
}

// Gives -1 both for an unknown name and for a field the statement does not have. Spaces around the
// name are not trimmed here, unlike in findField().
int Dataset::columnOf(const QString &name) const
{
    for (auto &f : m_fields)
        if (f->m_kind == FieldKind::Data && f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f->m_column;
    return -1;
}

// One name gives the bare value and several give a list, the same shapes that locate() and
// lookup() take as keys.
QVariant Dataset::fieldValues(const QString &names)
{
    const QStringList list = splitNames(names);
    if (list.size() == 1)
        return fieldByName(list.first()).value();
    QVariantList out;
    for (const QString &n : list)
        out << fieldByName(n).value();
    return out;
}

Dataset::Row *Dataset::currentRow() const
{
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return nullptr;
    return m_view[size_t(m_cur)];
}

// m_override lets filters, searches, grids and calculations read another row through the ordinary
// field methods without moving the cursor. Code that writes to the row being edited uses
// currentRow() instead.
Dataset::Row *Dataset::readRow() const
{
    return m_override ? m_override : currentRow();
}

const QVector<QVariant> &Dataset::currentValues() const
{
    static const QVector<QVariant> none;
    Row *r = currentRow();
    return r ? r->values : none;
}

QVariant Dataset::fieldValue(const Field &f)
{
    switch (f.m_kind) {
    case FieldKind::Data: {
        Row *r = readRow();
        if (!r || f.m_column < 0 || f.m_column >= r->values.size())
            return QVariant();
        return r->values[f.m_column];
    }
    case FieldKind::Calculated: {
        Row *r = readRow();
        if (!r)
            return QVariant();
        // Calculation is put off until a calculated field is read, so rows nobody looks at cost
        // nothing.
        ensureCalc(r);
        return r->calc.value(f.m_column);
    }
    case FieldKind::Lookup:
        return lookupValue(f);
    }
    return QVariant();
}

// Gives the value as last read, also across several cached posts. If a column was read as 5,
// posted as 7 and is now being edited to 9, m_saved holds 7 but r->old holds 5, and 5 is returned.
// Inserted rows have no earlier value, and neither have calculated or lookup fields.
QVariant Dataset::fieldOldValue(const Field &f) const
{
    Row *r = readRow();
    if (!r || f.m_kind != FieldKind::Data || f.m_column < 0)
        return QVariant();
    if (r == currentRow() && m_state == DatasetState::Edit && !m_saved.isEmpty())
        return r->old.isEmpty() ? m_saved.value(f.m_column) : r->old.value(f.m_column);
    if (!r->old.isEmpty())
        return r->old.value(f.m_column);
    if (r->status == UpdateStatus::Inserted ||
        (r == currentRow() && m_state == DatasetState::Insert))
        return QVariant();
    return r->values.value(f.m_column);
}

// The keys are read through fieldByName(), so they belong to the row in m_override when one is
// set. A null in any key ends it early with an invalid value, without a search in the other
// dataset.
QVariant Dataset::lookupValue(const Field &f)
{
    Dataset *other = f.lookupDataset();
    if (!other || !other->isActive())
        return QVariant();
    const QStringList keys = splitNames(f.m_keyFields);
    QVariantList vals;
    for (const QString &k : keys)
        vals << fieldByName(k).value();
    for (const QVariant &v : vals)
        if (v.isNull())
            return QVariant();
    return other->lookup(f.m_lookupKeyFields, keys.size() == 1 ? vals.first() : QVariant(vals),
                         f.m_resultField);
}

void Dataset::ensureCalc(Row *row)
{
    // While the handler runs, m_inCalc stops a read of another calculated field from starting the
    // handler again. Such a read gets whatever has been stored so far, so the order inside the
    // handler matters.
    if (row->calcValid || m_inCalc)
        return;
    int calcCount = 0;
    for (auto &f : m_fields)
        if (f->isCalculated())
            ++calcCount;
    if (row->calc.size() < calcCount)
        row->calc.resize(calcCount);
    row->calcValid = true;
    const Event handler = onCalcFields;
    // Without a handler the slots are left as they are, so values that storeValue() put there
    // directly survive.
    if (!handler || calcCount == 0)
        return;
    // Old results are cleared first, so a field the handler leaves alone on this row does not show
    // its previous value.
    for (QVariant &v : row->calc)
        v = QVariant();
    Restore<bool> inCalc(m_inCalc, true);
    Restore<Row *> over(m_override, row);
    // The state is set directly, not through setState(), so no StateChange goes out for it.
    // storeValue() recognises it and sends writes to the calc slots of the overriding row.
    Restore<DatasetState> st(m_state, DatasetState::CalcFields);
    try {
        handler(*this);
    } catch (...) {
        // The row was marked valid before the handler ran. After a failure the mark is taken back,
        // so the next read tries again.
        row->calcValid = false;
        throw;
    }
}

void Dataset::invalidateCalcFields()
{
    for (auto &r : m_rows)
        r->calcValid = false;
}

// Has three paths: during calculation only calculated fields may be written, outside it a
// calculated field is set without edit mode, and a data field goes through conversion, edit() and
// validation. With `events` false onValidate and onChange are passed over, while bound controls
// are still told.
void Dataset::storeValue(Field &f, const QVariant &v, bool events)
{
    if (m_state == DatasetState::CalcFields) {
        if (!f.isCalculated())
            throw Error(QStringLiteral("Feltet \"%1\" kan ikke endres under beregning")
                            .arg(f.displayLabel()));
        Row *r = readRow();
        if (r && f.m_column >= 0) {
            if (r->calc.size() <= f.m_column)
                r->calc.resize(f.m_column + 1);
            r->calc[f.m_column] = f.convert(v);
        }
        return;
    }
    if (!isActive())
        throw Error(QStringLiteral("%1: Datasettet er ikke åpent").arg(objectName()));
    if (f.isLookup())
        throw Error(QStringLiteral("Oppslagsfeltet \"%1\" kan ikke endres").arg(f.displayLabel()));
    if (f.isCalculated()) {
        if (Row *r = currentRow()) {
            if (r->calc.size() <= f.m_column)
                r->calc.resize(f.m_column + 1);
            r->calc[f.m_column] = f.convert(v);
            if (m_disableCount == 0)
                Q_EMIT rowChanged(m_cur);
        }
        return;
    }
    if (f.isReadOnly())
        throw Error(QStringLiteral("Feltet \"%1\" kan ikke endres").arg(f.displayLabel()));
    if (f.m_column < 0)
        throw Error(QStringLiteral("%1: Feltet \"%2\" finnes ikke").arg(objectName(), f.name()));
    // Conversion comes before edit(), so a value that convert() throws on does not leave the
    // dataset in edit mode.
    const QVariant nv = f.convert(v);
    if (!isEditing())
        edit();
    // The row is fetched after edit(), which may have inserted one in an empty dataset. A
    // beforeEdit handler may also have kept editing from starting, and then nothing is stored.
    Row *r = currentRow();
    if (!r || !isEditing())
        return;
    // The new value is already in the row when onValidate runs, so the handler reads it as the
    // field's value. If it throws, the previous value returns, but only when the cursor still
    // stands on the same row.
    const QVariant previous = r->values[f.m_column];
    r->values[f.m_column] = nv;
    if (events && f.onValidate) {
        try {
            auto validate = f.onValidate;
            validate(f);
        } catch (...) {
            if (currentRow() == r)
                r->values[f.m_column] = previous;
            throw;
        }
    }
    // Set only after validation has passed, as checkBrowseMode() uses it to choose between posting
    // and cancelling.
    m_modified = true;
    r->calcValid = false;
    if (m_disableCount == 0)
        Q_EMIT rowChanged(m_cur);
    notify(Notice::FieldChange, &f);
    if (events && f.onChange) {
        auto change = f.onChange;
        change(f);
    }
}

// --- opening and closing ---------------------------------------------------------

void Dataset::open()
{
    if (isActive())
        return;
    fire(beforeOpen);
    m_rows.clear();
    m_view.clear();
    m_deleted.clear();
    m_saved.clear();
    m_allFetched = true;
    m_modified = false;
    try {
        doOpen();
    } catch (...) {
        m_rows.clear();
        m_view.clear();
        m_allFetched = true;
        // Called also when doOpen() failed halfway, so a subclass's doClose() must cope with a
        // partly opened dataset.
        doClose();
        throw;
    }
    // During doOpen() the dataset still counts as closed, so addRow() leaves the view alone and
    // rebuildView() runs the filter once, over rows and fields that are complete. Listeners hear
    // of the new state only when the cursor is in place.
    m_state = DatasetState::Browse;
    rebuildView(0);
    resetCursor();
    if (m_disableCount == 0)
        Q_EMIT rowsReset();
    notify(Notice::StateChange);
    notify(Notice::DataSetChange);
    fire(afterOpen);
    fire(afterScroll);
}

// An unfinished edit and cached changes are dropped without being written. A beforeClose handler
// is the last place to post them or, by throwing, to stop the closing.
void Dataset::close()
{
    if (!isActive())
        return;
    fire(beforeClose);
    // The handler may have closed the dataset itself.
    if (!isActive())
        return;
    m_state = DatasetState::Inactive;
    doClose();
    m_rows.clear();
    m_view.clear();
    m_deleted.clear();
    m_saved.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_allFetched = true;
    if (m_disableCount == 0)
        Q_EMIT rowsReset();
    notify(Notice::StateChange);
    notify(Notice::DataSetChange);
    fire(afterClose);
}

void Dataset::refresh()
{
    if (!isActive())
        throw Error(QStringLiteral("%1: Datasettet er ikke åpent").arg(objectName()));
    checkBrowseMode();
    // Reading again replaces the rows, which would lose changes that have not been applied.
    if (updatesPending())
        throw Error(
            QStringLiteral("%1: Endringene må lagres eller forkastes før dataene kan leses på nytt")
                .arg(objectName()));
    fire(beforeRefresh);
    if (!rereadsOnRefresh()) {
        invalidateCalcFields();
        if (m_disableCount == 0)
            Q_EMIT rowsReset();
        notify(Notice::DataSetChange);
        fire(afterRefresh);
        return;
    }
    const int keepIndex = m_cur;
    // Keep the current row by its values where the rows come back in another order.
    QVector<QVariant> keepValues;
    if (Row *r = currentRow())
        keepValues = r->values;
    // The old rows are set aside rather than freed, so a failed reading can put them back. m_cur
    // is not touched before that, and still points at the same row then.
    auto oldRows = std::move(m_rows);
    auto oldView = std::move(m_view);
    auto oldDeleted = std::move(m_deleted);
    const bool oldAll = m_allFetched;
    m_rows.clear();
    m_view.clear();
    m_deleted.clear();
    m_allFetched = true;
    try {
        doClose();
        doOpen();
    } catch (...) {
        m_rows = std::move(oldRows);
        m_view = std::move(oldView);
        m_deleted = std::move(oldDeleted);
        m_allFetched = oldAll;
        throw;
    }
    // The dataset stays active during this reading, so addRow() has already filled m_view.
    // Rebuilding starts by clearing it, so no row appears twice.
    rebuildView(0);
    m_cur = m_view.empty() ? -1 : std::clamp(keepIndex, 0, int(m_view.size()) - 1);
    // The old position is tried first, then the first row with equal values. If the cursor was on
    // 3 and a new row has come ahead of it, the row is found at 4. If no loaded row is equal, the
    // cursor stays at the old position, or on the last row when there are fewer.
    if (!keepValues.isEmpty() && m_cur >= 0 && m_view[size_t(m_cur)]->values != keepValues) {
        for (size_t i = 0; i < m_view.size(); ++i)
            if (m_view[i]->values == keepValues) {
                m_cur = int(i);
                break;
            }
    }
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    if (m_disableCount == 0)
        Q_EMIT rowsReset();
    notify(Notice::DataSetChange);
    fire(afterRefresh);
}

void Dataset::refreshRecord()
{
    if (!isActive())
        return;
    checkBrowseMode();
    Row *r = currentRow();
    if (!r)
        return;
    // False from rereadRow() means the row no longer exists, so it leaves the dataset too. `r` is
    // freed by the removal and must not be used after it.
    if (!rereadRow(*r)) {
        const int at = m_cur;
        removeViewRow(at, true);
        m_cur = m_view.empty() ? -1 : std::min(at, int(m_view.size()) - 1);
        m_eof = m_view.empty();
    } else {
        r->calcValid = false;
        r->old.clear();
        r->status = UpdateStatus::Unmodified;
        if (m_disableCount == 0)
            Q_EMIT rowChanged(m_cur);
    }
    notify(Notice::RecordChange);
}

// A subclass adds rows with addRow() and answers whether more may follow. False makes fetchMore()
// set m_allFetched, which is what ends the loops on canFetchMore().
bool Dataset::doFetchMore(int)
{
    return false;
}

// Without an override a posted change lives in memory alone.
void Dataset::writeRow(UpdateKind, Row &) {}

bool Dataset::rereadRow(Row &)
{
    return true;
}

void Dataset::addRow(QVector<QVariant> &&values)
{
    auto r = std::make_unique<Row>();
    r->values = std::move(values);
    // A short row is padded with invalid values, so each bound column index exists in it.
    if (r->values.size() < m_columnCount)
        r->values.resize(m_columnCount);
    // Ids grow in reading order. They serve as bookmarks and let cancelUpdates() find where a
    // deleted row belongs.
    r->id = m_nextId++;
    Row *raw = r.get();
    m_rows.push_back(std::move(r));
    if (isActive() && passesFilter(raw))
        m_view.push_back(raw);
}

void Dataset::fetchMore(int rows)
{
    if (!canFetchMore())
        return;
    const int before = int(m_view.size());
    if (!doFetchMore(rows))
        m_allFetched = true;
    if (int(m_view.size()) > before) {
        // The end mark was set when no row followed the cursor. Now that one does, the mark must
        // go, or a loop on it would stop too soon.
        if (m_eof && m_cur == before - 1 && before > 0)
            m_eof = false;
        if (m_cur < 0) {
            m_cur = 0;
            m_bof = true;
            m_eof = false;
        }
        if (m_disableCount == 0)
            Q_EMIT rowsAppended(before, int(m_view.size()) - 1);
    }
}

// For use after m_rows has been changed directly. The cursor keeps its index where it can: at 9
// with only four rows left in the view it moves to 3, and with an empty view it becomes -1.
void Dataset::rowsReplaced()
{
    rebuildView(0);
    if (m_cur >= int(m_view.size()))
        m_cur = int(m_view.size()) - 1;
    if (m_cur < 0 && !m_view.empty())
        m_cur = 0;
    m_eof = m_view.empty();
    m_bof = m_cur <= 0;
    if (m_disableCount == 0)
        Q_EMIT rowsReset();
    notify(Notice::DataSetChange);
}

void Dataset::clearRows()
{
    // The edit is given up, not posted, because its row is about to be freed.
    if (isEditing()) {
        m_saved.clear();
        m_modified = false;
        setState(DatasetState::Browse);
    }
    m_rows.clear();
    m_view.clear();
    m_deleted.clear();
    m_cur = -1;
    rowsReplaced();
}

// The loop is steered by canFetchMore(), not by the growth of the view, so a batch whose rows are
// all filtered out does not end it. The answer tells whether any visible row was added.
bool Dataset::fetchAll()
{
    bool any = false;
    while (canFetchMore()) {
        const int before = int(m_view.size());
        fetchMore(10000);
        any = any || int(m_view.size()) > before;
    }
    return any;
}

int Dataset::recordCount() const
{
    return isActive() ? int(m_view.size()) : 0;
}

// --- the cursor -------------------------------------------------------------------

void Dataset::resetCursor()
{
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
}

// Moves of the cursor by the user or by code pass through here. An open edit is posted or
// cancelled first, and an exception from that or from beforeScroll prevents the move.
void Dataset::doScroll(const std::function<void()> &move)
{
    if (!isActive())
        throw Error(QStringLiteral("%1: Datasettet er ikke åpent").arg(objectName()));
    checkBrowseMode();
    fire(beforeScroll);
    const int before = m_cur;
    move();
    // Calculated values are worked out anew for the row arrived at, even when the cursor did not
    // move. The Scroll notice depends on a changed index, but afterScroll fires in either case.
    if (Row *r = currentRow())
        r->calcValid = false;
    if (m_cur != before) {
        if (m_disableCount == 0)
            Q_EMIT currentRowChanged(m_cur);
        notify(Notice::Scroll);
    }
    fire(afterScroll);
}

void Dataset::first()
{
    doScroll([this] { resetCursor(); });
}

void Dataset::last()
{
    doScroll([this] {
        fetchAll();
        m_cur = int(m_view.size()) - 1;
        m_eof = true;
        m_bof = m_view.empty();
    });
}

// Returns the signed number of rows actually moved. With three loaded rows, none left to fetch and
// the cursor on the first, moveBy(5) stops at index 2, returns 2 and sets m_eof. Reaching the last
// row does not set m_eof, only the attempt to pass it, so a loop of next() until the end also
// handles the last row.
int Dataset::moveBy(int distance)
{
    int moved = 0;
    doScroll([&] {
        while (distance > 0) {
            if (m_cur + 1 >= int(m_view.size()))
                fetchMore(500);
            if (m_cur + 1 >= int(m_view.size())) {
                m_eof = true;
                break;
            }
            ++m_cur;
            ++moved;
            --distance;
            m_bof = false;
            m_eof = false;
        }
        while (distance < 0) {
            if (m_cur <= 0) {
                m_bof = true;
                break;
            }
            --m_cur;
            --moved;
            ++distance;
            m_bof = false;
            m_eof = false;
        }
    });
    return moved;
}

void Dataset::next()
{
    moveBy(1);
}

void Dataset::prior()
{
    moveBy(-1);
}

void Dataset::setRecNo(int row)
{
    doScroll([&] {
        // The index counts from 0 in the view. For row 1200 with 500 loaded it asks for 701 more,
        // and goes on while the filter leaves too few.
        while (row >= int(m_view.size()) && canFetchMore())
            fetchMore(std::max(500, row - int(m_view.size()) + 1));
        if (m_view.empty())
            return;
        m_cur = std::clamp(row, 0, int(m_view.size()) - 1);
        m_bof = m_eof = false;
    });
}

// --- changing data ---------------------------------------------------------------

void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    // Controls hand over text still being typed at this point, which may set m_modified. The
    // choice below would otherwise cancel an edit that has a change in it.
    notify(Notice::UpdateRecord);
    if (!isEditing())
        return;
    // An edit without changes is cancelled rather than written, so a new row that nobody filled in
    // disappears again.
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::edit()
{
    if (!isActive())
        throw Error(QStringLiteral("%1: Datasettet er ikke åpent").arg(objectName()));
    if (isEditing())
        return;
    // Editing in an empty dataset means starting a new row.
    if (m_view.empty()) {
        insert();
        return;
    }
    if (m_readOnly)
        throw Error(QStringLiteral("%1: Datasettet kan ikke endres").arg(objectName()));
    fire(beforeEdit);
    if (isEditing())
        return;
    Row *r = currentRow();
    if (!r)
        return;
    // This copy is what cancel() restores and what post() passes on as the old values. It must be
    // taken before any field is changed.
    m_saved = r->values;
    m_modified = false;
    setState(DatasetState::Edit);
    notify(Notice::RecordChange);
    fire(afterEdit);
}

void Dataset::append()
{
    beginInsert(true);
}

void Dataset::insert()
{
    beginInsert(false);
}

void Dataset::beginInsert(bool atEnd)
{
    if (!isActive())
        throw Error(QStringLiteral("%1: Datasettet er ikke åpent").arg(objectName()));
    checkBrowseMode();
    if (m_readOnly)
        throw Error(QStringLiteral("%1: Datasettet kan ikke endres").arg(objectName()));
    fire(beforeInsert);
    fire(beforeScroll);
    // A handler may have started an edit or insert of its own, which is then left to run instead
    // of this one.
    if (isEditing())
        return;
    // The remaining rows are read first, so that the appended row really comes last and later
    // batches do not land after it.
    if (atEnd)
        fetchAll();
    const QVariantMap extra = newRowValues();
    auto row = std::make_unique<Row>();
    row->values.resize(m_columnCount);
    row->id = m_nextId++;
    // With cached updates the row counts as a pending insert from the start. Otherwise post()
    // writes it at once and there is nothing to remember.
    row->status = m_cached ? UpdateStatus::Inserted : UpdateStatus::Unmodified;
    Row *raw = row.get();
    // insert() takes the current row's place and pushes that row down. Without a current row the
    // new one goes last.
    const int pos = atEnd || m_cur < 0 ? int(m_view.size()) : m_cur;
    auto rowsAt = m_rows.end();
    // Rows hidden by the filter make positions in m_rows and m_view differ, so the place is found
    // by the row itself. Then a later rebuildView() gives the same order.
    if (pos < int(m_view.size())) {
        Row *before = m_view[size_t(pos)];
        rowsAt =
            std::find_if(m_rows.begin(), m_rows.end(), [&](auto &p) { return p.get() == before; });
    }
    m_rows.insert(rowsAt, std::move(row));
    m_view.insert(m_view.begin() + pos, raw);
    m_cur = pos;
    m_bof = m_eof = false;
    if (m_disableCount == 0)
        Q_EMIT rowInserted(pos);
    // Defaults go in first and the values from newRowValues() after them, so the latter win. Both
    // are stored directly, without validation, change events or the read-only check.
    for (auto &f : m_fields)
        if (f->m_kind == FieldKind::Data && f->m_column >= 0 && f->m_default.isValid())
            raw->values[f->m_column] = f->convert(f->m_default);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        if (Field *f = findField(it.key()); f && f->m_kind == FieldKind::Data && f->m_column >= 0)
            raw->values[f->m_column] = f->convert(it.value());
    m_saved.clear();
    setState(DatasetState::Insert);
    try {
        fire(onNewRecord);
    } catch (...) {
        // Undone only if the handler has left this very row current and still being inserted.
        // Otherwise it has already posted, cancelled or moved away from it.
        if (m_state == DatasetState::Insert && currentRow() == raw) {
            removeViewRow(m_cur, true);
            m_cur = m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1);
            m_eof = m_view.empty();
            setState(DatasetState::Browse);
            notify(Notice::RecordChange);
        }
        throw;
    }
    // Values set by defaults and onNewRecord do not count as the user's changes.
    m_modified = false;
    notify(Notice::RecordChange);
    fire(afterInsert);
    fire(afterScroll);
}

void Dataset::post()
{
    if (!isEditing())
        return;
    notify(Notice::UpdateRecord);
    if (!isEditing())
        return;
    fire(beforePost);
    // The handler may have posted or cancelled itself.
    if (!isEditing())
        return;
    Row *r = currentRow();
    if (!r)
        return;
    // Settled before the write, as the state is needed to tell a new row from a changed one and is
    // reset afterwards.
    const UpdateKind kind =
        m_state == DatasetState::Insert ? UpdateKind::Insert : UpdateKind::Modify;
    for (;;) {
        try {
            if (m_cached) {
                // Only the first post since the row was read saves the old values. Going from 5 to
                // 7 and then to 9 keeps 5, which is what the row in the database still holds.
                if (kind == UpdateKind::Modify && r->status == UpdateStatus::Unmodified) {
                    r->old = m_saved;
                    r->status = UpdateStatus::Modified;
                } else if (kind == UpdateKind::Insert) {
                    r->status = UpdateStatus::Inserted;
                }
            } else {
                // Here `old` is filled just while writeRow() runs. It is cleared on failure as
                // well, so that it is not mistaken for a cached change.
                r->old = kind == UpdateKind::Modify ? m_saved : QVector<QVariant>();
                try {
                    writeRow(kind, *r);
                } catch (...) {
                    r->old.clear();
                    throw;
                }
                r->old.clear();
            }
            break;
        } catch (const SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            // Unless onPostError chooses otherwise, the exception goes on to the caller. The row
            // stays in edit with its values, so it can be corrected and posted again.
            ErrorAction action = ErrorAction::Fail;
            if (auto h = onPostError)
                h(*this, e, action);
            if (action == ErrorAction::Retry && isEditing())
                continue;
            if (action == ErrorAction::Abort)
                abortSilently();
            throw;
        }
    }
    m_saved.clear();
    m_modified = false;
    r->calcValid = false;
    setState(DatasetState::Browse);
    if (m_disableCount == 0)
        Q_EMIT rowChanged(m_cur);
    // A row that no longer fits the filter leaves the view but stays in m_rows, where a cached
    // change to it is still found by applyPending().
    if (m_filtered && !passesFilter(r)) {
        const int at = m_cur;
        removeViewRow(at, false);
        m_cur = m_view.empty() ? -1 : std::min(at, int(m_view.size()) - 1);
        m_eof = m_view.empty();
    }
    notify(Notice::RecordChange);
    fire(afterPost);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    fire(beforeCancel);
    if (!isEditing())
        return;
    // A cancelled insert removes the row, and the cursor falls on the row that had been pushed
    // down, or on the last one if there is none.
    if (m_state == DatasetState::Insert) {
        const int at = m_cur;
        if (at >= 0)
            removeViewRow(at, true);
        m_cur = m_view.empty() ? -1 : std::clamp(at, 0, int(m_view.size()) - 1);
        m_eof = m_view.empty();
        m_bof = m_cur <= 0;
    } else if (Row *r = currentRow()) {
        if (!m_saved.isEmpty())
            r->values = m_saved;
        r->calcValid = false;
        if (m_disableCount == 0)
            Q_EMIT rowChanged(m_cur);
    }
    m_saved.clear();
    m_modified = false;
    setState(DatasetState::Browse);
    notify(Notice::RecordChange);
    fire(afterCancel);
}

void Dataset::deleteRecord()
{
    if (!isActive())
        throw Error(QStringLiteral("%1: Datasettet er ikke åpent").arg(objectName()));
    // A row still being inserted has not been written, so deleting it is the same as cancelling.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw Error(QStringLiteral("%1: Det finnes ingen post å slette").arg(objectName()));
    if (m_readOnly)
        throw Error(QStringLiteral("%1: Datasettet kan ikke endres").arg(objectName()));
    fire(beforeDelete);
    fire(beforeScroll);
    // The handlers may have moved; the row deleted is the one current now.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    Row *r = currentRow();
    if (!r)
        return;
    // An unfinished edit is undone first, so the old values taken below are those from before the
    // edit.
    if (m_state == DatasetState::Edit) {
        if (!m_saved.isEmpty())
            r->values = m_saved;
        m_saved.clear();
        m_modified = false;
        setState(DatasetState::Browse);
    }
    bool keepRow = false;
    for (;;) {
        try {
            if (m_cached) {
                // A cached insert is unknown to the database and is simply dropped. Any other row
                // must be kept for applyPending(), and a modified one already has its original
                // values in `old`.
                if (r->status != UpdateStatus::Inserted) {
                    if (r->status == UpdateStatus::Unmodified)
                        r->old = r->values;
                    r->status = UpdateStatus::Deleted;
                    keepRow = true;
                }
            } else {
                const bool hadOld = !r->old.isEmpty();
                if (!hadOld)
                    r->old = r->values;
                try {
                    writeRow(UpdateKind::Delete, *r);
                } catch (...) {
                    // A failed delete leaves the row in place, so `old` goes back to how it was
                    // found.
                    if (!hadOld)
                        r->old.clear();
                    throw;
                }
            }
            break;
        } catch (const SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            ErrorAction action = ErrorAction::Fail;
            if (auto h = onDeleteError)
                h(*this, e, action);
            if (action == ErrorAction::Retry)
                continue;
            if (action == ErrorAction::Abort)
                abortSilently();
            throw;
        }
    }
    const int at = m_cur;
    if (keepRow) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](auto &p) { return p.get() == r; });
        m_view.erase(m_view.begin() + at);
        if (it != m_rows.end()) {
            // Only the owning pointer moves, so the Row itself lives on in m_deleted until
            // commitUpdates() or cancelUpdates().
            m_deleted.push_back(std::move(*it));
            m_rows.erase(it);
        }
        if (m_disableCount == 0)
            Q_EMIT rowRemoved(at);
    } else {
        removeViewRow(at, true);
    }
    // The index stays, so the following row becomes current. Deleting index 4 of five rows leaves
    // the cursor on 3.
    m_cur = m_view.empty() ? -1 : std::min(at, int(m_view.size()) - 1);
    m_eof = m_view.empty();
    m_bof = m_cur <= 0;
    notify(Notice::RecordChange);
    fire(afterDelete);
    fire(afterScroll);
}

// With `destroy` the row is freed and pointers to it are dead. Without it, m_rows still owns the
// row and only the view loses it. m_cur is not adjusted, so callers must set it afterwards.
void Dataset::removeViewRow(int viewIndex, bool destroy)
{
    if (viewIndex < 0 || viewIndex >= int(m_view.size()))
        return;
    Row *r = m_view[size_t(viewIndex)];
    m_view.erase(m_view.begin() + viewIndex);
    if (destroy) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](auto &p) { return p.get() == r; });
        if (it != m_rows.end())
            m_rows.erase(it);
    }
    if (m_disableCount == 0)
        Q_EMIT rowRemoved(viewIndex);
}

// --- searching -----------------------------------------------------------------

bool Dataset::matches(Row *r, const QVector<int> &cols, const QVector<Field *> &fields,
                      const QVariantList &vals, LocateOptions options)
{
    // Bound data columns are read straight from the row. For others the column is -1, and the
    // value is read through the field with the row as override. All keys must agree, so an empty
    // list of names matches any row.
    for (int i = 0; i < cols.size(); ++i) {
        QVariant v;
        if (cols[i] >= 0) {
            v = r->values.value(cols[i]);
        } else {
            Restore<Row *> over(m_override, r);
            v = fields[i]->value();
        }
        if (!sameValue(v, vals.value(i), options.testFlag(LocateOption::CaseInsensitive),
                       options.testFlag(LocateOption::PartialKey)))
            return false;
    }
    return true;
}

bool Dataset::locate(const QString &fieldNames, const QVariant &values, LocateOptions options)
{
    if (!isActive())
        return false;
    // Posting can change values and the view, so it must happen before the search takes an index.
    // The search starts at the first row, not at the cursor, which stays where it is if nothing is
    // found.
    checkBrowseMode();
    const QStringList names = splitNames(fieldNames);
    const QVariantList vals = asList(values, int(names.size()));
    QVector<int> cols;
    QVector<Field *> fields;
    for (const QString &n : names) {
        Field &f = fieldByName(n);
        fields << &f;
        cols << (f.m_kind == FieldKind::Data ? f.m_column : -1);
    }
    for (size_t i = 0;; ++i) {
        if (i >= m_view.size()) {
            if (!canFetchMore())
                return false;
            fetchMore(1000);
            if (i >= m_view.size())
                return false;
        }
        if (matches(m_view[i], cols, fields, vals, options)) {
            const int target = int(i);
            doScroll([&] {
                m_cur = target;
                m_bof = m_eof = false;
            });
            return true;
        }
    }
}

// Finds the first row whose keys match exactly, with neither cursor nor edit state disturbed, so
// it can be used while the dataset is shown. No match gives an invalid value.
QVariant Dataset::lookup(const QString &keyFields, const QVariant &keyValues,
                         const QString &resultFields)
{
    if (!isActive())
        return QVariant();
    const QStringList names = splitNames(keyFields);
    const QVariantList vals = asList(keyValues, int(names.size()));
    QVector<int> cols;
    QVector<Field *> fields;
    for (const QString &n : names) {
        Field &f = fieldByName(n);
        fields << &f;
        cols << (f.m_kind == FieldKind::Data ? f.m_column : -1);
    }
    const QStringList results = splitNames(resultFields);
    for (size_t i = 0;; ++i) {
        if (i >= m_view.size()) {
            if (!canFetchMore())
                return QVariant();
            fetchMore(1000);
            if (i >= m_view.size())
                return QVariant();
        }
        if (matches(m_view[i], cols, fields, vals, {})) {
            // With the found row as override, calculated and lookup fields among the results are
            // also those of that row.
            Restore<Row *> over(m_override, m_view[i]);
            if (results.size() == 1)
                return fieldByName(results.first()).value();
            QVariantList out;
            for (const QString &n : results)
                out << fieldByName(n).value();
            return out;
        }
    }
}

// --- bookmarks ---------------------------------------------------------------------

Bookmark Dataset::bookmark() const
{
    // 0 stands for no row. The id follows the row through scrolling and filtering, but rows that
    // are read again through addRow() get new ids, so older bookmarks no longer match.
    Row *r = currentRow();
    return r ? r->id : 0;
}

// Only the view is searched, so a row hidden by the filter or not yet fetched counts as missing.
int Dataset::viewIndexOf(Bookmark b) const
{
    if (b == 0)
        return -1;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == b)
            return int(i);
    return -1;
}

bool Dataset::bookmarkValid(Bookmark b) const
{
    return viewIndexOf(b) >= 0;
}

void Dataset::gotoBookmark(Bookmark b)
{
    const int at = viewIndexOf(b);
    if (at < 0)
        throw Error(QStringLiteral("%1: Posten finnes ikke lenger").arg(objectName()));
    doScroll([&] {
        m_cur = at;
        m_bof = m_eof = false;
    });
}

// --- filters -------------------------------------------------------------------------

void Dataset::setFilter(const QString &expression)
{
    // The expression is built before anything is replaced, so if its constructor throws, the
    // former filter and its text remain. It has no effect on the rows until m_filtered is on.
    if (expression.trimmed().isEmpty())
        m_filterExpr.reset();
    else
        m_filterExpr = std::make_shared<FilterExpression>(expression);
    m_filterText = expression;
    if (m_filtered)
        refilter();
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    refilter();
}

bool Dataset::passesFilter(Row *r)
{
    if (!m_filtered)
        return true;
    // The row is read through the field methods, so a filter can also use calculated and lookup
    // fields. When both an expression and filterRecord are set, a row must satisfy both.
    Restore<Row *> over(m_override, r);
    if (m_filterExpr) {
        auto *expr = static_cast<FilterExpression *>(m_filterExpr.get());
        const bool ok =
            expr->matches([this](const QString &name) { return fieldByName(name).value(); },
                          m_filterCaseInsensitive);
        if (!ok)
            return false;
    }
    if (auto pred = filterRecord)
        return pred(*this);
    return true;
}

// Covers only rows already fetched. m_cur is left alone and may point at another row or past the
// end, so callers must place it before anyone uses it.
void Dataset::rebuildView(Bookmark)
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (auto &r : m_rows)
        if (passesFilter(r.get()))
            m_view.push_back(r.get());
}

void Dataset::refilter()
{
    if (!isActive())
        return;
    checkBrowseMode();
    rebuildView(0);
    m_cur = m_view.empty() ? -1 : 0;
    m_eof = m_view.empty();
    if (m_disableCount == 0)
        Q_EMIT rowsReset();
    // Another row may be current now: details and bound controls follow it.
    notify(Notice::DataSetChange);
    // Fires the scroll events and sets the start mark, which the lines above have not done.
    first();
}

// --- cached updates ----------------------------------------------------------------

void Dataset::setCachedUpdates(bool on)
{
    if (m_cached == on)
        return;
    // Turning caching off with changes waiting would leave rows marked as changed that post() no
    // longer takes care of.
    if (!on && updatesPending())
        throw Error(
            QStringLiteral("%1: Det finnes endringer som ikke er lagret").arg(objectName()));
    m_cached = on;
}

bool Dataset::updatesPending() const
{
    if (!m_deleted.empty())
        return true;
    // An open edit counts as soon as something in it has changed, although its row is not marked
    // before post(). hasPostedUpdates() leaves this out.
    if (m_cached && isEditing() && m_modified)
        return true;
    for (auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified)
            return true;
    return false;
}

bool Dataset::hasPostedUpdates() const
{
    if (!m_deleted.empty())
        return true;
    // A row being inserted is marked Inserted from the start, so it must be left out here until it
    // has been posted.
    const Row *inserting = m_state == DatasetState::Insert ? currentRow() : nullptr;
    for (auto &r : m_rows)
        if (r.get() != inserting && r->status != UpdateStatus::Unmodified)
            return true;
    return false;
}

UpdateStatus Dataset::updateStatus() const
{
    Row *r = currentRow();
    return r ? r->status : UpdateStatus::Unmodified;
}

void Dataset::applyPending()
{
    // Tries one row until it is written or the handler decides otherwise. Skip and Applied both go
    // on to the next row, while Fail sends the exception out and ends the whole run. Only a
    // DatabaseError reaches the handler.
    auto write = [this](UpdateKind kind, Row &r) {
        for (;;) {
            try {
                applyRow(kind, r);
                return;
            } catch (const DatabaseError &e) {
                ErrorAction action = ErrorAction::Fail;
                if (auto h = onUpdateError)
                    h(*this, e, kind, action);
                switch (action) {
                case ErrorAction::Retry:
                    continue;
                case ErrorAction::Skip:
                case ErrorAction::Applied:
                    return;
                case ErrorAction::Abort:
                    abortSilently();
                case ErrorAction::Fail:
                    throw;
                }
            }
        }
    };
    // Deletes go first, so a new row can reuse a unique key that a deleted row held. The rest
    // follow in row order, with changes and inserts mixed.
    for (auto &r : m_deleted)
        write(UpdateKind::Delete, *r);
    for (auto &r : m_rows) {
        if (r->status == UpdateStatus::Modified)
            write(UpdateKind::Modify, *r);
        else if (r->status == UpdateStatus::Inserted)
            write(UpdateKind::Insert, *r);
    }
}

void Dataset::applyUpdates()
{
    if (!isActive())
        return;
    checkBrowseMode();
    if (!updatesPending())
        return;
    beginApply();
    try {
        applyPending();
    } catch (...) {
        // beginApply() is matched by one endApply(), told whether all went well, before the
        // exception goes on.
        endApply(false);
        throw;
    }
    endApply(true);
    if (m_disableCount == 0)
        Q_EMIT rowsReset();
}

// To be called only when the changes are finally stored. It forgets the old values and frees the
// deleted rows, so cancelUpdates() can not bring them back afterwards.
void Dataset::commitUpdates()
{
    for (auto &r : m_rows) {
        r->status = UpdateStatus::Unmodified;
        r->old.clear();
    }
    m_deleted.clear();
}

void Dataset::cancelUpdates()
{
    if (isEditing())
        cancel();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row *r = it->get();
        if (r->status == UpdateStatus::Inserted) {
            // m_view still points at the freed row until rebuildView() below, so nothing in
            // between may read the view or send notices.
            it = m_rows.erase(it);
            continue;
        }
        if (r->status == UpdateStatus::Modified && !r->old.isEmpty())
            r->values = r->old;
        r->status = UpdateStatus::Unmodified;
        r->old.clear();
        r->calcValid = false;
        ++it;
    }
    // Deleted rows go back where they were, the last deleted first.
    for (auto it = m_deleted.rbegin(); it != m_deleted.rend(); ++it) {
        auto row = std::move(*it);
        // `old` has the values as first read, so a row that was changed and then deleted comes
        // back without the change.
        row->values = row->old;
        row->old.clear();
        row->status = UpdateStatus::Unmodified;
        row->calcValid = false;
        // Rows are kept in reading order: put it before the first row read after it.
        auto where =
            std::find_if(m_rows.begin(), m_rows.end(), [&](auto &p) { return p->id > row->id; });
        // With ids 4 and 6 left, a row with id 5 goes in front of 6.
        m_rows.insert(where, std::move(row));
    }
    m_deleted.clear();
    rebuildView(0);
    m_cur = m_view.empty() ? -1 : std::min(std::max(m_cur, 0), int(m_view.size()) - 1);
    m_eof = m_view.empty();
    m_bof = m_cur <= 0;
    if (m_disableCount == 0)
        Q_EMIT rowsReset();
    notify(Notice::RecordChange);
}

void Dataset::revertRecord()
{
    // Undoes the current row alone, starting with an open edit. Deleted rows have left the view
    // and can not be current, so only cancelUpdates() brings them back.
    if (isEditing())
        cancel();
    Row *r = currentRow();
    if (!r)
        return;
    if (r->status == UpdateStatus::Inserted) {
        const int at = m_cur;
        removeViewRow(at, true);
        m_cur = m_view.empty() ? -1 : std::min(at, int(m_view.size()) - 1);
        m_eof = m_view.empty();
    } else if (r->status == UpdateStatus::Modified) {
        r->values = r->old;
        r->old.clear();
        r->status = UpdateStatus::Unmodified;
        r->calcValid = false;
        if (m_disableCount == 0)
            Q_EMIT rowChanged(m_cur);
    }
    notify(Notice::RecordChange);
}

// --- grids ---------------------------------------------------------------------------

QVariant Dataset::valueAt(int row, const Field &f)
{
    if (row < 0 || row >= int(m_view.size()))
        return QVariant();
    // Calculated and lookup fields are thereby worked out for the row asked for, while the cursor
    // stays and no scroll events fire.
    Restore<Row *> over(m_override, m_view[size_t(row)]);
    return f.value();
}

QVector<QVariant> Dataset::dataValuesAt(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        return {};
    // A copy of the data columns alone, without calculated or lookup values.
    return m_view[size_t(row)]->values;
}

QString Dataset::editTextAt(int row, const Field &f)
{
    if (row < 0 || row >= int(m_view.size()))
        return QString();
    Restore<Row *> over(m_override, m_view[size_t(row)]);
    return f.editText();
}

UpdateStatus Dataset::updateStatusAt(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        return UpdateStatus::Unmodified;
    return m_view[size_t(row)]->status;
}

QString Dataset::displayTextAt(int row, const Field &f)
{
    if (row < 0 || row >= int(m_view.size()))
        return QString();
    Restore<Row *> over(m_override, m_view[size_t(row)]);
    return f.displayText();
}

// --- data sources ---------------------------------------------------------------------

DataSource::DataSource(Dataset *dataset, QObject *parent) : QObject(parent)
{
    setDataset(dataset);
}

DataSource::~DataSource()
{
    setDataset(nullptr);
}

// A source is in its dataset's m_sources exactly while m_dataset points there, and both sides are
// changed together here. The source does not own the dataset, and switching sends no notice by
// itself.
void DataSource::setDataset(Dataset *dataset)
{
    if (m_dataset == dataset)
        return;
    if (m_dataset) {
        auto &v = m_dataset->m_sources;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    m_dataset = dataset;
    if (m_dataset)
        m_dataset->m_sources.push_back(this);
}

DatasetState DataSource::state() const
{
    return m_dataset ? m_dataset->state() : DatasetState::Inactive;
}

void DataSource::addDetail(Dataset *detail)
{
    // A detail is listed once, so each notice reaches it a single time. The pointer is not owned,
    // and a detail must be removed before it is destroyed.
    if (std::find(m_details.begin(), m_details.end(), detail) == m_details.end())
        m_details.push_back(detail);
}

void DataSource::removeDetail(Dataset *detail)
{
    m_details.erase(std::remove(m_details.begin(), m_details.end(), detail), m_details.end());
}

void applyUpdates(Connection &connection, std::initializer_list<Dataset *> datasets)
{
    // Open edits in all the datasets are posted before the transaction starts, so a post that is
    // refused stops everything before any cached change is written.
    for (Dataset *ds : datasets)
        ds->checkBrowseMode();
    Transaction tx(connection);
    for (Dataset *ds : datasets)
        ds->applyUpdates();
    tx.commit();
    // Done only after the commit. If an exception comes earlier, the rows keep their marks and old
    // values, and the same changes can be applied again.
    for (Dataset *ds : datasets)
        ds->commitUpdates();
}

} // namespace platform
