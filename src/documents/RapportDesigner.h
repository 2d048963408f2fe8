#pragma once

#include "shared/GenericEmpty.h"
#include "platform/report/design.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {
class Connection;
}
namespace platform::report {
class DesignCanvas;
}

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QKeySequence;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolBar;
class QTreeWidget;
class QVBoxLayout;
class TfrmCustomPreview;

// The report designer the print-form editor and the report list use: default folders,
// the datasets offered to the forms (cleared after each use), editing a file modally,
// a new report under a name, and running a report into the preview.
class TRapportDesigner
{
public:
    QString DefaultOpenFolder;
    QString DefaultSaveFolder;

    // The caller's datasets, bound as its printing binds them; the designer offers the
    // names and fields that this binding gives a report, and previews through it.
    void SetDatasets(platform::report::DatasetBinding bind);
    QStringList DatasetNames() const { return m_names; }
    void ClearDatasets();
    // The connection of the forms' own SQL; without it the main data module's.
    platform::Connection *connection = nullptr;

    // Opens the form for editing, modally. The datasets are cleared afterwards, also
    // after a failure. Raises "Finner ikke filen %s" for a missing file.
    void EditReport(const QString &fileName, QWidget *parent = nullptr);
    // A new, empty report (a title and a detail band) saved under the name, then edited.
    void NewReport(const QString &fileName, QWidget *parent = nullptr);
    // Renders the report into the preview, maximised and not modal.
    void PreviewReport(const QString &fileName, QWidget *parent = nullptr);

private:
    QString resolve(const QString &fileName, const QString &folder) const;
    QString existing(const QString &fileName) const; // raises "Finner ikke filen %s"
    void edit(const QString &file, QWidget *parent);
    platform::report::DatasetBinding m_bind;
    QStringList m_names;
};

// The designer window on one form.
class TfrmRapportDesigner : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    TfrmRapportDesigner(std::unique_ptr<platform::report::Report> report, const QString &fileName,
                        platform::report::DatasetBinding bind, platform::Connection *connection,
                        QWidget *parent = nullptr);
    ~TfrmRapportDesigner() override;

    platform::report::ReportDesign &design() const { return *m_design; }
    platform::report::DesignCanvas *canvas() const { return m_canvas; }
    QString saveFolder;

    // The steps behind the buttons. Lagre: true when saved (the form's expressions all
    // compile); Forhåndsvis: the preview shown modally, or the error told.
    bool Lagre();
    void Forhandsvis();
    // The form rendered with the caller's datasets or its own SQL; raises platform::Error.
    std::unique_ptr<platform::report::Report> BoundCopy(std::shared_ptr<void> &keep) const;
    // "Prøv": the selected own dataset's first rows in the grid, its fields in the list.
    void ProvSql();

protected:
    void reject() override;
    void FormShow() override;

private:
    void buildUi();
    // The parts of buildUi, in the order it calls them.
    void byggVerktoylinje(QVBoxLayout *main);
    void byggVerktoykasse(QVBoxLayout *main);
    QTabWidget *byggFeltliste(QSplitter *split);
    void byggDatasettside(QTabWidget *tabs);
    void byggSide(QSplitter *split);
    QWidget *byggEgenskaper(QSplitter *split);
    void byggElementpanel(QWidget *props, QVBoxLayout *propsLay);
    void byggBandpanel(QWidget *props, QVBoxLayout *propsLay);
    void kobleElementfelter();
    void kobleBandfelter();
    template <typename Slot>
    QAction *handling(QToolBar *bar, const char *name, const char *text, QKeySequence key,
                      Slot slot);
    QDoubleSpinBox *mmFelt(const char *name, double min);
    void refreshFieldList();
    void refreshDatasets();
    void refreshPanel();
    void refreshActions();
    void applyElement(const std::function<void(platform::report::ReportElement &)> &change);
    void applyBand(const std::function<void(platform::report::ReportBand &)> &change);
    void checkExpressionField();
    bool commitSql();
    void addKind(platform::report::ReportElement::Kind kind);
    void addImage();
    void addBandOfType(platform::report::BandType type);
    void addGroupAsked();
    void chooseFont();
    void chooseColor(bool fill);
    void copy();
    void paste();
    int targetBand() const;
    QString sampleText(const platform::report::ReportElement &e) const;

    platform::report::ReportDesign *m_design;
    platform::report::DesignCanvas *m_canvas;
    platform::report::DatasetBinding m_bind;
    platform::Connection *m_connection;
    QMap<QString, QStringList> m_boundFields;
    std::unique_ptr<platform::report::Report> m_sample; // bound for the values shown
    std::shared_ptr<void> m_sampleKeep;
    bool m_updating = false;
    QString m_sqlShown; // the own dataset whose SQL the editor shows

public:
    // The parts a user works with, by objectName.
    QScrollArea *sbSide;
    QTreeWidget *tvFelter;
    QLineEdit *edNavn, *edTekst, *edUttrykk, *edFormat;
    QDoubleSpinBox *spX, *spY, *spBredde, *spHoyde;
    QPushButton *btnSkrift, *btnFarge, *btnFyll;
    QComboBox *cbJustering, *cbDetalj;
    QCheckBox *cbLinjebryting, *cbSynlig, *cbIngenFyll;
    QLabel *lblUttrykkFeil, *lblStatus, *lblIngenValgt;
    QLineEdit *edBandNavn, *edSkrivNaar, *edGruppeUttrykk;
    QDoubleSpinBox *spBandHoyde;
    QLabel *lblBandType;
    QListWidget *lbDatasett;
    QPlainTextEdit *memSql;
    QPushButton *btnProv, *btnNyttDatasett, *btnSlettDatasett;
    QTableView *dbgProv;
    QStandardItemModel *m_provModel;
    QAction *actLagre, *actForhandsvis, *actAngre, *actGjorOm, *actKlippUt, *actKopier, *actLimInn,
        *actSlett, *actSlettBand, *actSlettGruppe, *actVisVerdier;
    QWidget *pnlElement, *pnlBand;
};
