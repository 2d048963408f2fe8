#pragma once

#include "expression.h"
#include "pages.h"

#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Field;
class Connection;
class Dataset;
class Query;
} // namespace platform

namespace platform::report {

enum class BandType {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};

struct ReportElement
{
    enum Kind {
        Label,
        DataField,
        Expr,
        Image,
        Line,
        Rect,
        Ellipse,
        RichText,
        PageNumber,
        PrintTime
    };
    Kind kind = Label;
    QString name;
    QRectF rect;  // mm, relative to the band
    QString text; // a label's caption; the prefix of page number and print time
    QString
        expression; // data field, expression, calculated field; rich text's HTML may hold [expr]
    QString format; // display format; empty: the field's or the report's
    QFont font;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    bool visible = true;
    QColor color = Qt::black;
    QColor fill;
    double penWidth = 0.2;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QImage image;
    QString source; // an image's file in the form folder; empty: the image travels as data
    std::unique_ptr<Expression> compiled;
    std::vector<std::unique_ptr<Expression>> richParts; // the [expr] parts of rich text
    QStringList richTexts;                              // the text between them
    Field *boundField = nullptr; // a data field's field, for its type and format
};

struct ReportBand
{
    BandType type = BandType::Detail;
    QString name;
    double height = 5;     // mm
    bool visible = true;   // switched at run time
    QString printWhen;     // expression; empty: always
    int group = -1;        // group level of a group header or footer
    bool atBottom = false; // placed at the foot of its page (a giro slip)
    bool newPage = false;  // starts on a page of its own (a letter per group)
    // A summary band that names a dataset prints once for each of its rows (the
    // payments of a receipt, one line each); empty: once.
    QString dataset;
    std::vector<std::unique_ptr<ReportElement>> elements;
    std::unique_ptr<Expression> printWhenCompiled;
};

struct ReportGroup
{
    QString name;
    QString expression; // the group's key
    std::unique_ptr<Expression> compiled;
};

// A banded report: loaded from a form file (our XML), bound by dataset name to live
// datasets or to datasets of its own SQL, rendered to a page model.
class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Raise platform::Error with a Norwegian message naming the file or the fault.
    static std::unique_ptr<Report> loadFile(const QString &fileName);
    static std::unique_ptr<Report> fromXml(const QByteArray &xml, const QString &sourceName);

    QString name;
    QString title;
    QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                       QPageLayout::Millimeter};
    QFont font{QStringLiteral("Arial"), 10};
    bool printIfEmpty = true;
    bool firstPageHeader = true; // page header also on the first page
    bool lastPageFooter = true;  // page footer also on the last page
    QString detailDataset;       // the dataset the detail band walks
    // Display formats for float and date-time fields and numeric expressions that
    // carry no format of their own (re-read on every render).
    QString floatFormat;
    QString dateFormat;
    // The float format on integer values of expressions too (the design-time reports
    // do so); a form file prints an invoice or order number as the integer it is.
    bool floatFormatOnIntegers = false;
    // Runs at the start of every render, after the datasets are opened: the place to
    // switch bands and set texts (the "KOPI" of a reprint).
    std::function<void(Report &)> beforePrint;

    std::vector<std::unique_ptr<ReportBand>> bands;
    std::vector<std::unique_ptr<ReportGroup>> groups; // outermost first

    // Binds a dataset by name (case-insensitive); the report does not own it.
    void setDataset(const QString &name, Dataset *dataset);
    Dataset *dataset(const QString &name) const;
    // The names of the datasets bound, as they were bound, sorted.
    QStringList boundDatasets() const;

    // The datasets of the form's own SQL, in the order of the file.
    QStringList ownDatasets() const;
    QString ownSql(const QString &name) const;
    // Adds or replaces one; an empty text removes it. Raises platform::Error when the
    // text is not one SELECT.
    void setOwnSql(const QString &name, const QString &sql);
    // The form's own SQL may only read: one SELECT (or WITH … SELECT), no second
    // statement. Returns the text without a closing ";"; raises platform::Error.
    static QString checkedSelect(const QString &datasetName, const QString &sql);
    // Opens a query of the form's own SQL in a read-only transaction, so that a
    // "with … delete" or a function that writes is refused by the server. Parameters
    // missing from the report's are bound as null when `nullForMissing`, else refused.
    // The transaction runs under the reading role (it may only SELECT the shop's tables
    // and views) and stops a statement after `ownSqlTimeoutSeconds`.
    std::unique_ptr<Query> openOwnDataset(const QString &name, bool nullForMissing = false);
    static QString readingRole() { return QStringLiteral("molvex_rapport"); }
    int ownSqlTimeoutSeconds = 60;
    // The connection and parameters of the datasets of the form's own SQL.
    void setConnection(Connection *connection) { m_connection = connection; }
    void setParameter(const QString &name, const QVariant &value);
    bool hasParameter(const QString &name) const;
    // The parameters the form's own SQL asks for, each once, in the order they come.
    QStringList ownParameters() const;

    ReportBand *band(const QString &name) const;
    ReportElement *element(const QString &name) const;
    // Sets the caption of a label; raises when it is missing.
    void setText(const QString &elementName, const QString &text);

    // Raises platform::Error (an unknown field, a refused expression, a database fault).
    PageModel render();
    // The text an element prints for a value: its own format, else the display format
    // of its field's type (a data field's `field`) or the report's.
    QString displayText(const ReportElement &e, const QVariant &v, const Field *field) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    QHash<QString, QPointer<Dataset>> m_datasets;
    std::vector<std::unique_ptr<Query>> m_ownQueries;
    QHash<QString, Dataset *> m_ownDatasets;
    QHash<QString, QVariant> m_params;
    Connection *m_connection = nullptr;
    QHash<QString, QPair<QString, QString>> m_ownSql; // lower name -> name, SELECT
    QStringList m_ownOrder;                           // lower names in the file's order
    friend struct Private;
    friend class ReportLoader;
};

// Binds a caller's datasets to a report (printing, the designer's preview) and returns
// what must live as long as the report renders (memory tables made for it).
using DatasetBinding = std::function<std::shared_ptr<void>(Report &)>;

// The engine's refusal of a field reference it cannot bind: no dataset named and no
// detail dataset, an unknown dataset, a field the dataset lacks, or a data field whose
// expression (given as `field`) is not a lone field.
enum class FieldFault { NoDataset, UnknownDataset, UnknownField, NotAField };
[[noreturn]] void refuseField(FieldFault fault, const QString &dataset, const QString &field);

// The expressions between "[" and "]" of a rich text's HTML.
QStringList richTextExpressions(const QString &html);

// The design-time picture of one element: what the renderer paints for it, with a data
// field or expression shown by its expression.
PageItem designItem(const ReportElement &e);
// The common attributes of an element's painted item (place, font, colours, pen).
PageItem baseItem(const ReportElement &e);

// The form file of a print job, "<name>.<EXT>" in the form folder; raises with a
// message naming the file when it is missing or malformed.
std::unique_ptr<Report> loadForm(const QString &folder, const QString &name,
                                 const QString &extension);

} // namespace platform::report
