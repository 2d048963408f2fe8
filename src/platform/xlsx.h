#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace platform {

// A workbook of one sheet, written cell by cell and closed once. Numbers stay numbers,
// booleans booleans, dates and times become the spreadsheet's own dates
// ("dd.mm.yyyy", "dd.mm.yyyy hh:mm"); anything else is written as the text given for it.
// Failures raise an Error that names the file.
class XlsxSheet
{
public:
    explicit XlsxSheet(const QString &path);
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet &) = delete;
    XlsxSheet &operator=(const XlsxSheet &) = delete;

    // Row 0: the captions.
    void header(const QStringList &captions);
    // A null value leaves the cell empty. `text` is what a value that is neither number,
    // boolean nor date shows; when it is null the value's own text is used.
    void cell(int row, int column, const QVariant &value, const QString &text = QString());
    // Writes the file; the sheet takes no more cells.
    void close();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
