#pragma once

#include <QString>
#include <vector>

// The plain fields of the settings window, declared once: the settings-row column,
// its caption, the kind of control, the tab and group it sits in and its width. The
// window builds every such field from this table, so captions, types and places are
// kept here and nowhere else.
namespace InnstillFields {

enum class Kind {
    Text,   // a line edit
    Number, // a line edit of a numeric column
    Check,  // a check box storing 1/0
    Memo,   // a multi-line text
    Secret, // a masked line edit, read and written through the credential accessor
};

struct Def
{
    const char *column;  // INNSTILL column, as the schema spells it
    const char *caption; // label (or check-box text)
    Kind kind;
    const char *tab;   // objectName of the tab page
    const char *group; // objectName of the group box on that page
    int width;         // width of the editor in pixels; 0: the group's width
};

const std::vector<Def> &All();
// The caption of a group box the table names; empty for none.
QString GroupTitle(const char *group);
// The editor's objectName for a column ("ed" followed by the column).
QString EditorName(const char *column);

} // namespace InnstillFields
