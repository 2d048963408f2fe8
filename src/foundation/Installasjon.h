#pragma once

#include <QString>
#include <memory>

namespace platform {
class Registry;
}

// The installation: the program folder and the working folders below it, the files and
// programs of the workstation that the shop's other programs are reached through, and
// the registry key of the installation. The start-up fills it (the folders before the
// login's first window, the rest as the settings row is read); tests set what they need.
class TInstallasjon
{
public:
    TInstallasjon();
    ~TInstallasjon();
    TInstallasjon(TInstallasjon &&) noexcept;
    TInstallasjon &operator=(TInstallasjon &&) noexcept;

    // The picture folder (kept in the registry; refuses a folder that does not exist).
    QString ImagePath() const;
    void setImagePath(const QString &path);

    std::unique_ptr<platform::Registry> TheRegistry;
    QString ProgramPath;
    // The signed-in SQL login's own folder below the program folder.
    QString PrivPath;
    QString FormularPath, RapportPath, SmsMalPath, DokMalPath, ImportPath, OcrFilPathNew,
        OcrFilPathOld, DokPath, DokHotellPath, VismaFilePath;
    QString RomnesImagePath, RomnesImageThumbPath;
    QString FtpFormularPath, FtpRapportPath, FtpMalerPath, FtpSmsMalPath;
    QString DataFraTerminalPath, DataFraTerminalOnlyPath, TerminalSyncFile;
    // The catalogue programs of the workstation and the files they exchange.
    QString sMekonomenExeFile, sMekonomenCartFile, sMekonomenActivateFile, sBilxtraExeFile,
        sBilxtraCartFile, sBilxtraActivateFile, sMecaUrl, sMecaShopUrl;
    QString sAutoFrontalExeFile;
    // The supplier gateway's server (registry); the page is the gateway client's.
    QString sAutoDataUrl;
    // The EDI program and its request and answer files.
    QString JAVA_PATH, ERPEDI_PATH, INI_INQUIRY_PATH, INI_ORDER_PATH, INI_PARAMS, FILE_INQUIRY,
        FILE_ORDER, FILE_EXPORT_IN, FILE_EXPORT_OR;
    // The cash drawer of this workstation: its serial port ("INGEN": none) and the folder
    // of its opening file.
    QString sComPort = QStringLiteral("INGEN");
    QString sKasseSkuff;
    // "KID.txt" in the program folder defines the shop's own KID.
    bool KidEgenDef = false;
};

// The installation of the running program.
TInstallasjon &Installasjon();
