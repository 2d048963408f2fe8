#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TInstallasjon;

// The tyre maker's AdHoc EDI exchange (message version A2). A Java client on the
// workstation does the talking: the system writes the request file into the client's
// import folder, starts the client, waits for the answer file in its export folder and
// turns the semicolon-separated answer into readable text.
namespace AdHocEdi {

// The client's folders and files below the installation folder's "AdHocEdiA2".
struct Stier
{
    QString ediFolder;                  // ProgramPath + "AdHocEdiA2/", the working folder
    QString javaPath;                   // JAVA_PATH; the program is this + "java"
    QString erpediPath;                 // ERPEDI_PATH, "simulateur.jar"
    QString iniInquiry, iniOrder;       // the client's settings files (keys without a section)
    QString iniParams;                  // "Params.ini": the customer identification
    QString fileInquiry, fileOrder;     // request file names, without folder
    QString exportInquiry, exportOrder; // the answer files

    static Stier fra(const TInstallasjon &installasjon);
    // The layout the program start gives ProgramPath.
    static Stier under(const QString &programPath);
};

// Start-up time allowed to the client on top of its own Response_time.
inline constexpr int OppstartSekunder = 15;
inline constexpr int PollMs = 500;

// One exchange: type 1 an inquiry, any other an order. Each item is item + ";" + quantity.
// "Ok" when the answer file arrived; else the text to show: no answer, a value that the
// file cannot carry, or another exchange running in the same installation.
QString GetAdHocEdiA2(const Stier &stier, int AdHocEdiType, const QString &AdHocEdiRefId,
                      const QString &AdHocEdiRushOrder, const QString &AdHocEdiBlanketOrder,
                      const QString &AdHocEdiDate1, const QString &AdHocEdiDate2,
                      const QStringList &AcHocEdiItemList);
// The same with the installation's own folders.
QString GetAdHocEdiA2(int AdHocEdiType, const QString &AdHocEdiRefId,
                      const QString &AdHocEdiRushOrder, const QString &AdHocEdiBlanketOrder,
                      const QString &AdHocEdiDate1, const QString &AdHocEdiDate2,
                      const QStringList &AcHocEdiItemList);

// The answer file's lines (Windows-1252), the header line left out for the inquiry
// answer; none when the file does not exist.
std::optional<QStringList> ReadMichelin(const Stier &stier, const QString &f);
std::optional<QStringList> ReadMichelin(const QString &f);

QStringList MichelinInqueryStringList(const QStringList &f);
QString MichelinInqueryStringError(const QStringList &f);
void MichelinGetOrderNoAndRefNo(const QStringList &f, QString &OrderNo, QString &RefNo);

// "20240502" as "02.05.2024".
QString DatoTekst(const QString &yyyymmdd);

inline const QString IngenSvar =
    QStringLiteral("Fikk ikke svar fra Michelin sin server. Prøv igjen!");

} // namespace AdHocEdi
