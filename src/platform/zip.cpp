/*
 * Reads entries of a zip archive through libzip by index, from 0 to count() - 1. The constructor
 * opens the archive read-only and the handle is held until the destructor; name() and extract()
 * work on that handle, and failures in opening or extracting are raised as Errors.
 */
#include "zip.h"

#include "errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <memory>
#include <zip.h>

namespace platform {

ZipReader::ZipReader(const QString &archive)
{
    int err = 0;
    m_zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!m_zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&ze));
        // The message belongs to ze, so it is copied into text before this call frees it.
        zip_error_fini(&ze);
        throw Error(text);
    }
}

ZipReader::~ZipReader()
{
    zip_discard(m_zip);
}

int ZipReader::count() const
{
    return int(zip_get_num_entries(m_zip, 0));
}

QString ZipReader::name(int index) const
{
    return QString::fromUtf8(zip_get_name(m_zip, zip_uint64_t(index), 0));
}

void ZipReader::extract(int index, const QString &path) const
{
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(
        zip_fopen_index(m_zip, zip_uint64_t(index), 0), &zip_fclose);
    if (!f)
        throw Error(QString::fromLocal8Bit(zip_strerror(m_zip)));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Kan ikke skrive filen %1.").arg(QDir::toNativeSeparators(path)));
    char buffer[65536];
    zip_int64_t read;
    while ((read = zip_fread(f.get(), buffer, sizeof buffer)) > 0)
        if (out.write(buffer, read) != read)
            throw Error(out.errorString());
    // zip_fread gives 0 at the end and a negative number on failure, and both end the loop; a
    // damaged entry stops here, before commit() replaces the target.
    if (read < 0)
        throw Error(QString::fromLocal8Bit(zip_file_strerror(f.get())));
    if (!out.commit())
        throw Error(QStringLiteral("Kan ikke skrive filen %1.").arg(QDir::toNativeSeparators(path)));
}

} // namespace platform
