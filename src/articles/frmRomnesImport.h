#pragma once

#include "RomnesImportFormat.h"
#include "shared/GenericEmpty.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace Ui {
class frmRomnesImport;
class frmVisVaregruppedato;
} // namespace Ui
namespace platform {
class Connection;
}
class TRomnesImportKjoring;

// The supplier file import: the user picks a folder, marks the import files and a
// supplier and presses OK; each file's kind is told from its lines, the files are
// streamed into their staging tables, the factors of the article groups are confirmed,
// and the merge carries the rows into the articles, all or nothing.
class TfrmRomnesImport : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmRomnesImport(QWidget *parent = nullptr);
    ~TfrmRomnesImport() override;

    Ui::frmRomnesImport *ui;

    // Set by the creator before OK.
    bool ConfirmImport = true;
    bool OstrivekImport = false;
    bool AlleValgtDekk = false;
    // The files are read from the chosen folder whatever the server-path rules say (the
    // catalogue download has just unpacked them there).
    bool LesFraMappe = false;

    QString sDir;
    bool bCancel = false;

    void LesFilListe();
    int AntallValgteFiler() const;
    static RomnesImportFormat::Linjetype FinnLinjetype(const QString &line)
    {
        return RomnesImportFormat::FinnLinjetype(line);
    }
    // The kind of a file; a line not recognised is shown. Raises when it cannot be read.
    RomnesImportFormat::Linjetype FinnFiltype(const QString &path);
    bool LastFilerTilServer();
    bool VisRabattDialog();

    // The code page the files are read in, from the choice of cbTegnsett.
    QByteArray Tegnsett() const;
    // The path a marked file is read from, by the installation's rules.
    QString FilSti(const QString &name) const;

    // The registry key of the dialog's values.
    static QString RegistryKey();

    void btnOKClick();
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void edFilePathChange();
    void sbtnSelectDirectoryClick();
    void btnVelgAlleClick();
    void btnAdvancedClick();
    void btnVisDatoClick();
    void FyllLeverandorer();
    void VisStatus(const QString &text);
    void RapporterBeskyttede();
    void Mellom(qint64 bytes);
    // After a "Avbryt" click: asks, and raises when the user stops the import.
    void SjekkAvbrudd();

    std::unique_ptr<TRomnesImportKjoring> m_run;
    bool m_loading = false;
    bool m_busy = false;
    int m_collapsedHeight = 510;
};

// The date each article group's prices were last updated, per supplier.
class TfrmVisVaregruppedato : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmVisVaregruppedato(QWidget *parent = nullptr,
                                   platform::Connection *connection = nullptr);
    ~TfrmVisVaregruppedato() override;
    Ui::frmVisVaregruppedato *ui;
};

// "Import av data...": the import dialog, modal, freed when it closes.
void actiDataImportExecute();
