#pragma once

#include "shared/GenericEmpty.h"

#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class frmNyttDokument;
}
namespace platform {
class Dataset;
class MemoryTable;
} // namespace platform

// The customer mail-out window: selects customers for inspection reminders, customer
// letters or consent requests and hands the selection to a channel (letters, the print
// house's address list, SMS or e-mail). Modal; the main window opens it in one of its
// three kinds.
class TfrmNyttDokument : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmNyttDokument(QWidget *parent = nullptr);
    ~TfrmNyttDokument() override;

    // Opened from the tyre hotel: SMS is the channel when the window opens.
    bool bFraDekkhotell = false;

    // The kinds, as the main window's actions choose them.
    void VelgPkk();
    void VelgKundebrev();
    void VelgSamtykke();
    // Narrowed to the tyre hotel's customers (a letter, or a consent request).
    void BegrensTilDekkhotell(bool samtykke);

    // "&Lag dokument": the selection of the kind, then the channel.
    void LagDokumentButtonClick();
    void LagPkkUtvalg();
    void LagKundebrevUtvalg();
    void LagSamtykkeUtvalg();
    // The send list from a selection: its mobile numbers or its e-mail addresses.
    void FyllUtsendelsesliste(platform::Dataset &utvalg, bool mobil);
    // "Lagre endringer i listen": a row being edited is posted.
    void LagreEndringerIListen();
    // Ctrl+Delete on the send list's current row.
    void SlettUtsendelsesrad();
    // "Vis listen i Excel" / "Vis i Excel": the send list as a spreadsheet, opened; the
    // path written.
    QString VisUtsendelseIExcel();

    // The send list: Kundenavn, KundeMobil (number or address), KundeRegnr, Kundenr.
    platform::MemoryTable *dxMemSMSUtsendelse = nullptr;

    // The merged document's name (the log number taken at opening, with ".DOC"), the
    // template chosen and the merge file being written.
    QString DokumentNavn, DokumentMalNavn, DokumentFletteFil;
    // The article group whose buyers the inspection reminder leaves out; -1: none.
    int VgidStdUtv = -1;

    // The channels of the letters and the print house, the standard templates' download
    // and the sending of the lists: filled in where those are built. The merge is given
    // the selection and the log category and returns whether letters were made.
    std::function<bool(TfrmNyttDokument &, platform::Dataset &utvalg, int kategori)>
        FletteDokument;
    std::function<bool(TfrmNyttDokument &, platform::Dataset &utvalg)> LagTrykkeriliste;
    std::function<void(TfrmNyttDokument &)> HentStandardmaler;
    std::function<void(TfrmNyttDokument &, bool epost)> SendUtsendelse;

    // The log category of the kind chosen: 1 PKK, 2 Kundebrev, 3 Diverse.
    int Kategori() const;

protected:
    void FormShow() override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    Ui::frmNyttDokument *ui;

    void FormCreate();
    void VisGrupper();
    void OppdaterKnapper();
    void OppdaterTittel();
    void cbSendSMSClick();
    void cbSendEpostClick();
    void cbThureTrykkClick();
    void cbSendKunUtenMobilClick();
    void BeskrivelseEditExit();
    void VelgVare(class QLineEdit *felt);
    void VisVaregruppePopup(class QLineEdit *felt);
    void cbBilmerkeChange();
    void LesMaler();
    void btnRedigerMalClick();
    void Kanal(platform::Dataset &utvalg, int kategori);
    void ExcelSporsmal(platform::Dataset &utvalg);
    void dxMemSMSUtsendelseBeforePost(platform::Dataset &ds);
    void LesRegister();
    void SkrivRegister();
};
