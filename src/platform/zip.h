#pragma once

#include <QString>

struct zip;

namespace platform {

// Reading a zip archive (libzip). Errors raise platform::Error with libzip's text.
class ZipReader
{
public:
    explicit ZipReader(const QString &archive);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    int count() const;
    // The entry's name as stored; folders end in "/".
    QString name(int index) const;
    // Writes one entry to `path` (the caller decides where, never the entry's name);
    // the file is replaced only once it has been written whole.
    void extract(int index, const QString &path) const;

private:
    struct zip *m_zip;
};

} // namespace platform
