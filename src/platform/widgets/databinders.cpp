/*
 * Connects edit widgets to dataset fields through FieldBinder, with one subclass for each kind of
 * widget supplying show() and read(). Signals from the data source lead to refresh(), which shows
 * the field; a change by the user leads to userEdited(), which puts the dataset into edit and
 * marks the binder pending. commit() then writes the value when the widget is left, when the
 * choice is made or when the source asks for it. The flag m_updating separates the program's own
 * changes to the widget from the user's, and m_pending keeps untouched widgets from writing.
 */
#include "databinders.h"

#include "platform/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

// The base constructor does not call refresh(), because show() is still pure virtual here; each
// subclass calls it at the end of its own constructor. A null source is accepted and leaves the
// binder without a field.
FieldBinder::FieldBinder(QWidget *widget, DataSource *source, const QString &fieldName)
    : QObject(widget), m_widget(widget), m_source(source), m_fieldName(fieldName)
{
    if (m_source) {
        // A null field in the signal means that any field may have changed.
        connect(m_source, &DataSource::dataChanged, this, [this](Field *f) {
            if (!f || f == field())
                refresh();
        });
        connect(m_source, &DataSource::stateChanged, this, [this] {
            // Back in Browse, the edit has been posted or dropped, so there is nothing left to
            // write.
            if (m_source && m_source->state() == DatasetState::Browse)
                m_pending = false;
            refresh();
        });
        connect(m_source, &DataSource::updateRecord, this, [this] { commit(); });
    }
    widget->installEventFilter(this);
}

FieldBinder::~FieldBinder() = default;

// Looked up by name at each call, so a source that gets another dataset needs no new binder.
Field *FieldBinder::field() const
{
    if (!m_source || !m_source->dataset())
        return nullptr;
    return m_source->dataset()->findField(m_fieldName);
}

// Setting the widget may raise the same signals as typing does. m_updating makes userEdited()
// ignore them and stops a nested refresh().
void FieldBinder::refresh()
{
    if (!m_widget || m_updating)
        return;
    m_updating = true;
    try {
        Field *f = field();
        Dataset *ds = m_source ? m_source->dataset() : nullptr;
        // A closed or empty dataset counts as no record, even though the field itself may exist.
        show(ds && ds->isActive() && ds->rowCount() > 0 ? f : nullptr);
    } catch (...) {
        show(nullptr);
    }
    m_updating = false;
}

void FieldBinder::userEdited()
{
    if (m_updating)
        return;
    Dataset *ds = m_source ? m_source->dataset() : nullptr;
    if (!ds)
        return;
    // Entering edit redraws the record; the text the user is typing stays.
    m_updating = true;
    const bool ok = guarded([&] {
        if (!ds->isEditing())
            ds->edit();
    });
    m_updating = false;
    // Pending only once the dataset really is in edit. Otherwise the text the user typed is taken
    // back by showing the field again.
    if (ok && ds->isEditing())
        m_pending = true;
    else
        refresh();
}

// Returns true when there is nothing to write, and false when the field is missing or refuses the
// value.
bool FieldBinder::commit()
{
    if (!m_pending)
        return true;
    // Cleared before the write, so that a FocusOut or an updateRecord arriving during it finds
    // nothing pending and does not write a second time.
    m_pending = false;
    Field *f = field();
    if (!f)
        return false;
    const QVariant v = read();
    const bool ok = guarded([&] {
        // Text goes through the field's own conversion from strings; typed values, including the
        // invalid QVariant that stands for null, are set directly.
        if (v.typeId() == QMetaType::QString)
            f->setAsString(v.toString());
        else
            f->setValue(v);
    });
    if (!ok)
        refresh();
    return ok;
}

// Commits on the way out but does not consume the event, so the widget still handles its loss of
// focus.
bool FieldBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && event->type() == QEvent::FocusOut)
        commit();
    return QObject::eventFilter(watched, event);
}

namespace {

class LineEditBinder : public FieldBinder
{
public:
    LineEditBinder(QLineEdit *e, DataSource *s, const QString &n) : FieldBinder(e, s, n), m_edit(e)
    {
        // textEdited is raised by typing and not by setText(), so show() does not come back here
        // as an edit.
        connect(e, &QLineEdit::textEdited, this, [this] { userEdited(); });
        connect(e, &QLineEdit::editingFinished, this, [this] { commit(); });
        refresh();
    }

protected:
    void show(Field *f) override
    {
        // While the user is in the field it shows the form meant for editing, otherwise the
        // formatted one.
        m_edit->setText(f ? (m_edit->hasFocus() ? f->editText() : f->displayText()) : QString());
        m_edit->setReadOnly(f && f->isReadOnly());
        if (f && f->size() > 0)
            m_edit->setMaxLength(f->size());
    }
    QVariant read() const override { return m_edit->text(); }

private:
    QLineEdit *m_edit;
};

class ComboBinder : public FieldBinder
{
public:
    ComboBinder(QComboBox *c, DataSource *s, const QString &n) : FieldBinder(c, s, n), m_combo(c)
    {
        // activated is raised by the user's choice alone, and the choice is complete at once, so
        // it is committed without waiting for the focus to leave.
        connect(c, &QComboBox::activated, this, [this] {
            userEdited();
            commit();
        });
        if (c->isEditable())
            connect(c, &QComboBox::editTextChanged, this, [this] { userEdited(); });
        refresh();
    }

protected:
    // One item with data is enough for the whole combo to work by data; show() and read() both ask
    // here, so they agree.
    bool hasData() const
    {
        for (int i = 0; i < m_combo->count(); ++i)
            if (m_combo->itemData(i).isValid())
                return true;
        return false;
    }
    void show(Field *f) override
    {
        if (!f || f->isNull()) {
            m_combo->setCurrentIndex(-1);
            if (m_combo->isEditable())
                m_combo->setEditText(QString());
            return;
        }
        int at = -1;
        if (hasData()) {
            const QVariant v = f->value();
            // Compared as text, so a stored number 1 matches item data "1". The first match wins.
            for (int i = 0; i < m_combo->count() && at < 0; ++i)
                if (m_combo->itemData(i).toString() == v.toString())
                    at = i;
        } else {
            at = m_combo->findText(f->asString());
        }
        m_combo->setCurrentIndex(at);
        // A value that is not in the list stays visible in an editable combo.
        if (at < 0 && m_combo->isEditable())
            m_combo->setEditText(f->asString());
    }
    QVariant read() const override
    {
        const int i = m_combo->currentIndex();
        if (hasData())
            return i >= 0 ? m_combo->itemData(i) : QVariant();
        return m_combo->currentText();
    }

private:
    QComboBox *m_combo;
};

class CheckBinder : public FieldBinder
{
public:
    CheckBinder(QCheckBox *b, DataSource *s, const QString &n, QVariant on, QVariant off)
        : FieldBinder(b, s, n), m_box(b), m_on(std::move(on)), m_off(std::move(off))
    {
        connect(b, &QCheckBox::clicked, this, [this] {
            userEdited();
            commit();
        });
        refresh();
    }

protected:
    void show(Field *f) override { m_box->setChecked(f && f->asBoolean()); }
    QVariant read() const override
    {
        Field *f = field();
        const bool checked = m_box->isChecked();
        // A boolean field takes true or false itself; the configured pair of values is for fields
        // of other types.
        if (f && f->type().id() == QMetaType::Bool)
            return checked;
        return checked ? m_on : m_off;
    }

private:
    QCheckBox *m_box;
    QVariant m_on, m_off;
};

class DateBinder : public FieldBinder
{
public:
    DateBinder(QDateTimeEdit *e, DataSource *s, const QString &n) : FieldBinder(e, s, n), m_edit(e)
    {
        // Qt shows the special text at the minimum date only if that text is not empty, hence the
        // single blank.
        if (m_edit->specialValueText().isEmpty())
            m_edit->setSpecialValueText(QStringLiteral(" "));
        // The stored values are wall-clock days and times. The editor keeps them as UTC
        // values with the same fields, so that no zone (the workstation's, or the UTC a
        // date editor would otherwise convert to) ever moves them, and no summer-time
        // gap of the workstation's zone exists for them.
        m_edit->setTimeSpec(Qt::UTC);
        connect(e, &QDateTimeEdit::dateTimeChanged, this, [this] { userEdited(); });
        connect(e, &QDateTimeEdit::editingFinished, this, [this] { commit(); });
        refresh();
    }

protected:
    void show(Field *f) override
    {
        if (!f || f->isNull()) {
            m_edit->setDateTime(m_edit->minimumDateTime());
            return;
        }
        const QVariant v = f->value();
        const QDate day = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        const QTime time = v.typeId() == QMetaType::QDate ? QTime(0, 0) : v.toDateTime().time();
        m_edit->setDateTime(QDateTime(day, time, Qt::UTC));
    }
    QVariant read() const override
    {
        // The counterpart of show(): the minimum date stands for null in both directions.
        if (m_edit->dateTime() == m_edit->minimumDateTime())
            return QVariant();
        Field *f = field();
        const QDate day = m_edit->date();
        if (f && f->type().id() == QMetaType::QDate)
            return day;
        // A date-only editor leaves the stored time of day as it was.
        QTime time = m_edit->time();
        if (!(m_edit->displayedSections() & QDateTimeEdit::TimeSections_Mask) && f && !f->isNull())
            time = f->asDateTime().time();
        // The wall clock as the driver gives it when reading: marked local, same fields.
        return QDateTime(day, time);
    }

private:
    QDateTimeEdit *m_edit;
};

// Memo must offer textChanged, setPlainText(), setReadOnly() and toPlainText(). textChanged also
// fires for setPlainText(), which m_updating filters out. There is no editingFinished signal here,
// so the commit comes from the loss of focus or from updateRecord.
template <typename Memo> class MemoBinder : public FieldBinder
{
public:
    MemoBinder(Memo *m, DataSource *s, const QString &n) : FieldBinder(m, s, n), m_memo(m)
    {
        connect(m, &Memo::textChanged, this, [this] { userEdited(); });
        refresh();
    }

protected:
    void show(Field *f) override
    {
        m_memo->setPlainText(f ? f->asString() : QString());
        m_memo->setReadOnly(f && f->isReadOnly());
    }
    QVariant read() const override { return m_memo->toPlainText(); }

private:
    Memo *m_memo;
};

} // namespace

FieldBinder *bindLineEdit(QLineEdit *edit, DataSource *source, const QString &fieldName)
{
    return new LineEditBinder(edit, source, fieldName);
}

FieldBinder *bindComboBox(QComboBox *combo, DataSource *source, const QString &fieldName)
{
    return new ComboBinder(combo, source, fieldName);
}

FieldBinder *bindCheckBox(QCheckBox *box, DataSource *source, const QString &fieldName,
                          const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    return new CheckBinder(box, source, fieldName, checkedValue, uncheckedValue);
}

FieldBinder *bindDateEdit(QDateTimeEdit *edit, DataSource *source, const QString &fieldName)
{
    return new DateBinder(edit, source, fieldName);
}

FieldBinder *bindMemo(QPlainTextEdit *memo, DataSource *source, const QString &fieldName)
{
    return new MemoBinder<QPlainTextEdit>(memo, source, fieldName);
}

FieldBinder *bindMemo(QTextEdit *memo, DataSource *source, const QString &fieldName)
{
    return new MemoBinder<QTextEdit>(memo, source, fieldName);
}

} // namespace platform
