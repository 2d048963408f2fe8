#pragma once

#include "shared/GenericEmpty.h"
#include "shared/GenericReportQR.h"
#include "platform/clock.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace Ui {
class frmKundeliste;
}
class QFrame;
class QTreeWidget;
namespace platform {
class Dataset;
class Table;
} // namespace platform

// What the customer list selects; an empty text or invalid date is no condition.
struct TKundelisteUtvalg
{
    QString fraPoId, tilPoId;
    QDate fraDato, tilDato;
    int vgId = 0; // article group with its sub-groups; 0: none
    QString vaId;
    QString fraKundenr, tilKundenr;
    QString fraKundenavn, tilKundenavn;
    int kgId = 0; // discount agreement; 0: none
    bool sorterNummer = false;
    QDate iDag = platform::ShopClock::today();
};

// The statement of the selection and its parameters; raises platform::Error with the
// Norwegian text when a typed value cannot be compared.
QString KundelisteSql(const TKundelisteUtvalg &u, QVariantMap &params);

// The printed customer list over KundeDataModule->qryKundeDmDokument (landscape).
class TfrmKundelisteQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmKundelisteQR(QWidget *parent = nullptr);
    // Preview, then the offer of a spreadsheet of the same rows.
    void Execute() override;
    // Every field of every row as "Kundeliste.xlsx" in the user's folder, opened with
    // the shell; returns the file written.
    QString ExportToExcel();
    // Opens the preview; tests replace it.
    std::function<void(TfrmKundelisteQR &)> onPreview;
};

// The customer-list dialog "Kundeliste", opened by the customer window's Print.
class TfrmKundeliste : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmKundeliste(QWidget *parent = nullptr);
    ~TfrmKundeliste() override;

    void btnSkrivClick();
    void dblcVarePropertiesButtonClick();
    void tlVaregruppeDblClick();
    void lcKundegruppePropertiesCloseUp();

    // The selection of the boxes as they stand.
    TKundelisteUtvalg Utvalg() const;
    // Fills qryKundeDmDokument; false when the selection was refused (the user has
    // been told and the dialog stays).
    bool OpenSelection();

    // The chosen article group and discount agreement (0: none).
    int VaregruppeTag = 0;
    int KundegruppeTag = 0;

    // The article search: the chosen number, "-1" when cancelled.
    std::function<QString()> FindItem;
    // Runs the report of the rows; by default TfrmKundelisteQR's Execute.
    std::function<void()> RunReport;

    Ui::frmKundeliste *ui;
    QTreeWidget *tlVaregruppe = nullptr;

protected:
    // The remembered layout may bring back an agreement: the selection follows the box.
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillGroups();
    QFrame *m_groupPopup = nullptr;
    std::unique_ptr<platform::Table> m_groups;
};
