#pragma once

#include "platform/data/dataset.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace platform {

// Ties one control to one field of a data source, both ways: the control shows
// the current record's value, and what the user types goes through the field's
// rules when the control is left (or the record is posted). A refusal is shown
// and the control shows the field's value again. Owned by the control.
class FieldBinder : public QObject
{
    Q_OBJECT
public:
    FieldBinder(QWidget *widget, DataSource *source, const QString &fieldName);
    ~FieldBinder() override;

    Field *field() const;
    QWidget *widget() const { return m_widget; }
    // Writes what the user changed, if anything; false when the field refused it.
    bool commit();
    // Shows the field's value again.
    void refresh();
    // The user changed the control and the field has not taken it yet.
    bool pending() const { return m_pending; }

protected:
    virtual void show(Field *f) = 0; // null: no record
    virtual QVariant read() const = 0;
    // The user changed the control: the dataset goes into edit.
    void userEdited();
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool m_updating = false;

private:
    QPointer<QWidget> m_widget;
    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_pending = false;
};

FieldBinder *bindLineEdit(QLineEdit *edit, DataSource *source, const QString &fieldName);
// The combo's item data is the stored value where items carry data, else its text.
FieldBinder *bindComboBox(QComboBox *combo, DataSource *source, const QString &fieldName);
// Checked is `checkedValue` ("1" or true), unchecked `uncheckedValue`; reading
// accepts 1/0 and true/false alike.
FieldBinder *bindCheckBox(QCheckBox *box, DataSource *source, const QString &fieldName,
                          const QVariant &checkedValue = 1, const QVariant &uncheckedValue = 0);
// Date and date-time edits; an empty field shows the edit's special (blank) value.
FieldBinder *bindDateEdit(QDateTimeEdit *edit, DataSource *source, const QString &fieldName);
FieldBinder *bindMemo(QPlainTextEdit *memo, DataSource *source, const QString &fieldName);
FieldBinder *bindMemo(QTextEdit *memo, DataSource *source, const QString &fieldName);

} // namespace platform
