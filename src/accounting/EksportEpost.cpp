// The mails of the export dialog: the export files with the invoice journal and the
// bank's OCR files, the factoring files, and the overview of the coming appointments.

#include "accounting/frmPelo9.h"

#include "documents/EpostUtsending.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "platform/clock.h"
#include "payments/DagsoppgjorMorgenliste.h"
#include "platform/prompt.h"
#include "ui_frmPelo9.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidgetItem>

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The shop's mail settings are complete; else the notice of what is missing.
bool EpostKlar(const char *hva)
{
    // One notice is shown at a time: the mail server, user and password are tested before the
    // shop's own address. The password is not trimmed, so spaces count as part of it. hva is the
    // word put into the notice, such as "journalen".
    const TInnstill inn = Innstill();
    if (inn.IN_MAILHOST().text().trimmed().isEmpty() ||
        inn.IN_MAILUSERACCOUNT().text().trimmed().isEmpty() || inn.IN_MAILPASSWORD().isEmpty()) {
        platform::showMessage(S("Du må fylle ut e-post innstillinger under diverse-fanen i "
                                "innstillinger før du får sendt %1 som epost!")
                                  .arg(S(hva)));
        return false;
    }
    if (inn.IN_EPOST().text().trimmed().isEmpty()) {
        platform::showMessage(S("Du må fylle ut egen e-post adresse under generelt-fanen i "
                                "innstillinger før du får sendt %1 som epost!")
                                  .arg(S(hva)));
        return false;
    }
    return true;
}

// A file that is missing or has an empty name is left out without a message, and the mail goes on
// without it.
void leggTilOmFinnes(QStringList &vedlegg, const QString &fil)
{
    if (!fil.isEmpty() && QFileInfo::exists(fil))
        vedlegg << fil;
}

} // namespace

// Describes the selection the user made: choice 1 uses the third pair of dates, choice 2 the
// invoice numbers, and other values the second pair of dates.
QString TfrmPelo9::PeriodeTekst() const
{
    const TEksportValg v = Valg();
    const QString f = S("dd.MM.yyyy");
    switch (v.FakturaRG) {
    case 1:
        return S("Journalen er for perioden: ") + v.FakturaFraDato3.toString(f) + S(" til ") +
               v.FakturaTilDato3.toString(f);
    case 2:
        return S("Journalen er i fakturanummerintervall: ") + QString::number(v.FakturaFraNr) +
               S(" til ") + QString::number(v.FakturaTilNr);
    default:
        return S("Journalen er for perioden: ") + v.FakturaFraDato2.toString(f) + S(" til ") +
               v.FakturaTilDato2.toString(f);
    }
}

QStringList TfrmPelo9::AvkryssedeOcrFiler() const
{
    QStringList filer;
    const QString mappe = QDir::fromNativeSeparators(Installasjon().OcrFilPathNew);
    // An empty folder setting must stop here, since QDir would take an empty path as the program's
    // working directory.
    if (mappe.isEmpty())
        return filer;
    for (int i = 0; i < ui->cblbFileList->count(); ++i) {
        const QListWidgetItem *it = ui->cblbFileList->item(i);
        // The list holds bare file names, so the folder is put in front. A file that has
        // disappeared since the list was filled is dropped.
        if (it->checkState() == Qt::Checked)
            leggTilOmFinnes(filer, QDir(mappe).filePath(it->text()));
    }
    return filer;
}

// Returns true when the mail was sent. Incomplete settings or a failed sending give false, and the
// OCR files then stay where they are. FileName is attached without an existence test, unlike the
// other files; Target adds the companion files of certain systems.
bool TfrmPelo9::SendExportMail(const QString &FileName, bool WithJournal, bool WithOcrFiles,
                               const QString &Target)
{
    if (!EpostKlar("journalen"))
        return false;
    const QString eksport = QDir::fromNativeSeparators(EksportfilPath);
    const QFileInfo fi(eksport);
    const QDir mappe = fi.dir();
    const QString navn = fi.fileName();
    QStringList vedlegg;
    vedlegg << FileName;
    // The companion files are looked for in the folder of EksportfilPath. For an export file
    // called salg.txt, Duett gets Billag_salg.txt and Reskontro_salg.txt. An empty or other Target
    // adds nothing.
    if (Target == S("Duett")) {
        leggTilOmFinnes(vedlegg, mappe.filePath(S("Billag_") + navn));
        leggTilOmFinnes(vedlegg, mappe.filePath(S("Reskontro_") + navn));
    } else if (Target == S("Mamut")) {
        leggTilOmFinnes(vedlegg, eksport);
    } else if (Target == S("Economic")) {
        leggTilOmFinnes(vedlegg, mappe.filePath(S("Billag.csv")));
    }
    // Only the journal of this run: an older PDF in the folder stays home.
    if (WithJournal && bJournalSkrevet)
        leggTilOmFinnes(vedlegg, JournalPdfPath());
    // The list is kept so that the files moved after sending are exactly those attached, even if
    // the check marks change meanwhile.
    const QStringList ocr = WithOcrFiles ? AvkryssedeOcrFiler() : QStringList();
    vedlegg << ocr;
    TEpost e;
    e.mottaker = ui->edEpost->text().trimmed();
    e.vedlegg = vedlegg;
    const QString tekst = S("Vedlagt følger faktura-/posteringsjournal fra Molvex. ");
    if (ui->cbEksporterMedOutlook->isChecked()) {
        e.emne = S("Faktura-/posteringsjournal fra ") + Innstill().IN_NAVN().text().trimmed();
        // The carriage return stands in for the line break until the text has been escaped.
        // Inserting <br> before toHtmlEscaped would show it as text in the mail.
        e.tekst = (tekst + S("\r") + PeriodeTekst()).toHtmlEscaped().replace(S("\r"), S("<br>"));
        e.html = true;
    } else {
        e.emne = S("Faktura-/posteringsjournal");
        e.tekst = tekst + PeriodeTekst();
    }
    if (!SendEpost(e))
        return false;
    // Moved after a successful sending, so a failed mail can be tried again with the same files.
    MoveOcrFilesToOld(ocr);
    return true;
}

// Sends up to three files, dropping those that are empty or missing. ClientSubject gives a subject
// of client number and shop name alone, such as "1234 Butikken"; it takes priority over the
// Outlook choice, which otherwise decides whether the client number is named.
bool TfrmPelo9::SendFactoringMail(const QString &File1, const QString &File2,
                                  const QString &File3, bool ClientSubject)
{
    if (!EpostKlar("journalen"))
        return false;
    const QString klient = Innstill().IN_KLIENTNR().text().trimmed();
    const QString butikk = Innstill().IN_NAVN().text().trimmed();
    const bool outlook = ui->cbEksporterMedOutlook->isChecked();
    TEpost e;
    e.mottaker = ui->edEpost->text().trimmed();
    for (const QString &f : {File1, File2, File3})
        leggTilOmFinnes(e.vedlegg, f);
    if (ClientSubject)
        e.emne = klient + S(" ") + butikk;
    else if (outlook)
        e.emne = S("Factoring filer og fakturajournal fra ") + butikk;
    else
        e.emne = S("Factoring filer og fakturajournal fra Klientnr.: ") + klient + S(", ") + butikk;
    const QString tekst = S("Vedlagt følger factoring filer og fakturajournal fra Molvex.");
    if (outlook) {
        e.tekst = (tekst + S("\r") + PeriodeTekst()).toHtmlEscaped().replace(S("\r"), S("<br>"));
        e.html = true;
    } else {
        e.tekst = tekst + PeriodeTekst();
    }
    return SendEpost(e);
}

// Checks the settings first, then hands the finished file to SendAvtaleoversiktEpost together with
// the Outlook choice.
bool TfrmPelo9::SendAppointmentOverview(const QString &FileName)
{
    if (!EpostKlar("oversikten"))
        return false;
    return SendAvtaleoversiktEpost(db(), FileName, ui->cbEksporterMedOutlook->isChecked());
}

void TfrmPelo9::FormClose()
{
    // The question is asked when TovrikInstalled is set; otherwise nothing happens on closing.
    if (Driftsmodus().TovrikInstalled &&
        platform::askYesNo(S("Vil du sende en oversikt over morgendagens avtaler og ordrer til "
                             "epost adresse: ") +
                           Innstill().IN_EPOST().text().trimmed() +
                           S("? Denne oversikten kan være nyttig dersom datasystemet/internett "
                             "er ute av drift!"))) {
        int antall = 0;
        // The query gives one row per order line for each appointment, so 4 pieces at 900 show
        // 3600 as PrisEksMva. ansatt is joined twice, as mechanic through the appointment and as
        // seller through the order. The joins are inner: an appointment without an order, order
        // lines or a mechanic is left out.
        const QString fil = SkrivAvtaleoversikt(
            db(),
            S("select k.ku_navn as \"Kunde\", o.or_id as \"Ordrenummer\", "
              "  o.or_bilregnr as \"Regnr\", s.an_navn as \"Selger\", ol.ol_va_id as \"Varenr\", "
              "  ol.ol_navn as \"Vare\", ol.ol_levert as \"Antall\", ol.ol_pris as \"StkPris\", "
              "  ol.ol_levert * ol.ol_pris as \"PrisEksMva\", m.an_navn as \"Mekaniker\", "
              "  ab.ab_fra as \"Fra\", ab.ab_til as \"Til\", o.or_fritekst as \"Fritekst\" "
              "from avtalebok ab "
              "  join ordre o on o.or_id = ab.ab_or_id "
              "  join ordrelinje ol on ol.ol_or_id = o.or_id "
              "  join ansatt m on m.an_id = ab.ab_an_id "
              "  join kunde k on k.ku_id = o.or_ku_id "
              "  join ansatt s on s.an_id = o.or_an_id "
              "where ab.ab_til > :naa and ab.ab_til < :slutt "
              "order by k.ku_navn"),
            AvtaleKolonner(), 3, false, &antall);
        // A count of zero gives a notice instead of a mail with an empty overview.
        if (antall == 0)
            platform::showMessage(S("Ingen avtaler/ordrer å sende for morgendagen!"));
        else
            SendAppointmentOverview(fil);
    }
}

// The names match the column aliases of the query in FormClose, in the same order; change the two
// together.
QStringList TfrmPelo9::AvtaleKolonner()
{
    return {S("Kunde"),      S("Ordrenummer"), S("Regnr"),   S("Selger"), S("Varenr"),
            S("Vare"),       S("Antall"),      S("StkPris"), S("PrisEksMva"),
            S("Mekaniker"),  S("Fra"),         S("Til"),     S("Fritekst")};
}

// Without a folder for old files nothing is moved and the list is not refreshed. Otherwise the
// folder is created when needed, and an empty list of files still refreshes the display.
void TfrmPelo9::MoveOcrFilesToOld(const QStringList &filer)
{
    const QString gammel = QDir::fromNativeSeparators(Installasjon().OcrFilPathOld);
    if (gammel.isEmpty())
        return;
    QDir().mkpath(gammel);
    for (const QString &fil : filer) {
        if (!QFileInfo::exists(fil))
            continue;
        const QString mal = QDir(gammel).filePath(QFileInfo(fil).fileName());
        // QFile::copy never overwrites: a file of that name in the old folder stays.
        if (QFileInfo::exists(mal) || !QFile::copy(fil, mal))
            continue;
        // The original is removed after the copy has succeeded, so a failed copy loses nothing. A
        // file whose name is already taken in the old folder also stays in the new one.
        QFile::remove(fil);
    }
    // Refreshed last, so that the list shows the folder after the moves.
    FillOcrFileList();
}
