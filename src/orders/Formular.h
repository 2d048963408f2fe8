#pragma once
#include "foundation/Installasjon.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// The other name a standard form has been shipped under ("Arbeidsordre.ARB" for the
// work order's "Arbeidsseddel.ARB" and back); empty when it has none.
QString FormularAnnetNavn(const QString &fileName);
// The form file in the folder: the name given, or its other name when only that exists.
QString FinnFormularfil(const QString &folder, const QString &fileName);

// Paper sources, numbered as the printer driver's bins.
enum class TOutputBin {
    First = 0,
    Upper,
    Lower,
    Middle,
    Manual,
    Envelope,
    EnvManual,
    Auto,
    Tractor,
    SmallFormat,
    LargeFormat,
    LargeCapacity,
    Cassette,
    Last
};

// One print job: its report file and the user's print settings.
class TFormular
{
public:
    QString JobName;
    QString Extention; // three letters, "FAK"
    QString UserPreferredFileName;
    int Copies = 1;
    bool Preview = true;
    TOutputBin OutputBin = TOutputBin::Auto;
    TOutputBin OutputBin2 = TOutputBin::Auto;
    QString PrinterName;
    int PrinterNo = -1;
};

// The print jobs in the order they were added. Names are compared exactly; the
// last item of a name wins a lookup. Setters change memory only: the list writes
// nothing back to the registry.
class TFormularListe
{
public:
    TFormularListe();
    ~TFormularListe();
    TFormularListe(const TFormularListe &) = delete;
    TFormularListe &operator=(const TFormularListe &) = delete;

    TFormular *Add();
    int Count() const { return int(m_items.size()); }
    TFormular *GetItem(int Index) const;
    TFormular *GetFormular(const QString &JobName) const;

    QString GetExtention(const QString &JobName) const;
    QString GetDefaultFileName(const QString &Jobname) const;
    // The report file to print; raises for an unknown job.
    QString GetFileToUse(const QString &JobName) const;
    // Reads every job's settings from "Printjob\<job>"; the argument is not used.
    void LoadFromRegistry(const QString &RegistryKey = QString());

    bool GetPreview(const QString &JobName) const;
    void SetPreview(const QString &JobName, bool UsePreview);
    int GetCopies(const QString &JobName) const;
    void SetCopies(const QString &JobName, int ACopies);
    int GetPrinterNo(const QString &JobName) const;
    void SetPrinterNo(const QString &JobName, int APrinterNo);
    TOutputBin GetOutputBin(const QString &JobName) const;
    void SetOutputBin(const QString &JobName, TOutputBin Bin);
    TOutputBin GetOutputBin2(const QString &JobName) const;
    QString GetUserPreferredFileName(const QString &JobName) const;
    void SetUserPreferredFileName(const QString &JobName, const QString &AFileName);
    void SetPrinterName(const QString &JobName, const QString &PrinterName);

    // The main window's print-form folder (default: Installasjon().FormularPath).
    std::function<QString()> formularPath;
    // The main window's report print dialog takes the copies of the job to print.
    std::function<void(int copies)> setReportPrintCopies;

private:
    std::vector<std::unique_ptr<TFormular>> m_items;
};

// The program's print jobs: made by the main window when it starts and dropped when it
// closes; null while there is none.
TFormularListe *FormularListe();
// Puts `liste` in place of the program's print jobs (null: none), which it then owns.
void SettFormularListe(std::unique_ptr<TFormularListe> liste);

// The printer codes of the trays in the print dialog's tray lists, by position, as the
// lists were last filled from the current printer; empty until then.
QVector<int> BinNumbers();
void SettBinNumbers(const QVector<int> &numbers);
