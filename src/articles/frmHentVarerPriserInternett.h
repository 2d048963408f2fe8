#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class frmHentVarerPriserInternett;
}
namespace platform::net {
class FileClient;
struct FileServer;
} // namespace platform::net
class QButtonGroup;
class QTimer;

// "Oppdater vare/priser fra Internett...": fetches a supplier's catalogue archive (or a
// tyre catalogue, or the car-model register) from the maker's file server, unpacks its
// import files into the import folder and hands them to the supplier file import.
class TfrmHentVarerPriserInternett : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHentVarerPriserInternett(QWidget *parent = nullptr);
    ~TfrmHentVarerPriserInternett() override;

    Ui::frmHentVarerPriserInternett *ui;
    // The watchdog of an extraction: its notice when an archive takes longer.
    QTimer *ExtractTimer;

    // The archive of a catalogue and the supplier the import receives.
    struct Katalog
    {
        QString arkiv;
        QString leverandor;
    };
    // Codes of HentKatalog besides the supplier panel's positions (0 and up).
    static constexpr int KodeBilmodeller = -1;
    static constexpr int KodeDekk = -2;        // the tyre panel's "Varekatalog"
    static constexpr int KodeTovrik = -100;    // minus the parts-search panel's position
    // The supplier panel's catalogues by position, and the parts-search panel's.
    static const QList<Katalog> &Leverandorer();
    static const QList<Katalog> &TovrikKataloger();
    // The catalogue of a code in this installation; empty archive: nothing to fetch.
    static Katalog KatalogFor(int kode);

    // The server folder of the archives.
    static QString Servermappe();

    void TomImportmappe(const QString &folder);
    // Unpacks folder + archive flat into the folder; false when it failed (reported).
    bool PakkUt(const QString &folder, const QString &archive);
    bool StartImport(const QString &folder, const QString &supplier);
    void HentKatalog(int kode);

    void btnOppdaterClick();
    void Button1Click();

    // The file server and its client; tests give a fake server's. Null factory: the
    // installation's settings and the program's client.
    static std::function<std::unique_ptr<platform::net::FileClient>()> fileClientFactory;
    static std::function<platform::net::FileServer()> serverFactory;

    // The main window's transfer progress (position, maximum; -1 keeps the maximum,
    // (0, 0) resets), and what the client's progress is handed to.
    void VisOverforing(qint64 position, qint64 maximum);
    std::function<void(qint64)> onWorkBegin;
    std::function<void(qint64)> onWork;
    std::function<void()> onWorkEnd;

    static QString RegistryKey();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void VisStatus(const QString &text);
    void VisPanel();
    int KodeValgt() const;
    void LastNed(platform::net::FileClient &client, const platform::net::FileServer &server,
                 const QString &archive);

    QButtonGroup *m_firma;
    QButtonGroup *m_tovrik;
    platform::net::FileClient *m_client = nullptr; // while connected
    // The size of the archives of the running download, for a file whose size the
    // server does not tell; 0 after each file.
    qint64 m_bytesToTransfer = 0;
    bool m_busy = false;
    bool m_avbrutt = false;
};
