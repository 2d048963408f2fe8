#pragma once

// Internals of the settings window shared by its source files.

#include "foundation/frmInnstill.h"

#include <QString>
#include <map>
#include <vector>

class TfrmStatistikk;
class QComboBox;
class QChartView;
class QListWidget;
class QTableView;
class TVaregruppeTre;
class TfrmVareSok;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace platform {
class DataSource;
class Query;
class Table;
} // namespace platform

struct TfrmInnstill::Private
{
    // Masked editors of the secret columns; filled from the credential accessor.
    std::vector<std::pair<QLineEdit *, QString>> secrets;
    // The administrator password is write-only: the row holds its hash.
    QLineEdit *admPassword = nullptr;
    // Lists of the payment terms (IN_KU_BT_ID), filled when the window is shown.
    std::vector<QComboBox *> paymentTermLists;
    // The employee panel's department and stock-location lists.
    std::vector<QComboBox *> ansattLookups;
    // The grids posted together with the settings row (DoSaveAllTables).
    std::vector<QTableView *> saveAllGrids;
    // The number series (LEDIGID), edited here only.
    platform::Table *ledigId = nullptr;
    // Post-code search: the field typed in last (PO_ID or PO_NAVN) and its text.
    QString postSokFelt;
    QString postSokTekst;
    // The folder the cash-drawer picker starts in.
    QString kasseskuffMappe;
    // The folder the hand-terminal file picker starts in.
    QString terminalMappe;
    // The page shown before the current one.
    QWidget *lastPage = nullptr;
    Modus modus;
    // The item-group tree over the article module's groups.
    TVaregruppeTre *varegruppeTre = nullptr;
    TfrmStatistikk *varegruppeStatistikk = nullptr;
    platform::DataSource *dsVaregruppe = nullptr;
    bool byggerTre = false;
    bool byggerBeskjeder = false;
    TfrmVareSok *vareSok = nullptr; // owned by the window

    // The KID layout's three parallel lists.
    QListWidget *kidFelt = nullptr;
    QListWidget *kidVerdi = nullptr;
    QListWidget *kidAnt = nullptr;
    // The employee chart and the hours it shows.
    QChartView *statistikk = nullptr;
    platform::Query *qryStatistikk = nullptr;
};

// The factoring firms' groups, in the order of the firm choice.
inline constexpr const char *kFactoringGroups[] = {"gbNordea",     "gbHokas", "gbSGFinans",
                                                   "gbSparebank1", "gbSvea",  "gbDnbNor"};

namespace InnstillUi {

QFormLayout *formOf(QGroupBox *group);
// Shows or hides the whole form row (label included) that holds `editor`.
void setRowShown(QWidget *editor, bool shown);

} // namespace InnstillUi
