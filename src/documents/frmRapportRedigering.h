#pragma once

#include "documents/RapportDesigner.h"
#include "shared/GenericEmpty.h"

#include <QString>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class TFormularListe;
namespace Ui {
class frmRapportRedigering;
}

// The print-form editor: the form files of each print job, edited in the designer,
// deleted, marked as the job's default, or fetched from the maker's file server. Modal.
class TfrmRapportRedigering : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmRapportRedigering(QWidget *parent = nullptr);
    ~TfrmRapportRedigering() override;

    // The extension (without the dot) of the selected job's form files.
    QString FileExtention;

    // The steps behind the lists, buttons and popup menu.
    void lbFormularTypeClick();
    void btnEditFormClick();
    void btnDeleteFormClick();
    void btnGetFromInternetClick();
    void actiSetUserPreferredFileNameExecute();
    void actiSetNoUserPreferredFileNameExecute();
    // Whether the file entry at `row` is drawn with the red mark: the job's preferred
    // file, or the only one listed.
    bool ErMerket(int row) const;
    QString ValgtJobb() const;

    QListWidget *lbFormularType;
    QListWidget *FormularListBox;
    QLabel *lblFilListe;
    QPushButton *btnGetFromInternet, *btnEditForm, *btnDeleteForm, *btnLukk;
    QMenu *pmFormular;
    QAction *actiRedigerFormular, *actiSlettFormular, *actiSetUserPreferredFileName,
        *actiSetNoUserPreferredFileName;
    TRapportDesigner rDesigner;

protected:
    void FormShow() override;

private:
    QString formularPath() const;
    QString valgtFil() const; // the full path of the selected entry
    // Refills the file list of the selected job, selecting `velg` when it is there (else
    // the first); an empty list asks for the download unless `spor` is false.
    void fyllFilListe(bool spor, const QString &velg = QString());
    TFormularListe &liste() const;
    std::unique_ptr<Ui::frmRapportRedigering> ui;
    bool m_aktivert = false;
};
