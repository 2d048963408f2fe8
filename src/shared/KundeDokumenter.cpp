/*
 * Opens, deletes, copies and pastes the documents in a customer's list, keeping the table rows and
 * the files on disk in step. File names read from the table pass through FilIProgramkatalog before
 * a file is touched, and an empty result means the row has no usable file. Copy only remembers a
 * row id in frmKunde->DokumentCopyId; paste reads that row again from the database, and delete
 * clears the id when its row is gone. Delete and paste do their file work inside a database
 * transaction, so that a failure on one side does not leave the other half done.
 */
#include "shared/KundeDokumenter.h"

#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace KundeDokumenter {

namespace {

#ifdef Q_OS_WIN
// Decides whether a path that differs from the root only in upper and lower case still counts as
// inside it.
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// The configured program path wins over the platform's own. The result is absolute and cleaned,
// because inside() compares plain text and adds the separator itself.
QString programFolder()
{
    const QString p = !Installasjon().ProgramPath.isEmpty()
                          ? Installasjon().ProgramPath
                          : platform::installationFolder();
    return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

// The added slash keeps a sibling folder out: with root "/app/shop", the path "/app/shop2/a.doc"
// does not match. The root itself is not inside either.
bool inside(const QString &path, const QString &root)
{
    return path.startsWith(root + QLatin1Char('/'), kPathCase);
}

// The current document row, or null when the list has none.
platform::Dataset *currentRow()
{
    if (!KundeDataModule || !KundeDataModule->qryDokument)
        return nullptr;
    platform::Dataset *d = KundeDataModule->qryDokument;
    // An open but empty query has no row to read fields from, so it counts the same as a closed
    // one.
    return d->isActive() && !d->isEmpty() ? d : nullptr;
}

platform::Connection &db()
{
    return *Maindatamodule->dbMain;
}

// What Open tells about a row that is no file it may open.
QString notAFile(const QString &stored)
{
    // FilIProgramkatalog answers empty both for a path elsewhere and for a message text. The same
    // trimming and conversion is done again here to tell the two apart: an absolute path gets the
    // first message, anything else the second.
    const QString p = platform::nativePath(stored.trimmed());
    if (!p.isEmpty() && QDir::isAbsolutePath(p))
        return QStringLiteral("Dokumentet ligger utenfor Molvex sin programkatalog, og åpnes "
                              "ikke herfra:\n") +
               stored;
    return QStringLiteral("Dette er en sendt melding, ikke en dokumentfil, og kan ikke åpnes.");
}

} // namespace

// Tests the path twice, first as text and then, when something exists there, as the real location
// on disk. A file that does not exist is still returned, so callers must check isFile()
// themselves.
QString FilIProgramkatalog(const QString &DO_FILNAVN)
{
    const QString p = platform::nativePath(DO_FILNAVN.trimmed());
    if (p.isEmpty() || !QDir::isAbsolutePath(p))
        return QString();
    const QString root = programFolder();
    // Cleaning must come before the comparison: "/app/shop/../x.doc" starts with the root as text
    // but becomes "/app/x.doc".
    const QString clean = QDir::cleanPath(p);
    if (!inside(clean, root))
        return QString();
    // A link inside the folder may point out of it: the real path counts.
    const QFileInfo fi(clean);
    // exists() follows links and is false for a broken one, hence the second test. Such a link has
    // no canonical path and is refused below.
    if (fi.exists() || fi.isSymLink()) {
        const QString real = fi.canonicalFilePath();
        // The root is resolved too, since it may itself be reached through a link; comparing a
        // real path with an unresolved root would then refuse every file.
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        if (real.isEmpty() || !inside(real, realRoot))
            return QString();
    }
    return clean;
}

void actiAapneDokumentExecute()
{
    platform::Dataset *doc = currentRow();
    if (!doc)
        return;
    const QString stored = doc->fieldByName(QStringLiteral("DO_FILNAVN")).asString();
    const QString fil = FilIProgramkatalog(stored);
    if (fil.isEmpty()) {
        platform::showMessage(notAFile(stored));
        return;
    }
    // A folder inside the installation folder passes the path check but is stopped here, as is a
    // file that has been removed.
    if (!QFileInfo(fil).isFile()) {
        platform::showMessage(QStringLiteral("Finner ikke dokumentet ") +
                              QDir::toNativeSeparators(fil) + QLatin1Char('.'));
        return;
    }
    platform::launcher().openDocument(fil);
}

void actiSlettDokumentExecute()
{
    platform::Dataset *doc = currentRow();
    if (!doc)
        return;
    if (!platform::askYesNo(QStringLiteral("Vil du slette dokumentet?")))
        return;
    // The id and the file name are read before anything is deleted, and the list is refreshed only
    // at the end, so both still describe the row the user confirmed.
    const int id = doc->fieldByName(QStringLiteral("DO_ID")).asInteger();
    const QString stored = doc->fieldByName(QStringLiteral("DO_FILNAVN")).asString();
    const QString fil = FilIProgramkatalog(stored);
    platform::Connection &c = db();
    {
        platform::Transaction tx(c);
        bool slettFil = false;
        bool alle = false;
        // A message text or a path elsewhere: only this row goes.
        if (!fil.isEmpty()) {
            // The count includes the current row, so 1 means that no other row names this file.
            // The citext cast makes upper and lower case equal, here as in the delete below.
            const int n = c.scalar(QStringLiteral("select count(*) from dokument "
                                                  "where do_filnavn = :f::citext"),
                                   {{QStringLiteral("f"), stored}})
                              .toInt();
            if (n >= 2)
                alle = platform::askYesNo(
                    QStringLiteral("Dokumentet er et flettedokument som tilhører mange kunder. "
                                   "Vil du slette det for alle kundene?"));
            // The file may go only when no row is left that names it. With three rows and the
            // answer no, one row is deleted and the file stays; with yes, all three rows and the
            // file go. With one row the second question is not asked.
            slettFil = n < 2 || alle;
        }
        if (alle)
            c.exec(QStringLiteral("delete from dokument where do_filnavn = :f::citext"),
                   {{QStringLiteral("f"), stored}});
        else
            c.exec(QStringLiteral("delete from dokument where do_id = :id"),
                   {{QStringLiteral("id"), id}});
        // The file goes last, inside the unit: if it cannot be removed the rows stay.
        if (slettFil && QFileInfo(fil).isFile() && !QFile::remove(fil))
            throw platform::Error(QStringLiteral("Kunne ikke slette filen ") +
                                  QDir::toNativeSeparators(fil) +
                                  QStringLiteral(". Kontroller at den ikke er åpen i et annet "
                                                 "program."));
        tx.commit();
    }
    if (frmKunde && frmKunde->DokumentCopyId > 0) {
        // Deleting for all customers can also remove a copied row other than the current one, so
        // the database is asked whether it still exists. An invalid value means that no row came
        // back.
        const bool borte = frmKunde->DokumentCopyId == id ||
                           !c.scalar(QStringLiteral("select 1 from dokument where do_id = :id"),
                                     {{QStringLiteral("id"), frmKunde->DokumentCopyId}})
                                .isValid();
        if (borte)
            frmKunde->DokumentCopyId = 0;
    }
    doc->refresh();
}

void actiKopierDokumentExecute()
{
    platform::Dataset *doc = currentRow();
    if (!doc || !frmKunde)
        return;
    frmKunde->DokumentCopyId = doc->fieldByName(QStringLiteral("DO_ID")).asInteger();
}

void actiLimInnDokumentExecute()
{
    // An id of 0 or less means that nothing has been copied.
    if (!frmKunde || frmKunde->DokumentCopyId <= 0 || !KundeDataModule)
        return;
    platform::Connection &c = db();
    QSqlQuery q = c.exec(QStringLiteral("select do_dk_id, do_beskrivelse, do_filnavn, do_or_id "
                                        "from dokument where do_id = :id"),
                         {{QStringLiteral("id"), frmKunde->DokumentCopyId}});
    // The copied row may have been deleted since, for instance at another workstation; there is
    // then nothing to paste.
    if (!q.next())
        return;
    // These stay QVariants so that a null category, description or order is inserted as null again
    // and not as 0 or an empty text.
    const QVariant kategori = q.value(0), beskrivelse = q.value(1), ordre = q.value(3);
    const QString stored = q.value(2).toString();
    platform::Dataset &kunde = *KundeDataModule->tblKunde;
    if (!kunde.isActive() || kunde.isEmpty())
        return;
    if (!platform::askYesNo(QStringLiteral("Vil du lime inn dokumentet her?")))
        return;

    // The new row id also names the file, which keeps copies apart: id 5012 pasted in 2025 from a
    // ".docx" becomes "Dokumenter/2025/5012.docx" under the program folder.
    const int nyId = Maindatamodule->GetID(QStringLiteral("DO_ID"), QStringLiteral("Dokument"));
    const QString kilde = FilIProgramkatalog(stored);
    // The copy keeps the original's kind of file; ".doc" only for a name without one.
    QString endelse = kilde.isEmpty() ? QString() : QFileInfo(kilde).suffix();
    if (endelse.isEmpty())
        endelse = QStringLiteral("doc");
    const QString mappe = programFolder() + QStringLiteral("/Dokumenter/") +
                          QString::number(platform::ShopClock::today().year());
    const QString nyFil =
        mappe + QLatin1Char('/') + QString::number(nyId) + QLatin1Char('.') + endelse;
    if (!QDir().mkpath(mappe))
        throw platform::Error(QStringLiteral("Kunne ikke opprette katalogen ") +
                              QDir::toNativeSeparators(mappe) + QLatin1Char('.'));

    // The copy and its row are made both or neither.
    bool kopiert = false;
    // Removes the copied file when the function is left without a commit. It holds references, so
    // it sees the value of kopiert at that moment. Because it is declared outside the block of the
    // transaction, it runs after the transaction has ended.
    struct Rydd
    {
        const QString &fil;
        bool &kopiert;
        bool ferdig = false;
        ~Rydd()
        {
            if (kopiert && !ferdig)
                QFile::remove(fil);
        }
    } rydd{nyFil, kopiert};
    {
        platform::Transaction tx(c);
        if (!kilde.isEmpty() && QFileInfo(kilde).isFile()) {
            // QFile::copy does not overwrite, so a leftover file with the new name has to go
            // first.
            if (QFileInfo::exists(nyFil))
                QFile::remove(nyFil);
            if (!QFile::copy(kilde, nyFil))
                throw platform::Error(QStringLiteral("Kunne ikke kopiere dokumentet til ") +
                                      QDir::toNativeSeparators(nyFil) + QLatin1Char('.'));
            // Set only after a successful copy. It tells the guard that there is a file to remove,
            // and the insert that the row gets the new path instead of the stored text.
            kopiert = true;
        }
        c.exec(QStringLiteral("insert into dokument (do_id, do_ku_id, do_dk_id, do_beskrivelse, "
                              "do_dato, do_filnavn, do_or_id) "
                              "values (:id, :ku, :dk, :besk, :dato, :fil, :ordre)"),
               {{QStringLiteral("id"), nyId},
                {QStringLiteral("ku"), kunde.fieldByName(QStringLiteral("KU_ID")).value()},
                {QStringLiteral("dk"), kategori},
                {QStringLiteral("besk"), beskrivelse},
                {QStringLiteral("dato"), platform::ShopClock::now()},
                // A row with no file of its own (a sent message) is copied as it stands.
                {QStringLiteral("fil"), kopiert ? QDir::toNativeSeparators(nyFil) : stored},
                {QStringLiteral("ordre"), ordre}});
        tx.commit();
        // Must follow the commit: if the commit throws, the flag is still false and the copied
        // file is removed.
        rydd.ferdig = true;
    }
    if (KundeDataModule->qryDokument->isActive())
        KundeDataModule->qryDokument->refresh();
}

} // namespace KundeDokumenter
