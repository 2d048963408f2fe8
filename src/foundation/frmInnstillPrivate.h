#pragma once

// Internals of the settings window shared by its source files.

#include "foundation/frmInnstill.h"

#include <QString>
#include <map>
#include <vector>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace platform {
class DataSource;
}

struct TfrmInnstill::Private
{
    // Masked editors of the secret columns; filled from the credential accessor.
    std::vector<std::pair<QLineEdit *, QString>> secrets;
    // The administrator password is write-only: the row holds its hash.
    QLineEdit *admPassword = nullptr;
    // Lists of the payment terms (IN_KU_BT_ID), filled when the window is shown.
    std::vector<QComboBox *> paymentTermLists;
};

namespace InnstillUi {

QFormLayout *formOf(QGroupBox *group);
// Shows or hides the whole form row (label included) that holds `editor`.
void setRowShown(QWidget *editor, bool shown);

} // namespace InnstillUi
