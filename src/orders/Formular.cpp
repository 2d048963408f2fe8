/*
 * Keeps the program's print jobs in memory and turns a job name into the report file to print.
 * Access by job name goes through GetFormular, so an unknown job is handled alike: getters answer
 * with a default and setters do nothing, while GetFileToUse throws. Jobs must be added before
 * LoadFromRegistry runs, since it fills in only those already listed. The current list and the
 * tray codes are held in function-local statics, with no locking around them.
 */
#include "Formular.h"

#include "foundation/Installasjon.h"
#include "platform/errors.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kPrintjobKey = QStringLiteral("Printjob\\");

// A stored bin outside the driver's numbers is of the wrong type: the default holds.
std::optional<TOutputBin> binFrom(std::optional<int> v)
{
    // Both limits are accepted, so 7 gives Auto and 13 gives Last, while -1, 14 and an absent
    // value give nullopt. The caller then leaves the job's bin untouched.
    if (!v || *v < int(TOutputBin::First) || *v > int(TOutputBin::Last))
        return std::nullopt;
    return TOutputBin(*v);
}

std::unique_ptr<TFormularListe> &formularListe()
{
    static std::unique_ptr<TFormularListe> liste;
    return liste;
}

QVector<int> &binNumbers()
{
    static QVector<int> numbers;
    return numbers;
}

} // namespace

TFormularListe *FormularListe()
{
    // The caller only borrows this pointer: it dangles once SettFormularListe installs another
    // list, so fetch it again instead of keeping it.
    return formularListe().get();
}

void SettFormularListe(std::unique_ptr<TFormularListe> liste)
{
    // The move assignment deletes the previous list together with its jobs, which ends every
    // TFormular pointer taken from it.
    formularListe() = std::move(liste);
}

QVector<int> BinNumbers()
{
    return binNumbers();
}

void SettBinNumbers(const QVector<int> &numbers)
{
    binNumbers() = numbers;
}

QString FormularAnnetNavn(const QString &fileName)
{
    // The work order's job has always been "Arbeidsseddel", while its form was shipped as
    // "Arbeidsordre.ARB" for a while: an installation may have either.
    static const std::pair<QString, QString> navn[] = {
        {QStringLiteral("Arbeidsseddel.ARB"), QStringLiteral("Arbeidsordre.ARB")}};
    // Each pair is tried in both directions and without regard to case, so "arbeidsordre.arb"
    // gives "Arbeidsseddel.ARB". A further renamed form needs only a new pair in the table.
    for (const auto &[a, b] : navn) {
        if (fileName.compare(a, Qt::CaseInsensitive) == 0)
            return b;
        if (fileName.compare(b, Qt::CaseInsensitive) == 0)
            return a;
    }
    return QString();
}

QString FinnFormularfil(const QString &folder, const QString &fileName)
{
    // Plain concatenation: the folder must already end with a separator.
    const QString fil = folder + fileName;
    // Only the last path part is looked up, so a name with a subfolder still finds its other name.
    const QString annet = FormularAnnetNavn(QFileInfo(fileName).fileName());
    // The name given wins when both files exist.
    if (annet.isEmpty() || QFileInfo::exists(fil))
        return fil;
    // The other name is sought in the same directory as the first. If neither file exists the
    // result is the name given, so a later error mentions the file that was asked for.
    const QString annenFil = QFileInfo(fil).dir().filePath(annet);
    return QFileInfo::exists(annenFil) ? annenFil : fil;
}

TFormularListe::TFormularListe()
{
    // The path is read at each call, not stored here, so a later change to the installation
    // settings takes effect.
    formularPath = [] { return Installasjon().FormularPath; };
}

TFormularListe::~TFormularListe() = default;

TFormular *TFormularListe::Add()
{
    // Each job has its own heap allocation, so pointers handed out earlier stay valid when the
    // vector grows.
    m_items.push_back(std::make_unique<TFormular>());
    return m_items.back().get();
}

TFormular *TFormularListe::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return m_items[size_t(Index)].get();
}

TFormular *TFormularListe::GetFormular(const QString &JobName) const
{
    // Searching from the back is what lets a job added later override an earlier one of the same
    // name.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if ((*it)->JobName == JobName)
            return it->get();
    return nullptr;
}

QString TFormularListe::GetExtention(const QString &JobName) const
{
    const TFormular *f = GetFormular(JobName);
    return f ? f->Extention : QString();
}

QString TFormularListe::GetDefaultFileName(const QString &Jobname) const
{
    const TFormular *f = GetFormular(Jobname);
    // Job "Faktura" with extension "FAK" gives "Faktura.FAK".
    return f ? f->JobName + QLatin1Char('.') + f->Extention : QString();
}

QString TFormularListe::GetFileToUse(const QString &JobName) const
{
    const TFormular *f = GetFormular(JobName);
    if (!f)
        throw platform::Error(
            QStringLiteral("Klarte ikke å finne formular objektet for jobb %1").arg(JobName));
    // Asking for the file also hands the copy count to the print dialog, with zero or a negative
    // count raised to 1. This happens before the file is looked for.
    if (setReportPrintCopies)
        setReportPrintCopies(f->Copies > 0 ? f->Copies : 1);
    const QString file =
        f->UserPreferredFileName.isEmpty() ? GetDefaultFileName(JobName) : f->UserPreferredFileName;
    return FinnFormularfil(formularPath ? formularPath() : QString(), file);
}

void TFormularListe::LoadFromRegistry(const QString &)
{
    platform::Registry reg;
    for (const auto &f : m_items) {
        const QString key = kPrintjobKey + f->JobName;
        // Each setting is assigned only when the registry holds a value, so a missing one keeps
        // what the job already had.
        if (auto v = reg.readString(key, QStringLiteral("PreferredFileName")))
            f->UserPreferredFileName = *v;
        if (auto v = reg.readInteger(key, QStringLiteral("Copies")))
            f->Copies = *v;
        if (auto v = reg.readBool(key, QStringLiteral("Preview")))
            f->Preview = *v;
        if (auto v = binFrom(reg.readInteger(key, QStringLiteral("OutputBin"))))
            f->OutputBin = *v;
        if (auto v = binFrom(reg.readInteger(key, QStringLiteral("OutputBin2"))))
            f->OutputBin2 = *v;
        if (auto v = reg.readInteger(key, QStringLiteral("PrinterNo")))
            f->PrinterNo = *v;
    }
}

bool TFormularListe::GetPreview(const QString &JobName) const
{
    const TFormular *f = GetFormular(JobName);
    return f ? f->Preview : false;
}

void TFormularListe::SetPreview(const QString &JobName, bool UsePreview)
{
    if (TFormular *f = GetFormular(JobName))
        f->Preview = UsePreview;
}

int TFormularListe::GetCopies(const QString &JobName) const
{
    const TFormular *f = GetFormular(JobName);
    return f ? f->Copies : 1;
}

void TFormularListe::SetCopies(const QString &JobName, int ACopies)
{
    if (TFormular *f = GetFormular(JobName))
        f->Copies = ACopies;
}

int TFormularListe::GetPrinterNo(const QString &JobName) const
{
    const TFormular *f = GetFormular(JobName);
    // An unknown job answers 1, whereas a listed job with no printer set answers its initial -1.
    return f ? f->PrinterNo : 1;
}

void TFormularListe::SetPrinterNo(const QString &JobName, int APrinterNo)
{
    if (TFormular *f = GetFormular(JobName))
        f->PrinterNo = APrinterNo;
}

TOutputBin TFormularListe::GetOutputBin(const QString &JobName) const
{
    const TFormular *f = GetFormular(JobName);
    return f ? f->OutputBin : TOutputBin::Auto;
}

void TFormularListe::SetOutputBin(const QString &JobName, TOutputBin Bin)
{
    if (TFormular *f = GetFormular(JobName))
        f->OutputBin = Bin;
}

TOutputBin TFormularListe::GetOutputBin2(const QString &JobName) const
{
    const TFormular *f = GetFormular(JobName);
    return f ? f->OutputBin2 : TOutputBin::Auto;
}

QString TFormularListe::GetUserPreferredFileName(const QString &JobName) const
{
    const TFormular *f = GetFormular(JobName);
    return f ? f->UserPreferredFileName : QString();
}

void TFormularListe::SetUserPreferredFileName(const QString &JobName, const QString &AFileName)
{
    if (TFormular *f = GetFormular(JobName))
        f->UserPreferredFileName = AFileName;
}

void TFormularListe::SetPrinterName(const QString &JobName, const QString &PrinterName)
{
    if (TFormular *f = GetFormular(JobName))
        f->PrinterName = PrinterName;
}
