/*
 * Writes a workbook with one sheet through libxlsxwriter. The constructor creates the book, its
 * sheet and two date formats; cell() then picks the library call from the type of the value,
 * header() sends its captions through cell() as row 0, and close() finishes the book and raises an
 * Error when that fails. The methods share the pointers in Private: close() sets book and sheet to
 * null, after which cell() returns without writing and the destructor finds nothing to close.
 */
#include "xlsx.h"

#include "errors.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>

#include <xlsxwriter.h>

namespace platform {

namespace {

// The longest text a cell holds.
constexpr int kMaxCellText = 32767;

// The library takes seconds as a double, so milliseconds go in as a fraction: 5 s and 250 ms
// become 5.25.
lxw_datetime toLxw(const QDate &d, const QTime &t)
{
    return lxw_datetime{d.year(), d.month(), d.day(),
                        t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

} // namespace

struct XlsxSheet::Private
{
    QString path;
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    // Both formats belong to the book and are freed with it, so nothing here deletes them.
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;

    QString failure(const char *what) const
    {
        return QString::fromUtf8(what).arg(QDir::toNativeSeparators(path));
    }
};

XlsxSheet::XlsxSheet(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
    const QByteArray file = QFile::encodeName(path);
    d->book = workbook_new(file.constData());
    if (!d->book)
        throw Error(d->failure("Kunne ikke opprette filen %1."));
    d->sheet = workbook_add_worksheet(d->book, nullptr);
    d->date = workbook_add_format(d->book);
    format_set_num_format(d->date, "dd.mm.yyyy");
    d->dateTime = workbook_add_format(d->book);
    format_set_num_format(d->dateTime, "dd.mm.yyyy hh:mm");
}

XlsxSheet::~XlsxSheet()
{
    // A sheet abandoned after a failure still frees what the library holds.
    if (d->book)
        workbook_close(d->book);
}

void XlsxSheet::header(const QStringList &captions)
{
    for (int c = 0; c < captions.size(); ++c)
        cell(0, c, captions[c]);
}

void XlsxSheet::cell(int row, int column, const QVariant &value, const QString &text)
{
    if (!d->sheet || value.isNull())
        return;
    const auto r = lxw_row_t(row);
    const auto c = lxw_col_t(column);
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        worksheet_write_number(d->sheet, r, c, value.toDouble(), nullptr);
        return;
    case QMetaType::Bool:
        worksheet_write_boolean(d->sheet, r, c, value.toBool(), nullptr);
        return;
    case QMetaType::QDate:
        // The spreadsheet's dates begin in 1900; older ones stay text.
        if (value.toDate().year() >= 1900) {
            lxw_datetime t = toLxw(value.toDate(), QTime(0, 0));
            worksheet_write_datetime(d->sheet, r, c, &t, d->date);
            return;
        }
        break;
    case QMetaType::QDateTime:
        if (value.toDateTime().date().year() >= 1900) {
            const QDateTime v = value.toDateTime();
            lxw_datetime t = toLxw(v.date(), v.time());
            worksheet_write_datetime(d->sheet, r, c, &t, d->dateTime);
            return;
        }
        break;
    default:
        break;
    }
    // Null and empty differ: an empty, non-null text is written as given, and the value's own text
    // is used when text is null. Dates before 1900 reach this point too.
    const QString shown = text.isNull() ? value.toString() : text;
    worksheet_write_string(d->sheet, r, c, shown.left(kMaxCellText).toUtf8().constData(),
                           nullptr);
}

void XlsxSheet::close()
{
    // The pointers are cleared before the library call because workbook_close frees the book even
    // when it fails; otherwise the destructor would close it a second time.
    lxw_workbook *book = d->book;
    d->book = nullptr;
    d->sheet = nullptr;
    if (!book || workbook_close(book) != LXW_NO_ERROR)
        throw Error(d->failure("Kunne ikke skrive filen %1."));
}

} // namespace platform
