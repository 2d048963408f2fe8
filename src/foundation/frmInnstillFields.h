#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The plain fields of the settings window, declared once: the settings-row column,
// its caption, the kind of control, the tab and group it sits in and its width. The
// window builds every such field from this table, so captions, types and places are
// kept here and nowhere else.
namespace InnstillFields {

enum class Kind {
    Text,          // a line edit
    Number,        // a line edit of a numeric column
    Check,         // a check box storing 1/0
    Memo,          // a multi-line text
    Secret,        // masked, read and written through the credential accessor
    Masked,        // masked, bound to the column as it stands
    AdminPassword, // masked and write-only: the row holds the password's hash
    Choice,        // a list of fixed entries; the entry's number is stored
    Lookup,        // a list of the payment terms; the terms' id is stored
    Time,          // a time of day
    Date,          // a date
};

enum class Extra {
    None,
    Picker, // a "..." button beside the editor
};

struct Def
{
    const char *column;  // INNSTILL column, as the schema spells it
    const char *caption; // label (or check-box text); empty: shares the row above
    Kind kind;
    const char *tab;   // objectName of the tab page
    const char *group; // objectName of the group box on that page
    int width;         // width of the editor in pixels; 0: the group's width
    Extra extra = Extra::None;
    const char *choices = nullptr; // Choice: the entries, separated by "|"
    const char *copy = nullptr;    // a second editor of a column shown twice: its name's tail
    const char *editor = nullptr;  // the editor's objectName where it is not "ed" + column
};

const std::vector<Def> &All();
// The caption of a group box the table names; empty for none.
QString GroupTitle(const char *group);
// The editor's objectName for a column ("ed" followed by the column).
QString EditorName(const char *column);
// The editor's objectName of one entry; a copy's name ends in "_" and its tail.
QString EditorName(const Def &def);
// The picker button's objectName of one entry.
QString PickerName(const Def &def);
QStringList Choices(const Def &def);

} // namespace InnstillFields
