#ifndef MOLVEX_PLATFORM_DATA_FIELD_H
#define MOLVEX_PLATFORM_DATA_FIELD_H

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform {

class Dataset;

enum class FieldKind {
    Data,       // a column of the statement or table
    Calculated, // set by the dataset's onCalcFields, per row
    Lookup,     // read from another dataset by key
};

// One column of a dataset, read and written at the dataset's current record.
// Fields outlive close and open: a field declared before the first open keeps
// its events, format and label, and is bound to the column of the same name.
class Field
{
public:
    Field(Dataset *dataset, QString name, FieldKind kind, QMetaType type);
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    Dataset &dataset() const { return *m_dataset; }
    QString name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    bool isLookup() const { return m_kind == FieldKind::Lookup; }
    // Position in the dataset's field list.
    int index() const { return m_index; }
    QMetaType type() const { return m_type; }
    void setType(QMetaType type) { m_type = type; }
    // False for a declared data field that the last open did not return.
    bool isBound() const { return m_kind != FieldKind::Data || m_column >= 0; }
    // A data field's position in the values of Dataset::dataValuesAt; -1 when unbound.
    int column() const { return m_kind == FieldKind::Data ? m_column : -1; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const; // 1/0 and true/false
    QDateTime asDateTime() const;
    QDate asDate() const;
    // The value as it was read, before the pending change (cached or being edited).
    QVariant oldValue() const;
    // The value as a grid or a label shows it (display format applied).
    QString displayText() const;
    // The value as an editor shows it: no thousands separators, dates in full.
    QString editText() const;

    // Put the dataset into edit first where it browses, convert to the field's
    // type, run onValidate (a refusal keeps the old value) and then onChange.
    void setValue(const QVariant &v);
    void setAsString(const QString &s); // text typed by the user, parsed for the type
    void setAsInteger(int v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsBoolean(bool v); // 1/0 for number columns (bit columns are smallint)
    void setAsDateTime(const QDateTime &v) { setValue(v); }
    void clear() { setValue(QVariant()); }
    // Sets the value without onValidate and onChange (still into the edit buffer).
    void setValueSilently(const QVariant &v);

    // Presentation.
    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    // Formats as the shop writes them: "0.00", "#,##0.00", "dd.mm.yyyy hh:nn",
    // "dd mm yyyy hh:mm" (mm after hh is minutes).
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int w) { m_displayWidth = w; }
    int size() const { return m_size; }
    void setSize(int s) { m_size = s; }

    // Writing back.
    bool isReadOnly() const { return m_readOnly; }
    // A read-only field (joined columns) is left out of writes and refuses edits.
    void setReadOnly(bool r) { m_readOnly = r; }
    QVariant defaultValue() const { return m_default; }
    void setDefaultValue(const QVariant &v) { m_default = v; }

    // Lookup fields: the value of `resultField` in `dataset` at the row whose
    // `lookupKeyFields` equal this dataset's `keyFields` (";"-separated lists).
    void setLookup(Dataset *lookupDataset, const QString &keyFields, const QString &lookupKeyFields,
                   const QString &resultField);
    Dataset *lookupDataset() const;

    // Events. onValidate runs with the new value in place; raising refuses it.
    std::function<void(Field &)> onValidate;
    std::function<void(Field &)> onChange;

private:
    friend class Dataset;
    QVariant convert(const QVariant &v) const;

    Dataset *m_dataset;
    QString m_name;
    FieldKind m_kind;
    QMetaType m_type;
    int m_index = -1;
    int m_column = -1; // data: position in the row's values; calculated: in its calc values
    QString m_label;
    QString m_displayFormat;
    bool m_visible = true;
    int m_displayWidth = 0;
    int m_size = 0;
    bool m_readOnly = false;
    bool m_declared = false;
    QVariant m_default;
    QPointer<QObject> m_lookupDataset; // may go before this field
    QString m_keyFields, m_lookupKeyFields, m_resultField;
};

// Text of a value in one of the shop's display formats.
QString formatValue(const QVariant &v, const QString &format);

} // namespace platform

#endif // MOLVEX_PLATFORM_DATA_FIELD_H
