// Builds the plain fields of the settings row from the field table.

#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstillFields.h"
#include "foundation/frmInnstillPrivate.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "ui_frmInnstill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace InnstillUi {

// Gives null for a null group, for a group with no layout and for a layout of another kind, so
// callers need only one test.
QFormLayout *formOf(QGroupBox *group)
{
    return group ? qobject_cast<QFormLayout *>(group->layout()) : nullptr;
}

namespace {

// Searches depth first. An editor made by buildFields sits in a QHBoxLayout inside its form row,
// so the form's own item is that layout and the widget is found one level further down.
bool layoutHolds(QLayoutItem *item, QWidget *w)
{
    // QFormLayout::itemAt gives null for a role that the row does not use.
    if (!item)
        return false;
    if (item->widget() == w)
        return true;
    if (QLayout *l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (layoutHolds(l->itemAt(i), w))
                return true;
    return false;
}

} // namespace

// Shows or hides the whole form row that holds the editor, so its label, its picker button and
// other editors sharing the row follow along. The editor must be a direct child of the group box,
// as buildFields makes it; otherwise nothing happens.
void setRowShown(QWidget *editor, bool shown)
{
    auto *group = editor ? qobject_cast<QGroupBox *>(editor->parentWidget()) : nullptr;
    QFormLayout *form = formOf(group);
    if (!form)
        return;
    // Check boxes are added without a label and span the row, while other editors sit in the field
    // role, so the roles are tried in turn until the editor turns up.
    for (int row = 0; row < form->rowCount(); ++row)
        for (auto role :
             {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
            if (layoutHolds(form->itemAt(row, role), editor)) {
                form->setRowVisible(row, shown);
                return;
            }
}

} // namespace InnstillUi

namespace {

using platform::guarded;

// Puts the settings row into edit state, as typing in a bound editor would.
platform::Table *editInnstill()
{
    // Reads the module pointer without a test, so callers check Maindatamodule first.
    platform::Table *t = Maindatamodule->tblInnstill;
    if (!t->isEditing())
        t->edit();
    return t;
}

} // namespace

// Works in two passes over the field table: the first creates the pages' columns and group boxes,
// the second creates the editors and finds their group by object name. With a null src the editors
// are still built, but stay unbound.
void TfrmInnstill::buildFields(platform::DataSource *src)
{
    using InnstillFields::Def;
    using InnstillFields::Kind;
    const auto &defs = InnstillFields::All();

    // Each page's fields sit in a scroll area of two columns of group boxes; a group
    // goes to the column that has fewer rows so far, so the columns stay even.
    std::map<QString, int> rowsOfGroup;
    std::vector<std::pair<QString, QString>> groupsInOrder; // tab, group
    for (const Def &def : defs) {
        const QString g = QString::fromLatin1(def.group);
        // The first field of a group decides the group's page and its place in the order; later
        // fields of the same group only add to its row count.
        if (!rowsOfGroup.count(g))
            groupsInOrder.emplace_back(QString::fromLatin1(def.tab), g);
        // A memo is taller than a one-line editor and so weighs as three rows when the columns are
        // balanced.
        rowsOfGroup[g] += (def.kind == Kind::Memo ? 3 : 1);
    }
    struct Columns
    {
        QVBoxLayout *col[2];
        int rows[2] = {0, 0};
    };
    std::map<QString, Columns> columnsOfTab;
    for (const auto &[tab, g] : groupsInOrder) {
        // When the page is not found, its groups are not made, and the second pass then skips
        // their fields because it finds no group box.
        QWidget *page = ui->pcMain->findChild<QWidget *>(tab);
        if (!page)
            continue;
        auto it = columnsOfTab.find(tab);
        if (it == columnsOfTab.end()) {
            auto *pageLayout = qobject_cast<QVBoxLayout *>(page->layout());
            if (!pageLayout)
                pageLayout = new QVBoxLayout(page);
            auto *area = new QScrollArea(page);
            // The prefix is swapped, so page "tsProxy" gets the scroll area "saProxy".
            area->setObjectName(QStringLiteral("sa") + tab.mid(2));
            area->setWidgetResizable(true);
            area->setFrameShape(QFrame::NoFrame);
            auto *content = new QWidget(area);
            auto *row = new QHBoxLayout(content);
            row->setContentsMargins(0, 0, 0, 0);
            Columns c{};
            for (auto &col : c.col) {
                col = new QVBoxLayout;
                row->addLayout(col, 1);
            }
            area->setWidget(content);
            pageLayout->addWidget(area, 1);
            it = columnsOfTab.emplace(tab, c).first;
        }
        Columns &c = it->second;
        // A tie goes to the left column. On tsGenerelt, gbFirma has 10 rows and goes left, making
        // 12 with the 2 added per group for title and frame; gbtilleggsinfo1 has 6 and goes right,
        // making 8; gbtilleggsinfo2 has 4 and also goes right, since 8 is less than 12, making 14.
        const int target = c.rows[1] < c.rows[0] ? 1 : 0;
        // Made without a parent: adding it to the column layout further down gives it to the
        // page's content widget, and that is what lets the second pass find it below pcMain.
        auto *group = new QGroupBox(InnstillFields::GroupTitle(g.toLatin1().constData()));
        group->setObjectName(g);
        auto *form = new QFormLayout(group);
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
        form->setLabelAlignment(Qt::AlignLeft);
        c.col[target]->addWidget(group);
        c.rows[target] += rowsOfGroup[g] + 2;
    }
    // Added only after the last group is placed, so the groups are pushed to the top and spare
    // height collects below them.
    for (auto &[tab, c] : columnsOfTab)
        for (auto *col : c.col)
            col->addStretch(1);

    // The row of the latest field that started one of its own; a field without a caption joins it.
    // The order of the table therefore decides which fields share a row.
    QHBoxLayout *lastRow = nullptr;
    for (const Def &def : defs) {
        auto *group = ui->pcMain->findChild<QGroupBox *>(QString::fromLatin1(def.group));
        if (!group)
            continue;
        QFormLayout *form = InnstillUi::formOf(group);
        const QString caption = QString::fromUtf8(def.caption);
        const QString column = QString::fromLatin1(def.column);
        QWidget *editor = nullptr;
        switch (def.kind) {
        case Kind::Check: {
            // The caption belongs to the box itself, so the form row is later added without a
            // label.
            auto *box = new QCheckBox(caption, group);
            if (src)
                platform::bindCheckBox(box, src, column);
            editor = box;
            break;
        }
        case Kind::Memo: {
            auto *memo = new QPlainTextEdit(group);
            memo->setMaximumHeight(70);
            memo->setMinimumWidth(320);
            if (src)
                platform::bindMemo(memo, src, column);
            editor = memo;
            break;
        }
        case Kind::Secret: {
            auto *edit = new QLineEdit(group);
            edit->setEchoMode(QLineEdit::Password);
            // The row holds the encrypted form: the editor is never bound to it directly.
            connect(edit, &QLineEdit::editingFinished, this, [edit, column] {
                guarded([&] {
                    // Only typing sets the modified flag, so leaving the field untouched writes
                    // nothing and keeps the stored credential.
                    if (!edit->isModified() || !Maindatamodule)
                        return;
                    editInnstill();
                    Maindatamodule->SetCredential(column, edit->text());
                    // Cleared last: editingFinished can come for Return and again on loss of
                    // focus, and the second one then does nothing. If the write throws, the flag
                    // stays set and the next exit from the field tries again.
                    edit->setModified(false);
                });
            });
            d->secrets.emplace_back(edit, column);
            editor = edit;
            break;
        }
        case Kind::AdminPassword: {
            auto *edit = new QLineEdit(group);
            edit->setEchoMode(QLineEdit::Password);
            // What is typed goes to the row, whose before-post rule stores its hash; the
            // stored hash itself is never put in the editor.
            connect(edit, &QLineEdit::editingFinished, this, [edit, column] {
                guarded([&] {
                    // As with the secrets, an untouched field must not overwrite the stored hash
                    // with an empty text.
                    if (!edit->isModified() || !Maindatamodule)
                        return;
                    editInnstill()->fieldByName(column).setValue(edit->text());
                    edit->setModified(false);
                });
            });
            d->admPassword = edit;
            editor = edit;
            break;
        }
        case Kind::Masked:
        case Kind::Text:
        case Kind::Number: {
            auto *edit = new QLineEdit(group);
            // Masked hides only what is shown on screen; unlike Secret, the editor is bound
            // straight to the column.
            if (def.kind == Kind::Masked)
                edit->setEchoMode(QLineEdit::Password);
            if (def.kind == Kind::Number)
                edit->setAlignment(Qt::AlignRight);
            if (src)
                platform::bindLineEdit(edit, src, column);
            editor = edit;
            break;
        }
        case Kind::Choice:
        case Kind::Lookup: {
            auto *combo = new QComboBox(group);
            // Wide enough for its longest choice.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            // Each entry carries its position as item data, so the first has 0 and the third has
            // 2. Lookup lists have these entries replaced in fillPaymentTermLists.
            const QStringList entries = InnstillFields::Choices(def);
            for (int i = 0; i < entries.size(); ++i)
                combo->addItem(entries.at(i), i);
            if (def.kind == Kind::Lookup)
                d->paymentTermLists.push_back(combo);
            if (src)
                platform::bindComboBox(combo, src, column);
            editor = combo;
            break;
        }
        case Kind::Time:
        case Kind::Date: {
            auto *edit = new QDateTimeEdit(group);
            edit->setDisplayFormat(def.kind == Kind::Time ? QStringLiteral("HH:mm")
                                                          : QStringLiteral("dd.MM.yyyy"));
            if (def.kind == Kind::Date)
                edit->setCalendarPopup(true);
            if (src)
                platform::bindDateEdit(edit, src, column);
            editor = edit;
            break;
        }
        }
        editor->setObjectName(InnstillFields::EditorName(def));
        // The designed width, or more where a list's choice would not fit in it.
        if (def.width > 0)
            editor->setFixedWidth(qobject_cast<QComboBox *>(editor)
                                      ? std::max(def.width, editor->sizeHint().width())
                                      : def.width);
        // The joining field skips the rest of the loop, so it gets no picker button and lastRow
        // still points to the shared row.
        if (caption.isEmpty() && lastRow) {
            // The last item of the row is its stretch, so inserting at count - 1 puts the editor
            // after the earlier ones but before the stretch.
            lastRow->insertWidget(lastRow->count() - 1, editor);
            continue;
        }
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(editor);
        if (def.extra == InnstillFields::Extra::Picker) {
            auto *btn = new QToolButton(group);
            btn->setObjectName(InnstillFields::PickerName(def));
            btn->setText(QStringLiteral("..."));
            row->addWidget(btn);
        }
        // Keeps the editors at the left, and must stay the last item because fields joining the
        // row are inserted just before it.
        row->addStretch(1);
        if (def.kind == Kind::Check)
            form->addRow(row);
        else
            form->addRow(caption, row);
        lastRow = row;
    }
}

// Refills the lists that buildFields collected, so it has an effect only after that method has
// run. It can be called again when the payment terms have changed.
void TfrmInnstill::fillPaymentTermLists()
{
    if (!Maindatamodule || d->paymentTermLists.empty())
        return;
    platform::Query *q = Maindatamodule->qryBetalingsbetingelse;
    // Closing first makes the query run again, so the lists get the current rows.
    q->close();
    q->open();
    for (QComboBox *combo : d->paymentTermLists) {
        // Clearing and filling change the current index; with signals blocked, this is not
        // reported as a choice by the user. The block lasts through the refresh below.
        QSignalBlocker block(combo);
        combo->clear();
        // The blank entry with a null value stands for no payment term and stays first, ahead of
        // the query's rows.
        combo->addItem(QString(), QVariant());
        // The lists share one query, which the previous list left at its end, so it is rewound for
        // each.
        for (q->first(); !q->eof(); q->next())
            combo->addItem(q->fieldByName(QStringLiteral("BT_NAVN")).asString(),
                           q->fieldByName(QStringLiteral("BT_ID")).value());
        // The entry shown follows the row again now that the list has its entries.
        if (auto *b = combo->findChild<platform::FieldBinder *>())
            b->refresh();
    }
}
