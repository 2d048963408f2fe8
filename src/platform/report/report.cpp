/*
 * Turns an XML form into a Report and lays that report out as a PageModel of positioned items.
 * ReportLoader fills the groups, bands and elements, and fonts pass down from report to band to
 * element. Datasets come from the caller or from the form's own SQL, which openOwnDataset() runs
 * under read-only limits. render() opens the data, calls beforePrint, compiles the expressions and
 * then walks the detail rows once, breaking pages and groups as it goes. Compilation must follow
 * the opening, because expressions bind to the Field objects of the datasets as they then stand.
 */
#include "report.h"

#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QXmlStreamReader>

namespace platform::report {

namespace {

// Gives expressions the detail values of a stored row instead of the dataset's current one.
// render() points it at the current or the previous row, so a group footer can still print the
// group's last row after the dataset has moved on.
class RowContext : public ExpressionContext
{
public:
    const QVector<QVariant> *row = nullptr;
    QVariant detailValue(int column) const override
    {
        // With no row set, as when an empty report is printed, and for a column outside the row,
        // the value is an invalid QVariant rather than an error.
        return row ? row->value(column) : QVariant();
    }
};

// Combines words split by "|", comma or space into Qt alignment flags. "center" is horizontal only
// and "middle" is its vertical counterpart; unknown words are ignored.
int parseAlignment(const QString &s)
{
    int a = 0;
    const QStringList parts =
        s.toLower().split(QRegularExpression(QStringLiteral("[|, ]+")), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        if (p == "left")
            a |= Qt::AlignLeft;
        else if (p == "right")
            a |= Qt::AlignRight;
        else if (p == "center")
            a |= Qt::AlignHCenter;
        else if (p == "top")
            a |= Qt::AlignTop;
        else if (p == "bottom")
            a |= Qt::AlignBottom;
        else if (p == "middle")
            a |= Qt::AlignVCenter;
    }
    // Each axis gets its own default, so "right" gives right and vertically centred, "top" gives
    // left and top, and an empty string gives left and vertically centred.
    if (!(a & Qt::AlignHorizontal_Mask))
        a |= Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignVCenter;
    return a;
}

Qt::PenStyle parsePenStyle(const QString &s)
{
    if (s == "dash")
        return Qt::DashLine;
    if (s == "dot")
        return Qt::DotLine;
    if (s == "dashdot")
        return Qt::DashDotLine;
    if (s == "none")
        return Qt::NoPen;
    return Qt::SolidLine;
}

bool isFloat(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Covers signed integers and floating types only. Anything else, numeric text included, returns
// false, so displayText() does not apply the report's floatFormat to it.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

// Pull parser that fills a Report in one forward pass. Attributes belong to the start element the
// reader stands on, so each method must fetch them all before it reads children or text. Each
// method leaves the reader at the end of its own element, which is what lets the caller's loop
// find the next sibling.
class ReportLoader
{
public:
    ReportLoader(const QByteArray &xml, const QString &source, Report &r)
        : m_reader(xml), m_source(source), m_report(r)
    {
        // Relative image paths are resolved against this folder, so the source name decides where
        // pictures are looked for even when the XML itself came from memory.
        m_folder = QFileInfo(source).absolutePath();
    }

    void run()
    {
        while (!m_reader.atEnd()) {
            m_reader.readNext();
            if (m_reader.isStartElement()) {
                if (m_reader.name() != QLatin1String("report"))
                    fail(QStringLiteral("filen er ikke et rapportformular"));
                readReport();
            }
        }
        // Malformed XML makes the nested read loops stop quietly, as if their element had ended.
        // The parser's error is therefore raised here, after they have all returned.
        if (m_reader.hasError())
            fail(m_reader.errorString());
    }

private:
    [[noreturn]] void fail(const QString &why)
    {
        throw Error(QStringLiteral("Rapportformularet «%1» kan ikke leses (linje %2): %3")
                        .arg(m_source)
                        .arg(m_reader.lineNumber())
                        .arg(why));
    }
    QString attr(const char *n) const
    {
        return m_reader.attributes().value(QLatin1String(n)).toString();
    }
    // An absent or empty attribute gives the default, but text that is not a number stops the
    // load. A misspelt height is thus reported with its line instead of turning into 0.
    double num(const char *n, double def)
    {
        const QString s = attr(n);
        if (s.isEmpty())
            return def;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("«%1» er ikke et tall (%2)").arg(s, QLatin1String(n)));
        return d;
    }
    bool flag(const char *n, bool def) const
    {
        const QString s = attr(n).toLower();
        if (s.isEmpty())
            return def;
        return s == "1" || s == "true" || s == "yes";
    }
    // Starts from the inherited font and changes only what the element states. With a report font
    // of 10 points, a band with bold="1" and a field with size="8", the field ends up bold at 8
    // points.
    QFont readFont(const QFont &base)
    {
        QFont f = base;
        if (!attr("font").isEmpty())
            f.setFamily(attr("font"));
        if (!attr("size").isEmpty())
            f.setPointSizeF(num("size", 10));
        if (!attr("bold").isEmpty())
            f.setBold(flag("bold", false));
        if (!attr("italic").isEmpty())
            f.setItalic(flag("italic", false));
        if (!attr("underline").isEmpty())
            f.setUnderline(flag("underline", false));
        return f;
    }

    // Reads the attributes of the root before its children, since bands inherit r.font as it
    // stands when they are read. A named paper wins over width and height, and A4 is used when
    // neither is given.
    void readReport()
    {
        Report &r = m_report;
        r.name = attr("name");
        r.title = attr("title");
        QPageSize size(QPageSize::A4);
        const QString paper = attr("paper").toUpper();
        if (paper == "A5")
            size = QPageSize(QPageSize::A5);
        else if (paper == "LETTER")
            size = QPageSize(QPageSize::Letter);
        else if (!attr("width").isEmpty())
            size = QPageSize(QSizeF(num("width", 210), num("height", 297)), QPageSize::Millimeter);
        QMarginsF margins(15, 12, 15, 12);
        if (!attr("margins").isEmpty()) {
            // The four numbers are taken in QMarginsF order: left, top, right, bottom, in
            // millimetres.
            const QStringList m = attr("margins").split(',');
            if (m.size() != 4)
                fail(QStringLiteral("margins skal ha fire tall"));
            margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
        }
        r.layout = QPageLayout(size,
                               attr("orientation") == "landscape" ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait,
                               margins, QPageLayout::Millimeter);
        r.font = readFont(r.font);
        r.printIfEmpty = flag("printIfEmpty", true);
        r.firstPageHeader = flag("firstPageHeader", true);
        r.lastPageFooter = flag("lastPageFooter", true);
        r.detailDataset = attr("detail");
        r.floatFormat = attr("floatFormat");
        r.dateFormat = attr("dateFormat");
        readChildren(-1);
    }

    // Reads the children of the report (groupLevel -1) or of a group. The recursion gives nested
    // groups rising indexes, so the outermost group is 0 and a group inside it is 1. render()
    // relies on this order when it decides which groups a change of key closes.
    void readChildren(int groupLevel)
    {
        while (m_reader.readNextStartElement()) {
            const auto n = m_reader.name();
            if (n == QLatin1String("dataset"))
                readDataset();
            else if (n == QLatin1String("band"))
                readBand(groupLevel);
            else if (n == QLatin1String("group")) {
                auto g = std::make_unique<ReportGroup>();
                g->name = attr("name");
                g->expression = attr("expr");
                if (g->expression.isEmpty())
                    fail(QStringLiteral("gruppen «%1» mangler expr").arg(g->name));
                m_report.groups.push_back(std::move(g));
                readChildren(int(m_report.groups.size()) - 1);
            } else
                fail(QStringLiteral("ukjent element «%1»").arg(n.toString()));
        }
    }

    // Registers the SQL of a dataset. One without SQL leaves nothing in the report, so its name
    // can only be served by a dataset the caller binds with setDataset().
    void readDataset()
    {
        const QString name = attr("name");
        if (name.isEmpty())
            fail(QStringLiteral("datasett uten navn"));
        QString sql;
        QStringList params;
        while (m_reader.readNextStartElement()) {
            if (m_reader.name() == QLatin1String("sql"))
                sql = m_reader.readElementText();
            else
                m_reader.skipCurrentElement();
        }
        if (!sql.trimmed().isEmpty()) {
            try {
                m_report.setOwnSql(name, sql);
            } catch (const Error &e) {
                // Wraps the refusal from setOwnSql() so that the message also names the form and
                // the line.
                fail(e.message());
            }
        }
    }

    void readBand(int groupLevel)
    {
        // The position in this list is cast straight to BandType, so the order must match the
        // enum.
        static const QStringList types = {"title",  "pageheader",  "columnheader", "groupheader",
                                          "detail", "groupfooter", "summary",      "pagefooter"};
        auto b = std::make_unique<ReportBand>();
        const int t = int(types.indexOf(attr("type").toLower()));
        if (t < 0)
            fail(QStringLiteral("ukjent båndtype «%1»").arg(attr("type")));
        b->type = BandType(t);
        // A band may name its group by level instead of standing inside it (the writer
        // does so, to keep the order of the bands as it is).
        if (!attr("group").isEmpty()) {
            // Levels count from 0 and only groups already read are known. After two groups, 0 and
            // 1 are accepted and 2 is refused, so a band that names its group must come after that
            // group in the file.
            groupLevel = int(num("group", -1));
            if (groupLevel < 0 || groupLevel >= int(m_report.groups.size()))
                fail(QStringLiteral("båndet «%1» viser til en gruppe som ikke finnes")
                         .arg(attr("name")));
        }
        if ((b->type == BandType::GroupHeader || b->type == BandType::GroupFooter) &&
            groupLevel < 0)
            fail(QStringLiteral("gruppebånd utenfor en gruppe"));
        b->group = groupLevel;
        b->name = attr("name");
        b->height = num("height", 5);
        b->visible = flag("visible", true);
        b->printWhen = attr("printWhen");
        b->atBottom = flag("atBottom", false);
        b->newPage = flag("newPage", false);
        b->dataset = attr("dataset");
        const QFont bandFont = readFont(m_report.font);
        while (m_reader.readNextStartElement())
            b->elements.push_back(readElement(bandFont));
        m_report.bands.push_back(std::move(b));
    }

    std::unique_ptr<ReportElement> readElement(const QFont &bandFont)
    {
        // The index is cast to ReportElement::Kind, so this list must keep the order of that enum.
        static const QStringList kinds = {"label",      "field",    "expr",    "image",
                                          "line",       "rect",     "ellipse", "richtext",
                                          "pagenumber", "printtime"};
        auto e = std::make_unique<ReportElement>();
        const int k = int(kinds.indexOf(m_reader.name().toString()));
        if (k < 0)
            fail(QStringLiteral("ukjent element «%1»").arg(m_reader.name().toString()));
        e->kind = ReportElement::Kind(k);
        e->name = attr("name");
        // A line keeps its two end points as topLeft and bottomRight. The rectangle may thus have
        // a negative width or height, and normalising it would turn a rising line into a falling
        // one.
        if (e->kind == ReportElement::Line)
            e->rect =
                QRectF(QPointF(num("x1", 0), num("y1", 0)), QPointF(num("x2", 0), num("y2", 0)));
        else
            e->rect = QRectF(num("x", 0), num("y", 0), num("w", 20), num("h", 5));
        e->font = readFont(bandFont);
        e->alignment = parseAlignment(attr("align"));
        e->wordWrap = flag("wrap", false);
        e->visible = flag("visible", true);
        if (!attr("color").isEmpty())
            e->color = QColor(attr("color"));
        if (!attr("fill").isEmpty())
            e->fill = QColor(attr("fill"));
        // For an element "width" is the pen's thickness in millimetres; the size of its box is "w"
        // and "h".
        e->penWidth = num("width", 0.2);
        e->penStyle = parsePenStyle(attr("style"));
        e->format = attr("format");
        e->expression = attr("expr");
        // The prefix goes into the same member as a label's text, and for labels and rich text the
        // element's content replaces it below.
        e->text = attr("prefix");
        if (e->kind == ReportElement::Image) {
            loadImage(*e, attr("src"));
            m_reader.skipCurrentElement();
        } else if (e->kind == ReportElement::Label || e->kind == ReportElement::RichText) {
            // Text inside child elements is kept but their tags are dropped, so the HTML of rich
            // text must stand escaped or in CDATA to keep its markup.
            e->text = m_reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else {
            m_reader.skipCurrentElement();
        }
        if ((e->kind == ReportElement::DataField || e->kind == ReportElement::Expr) &&
            e->expression.isEmpty())
            fail(QStringLiteral("«%1» mangler expr").arg(e->name));
        return e;
    }

    // Loads the picture while the form is being read, so a missing file stops the load rather than
    // the printing. An empty src leaves the image null. An embedded picture leaves e.source unset;
    // the other two sorts record the src as written.
    void loadImage(ReportElement &e, const QString &src)
    {
        if (src.isEmpty())
            return;
        QString path;
        if (src.startsWith(QLatin1String("data:"))) {
            // An image embedded by the designer: "data:image/png;base64,…".
            const qsizetype comma = src.indexOf(',');
            if (comma < 0 ||
                !e.image.loadFromData(QByteArray::fromBase64(src.mid(comma + 1).toLatin1())))
                fail(QStringLiteral("bildet i «%1» kan ikke leses").arg(e.name));
            return;
        }
        e.source = src;
        if (src.startsWith(QLatin1String(":/")))
            path = src;
        else {
            // Pictures come from the form's own folder only.
            const QString clean = QDir::cleanPath(QString(src).replace('\\', '/'));
            if (QDir::isAbsolutePath(clean) || clean.startsWith(QLatin1String("..")))
                fail(QStringLiteral("bildet «%1» må ligge i formularmappen").arg(src));
            path = m_folder + '/' + clean;
        }
        if (!e.image.load(path))
            fail(QStringLiteral("finner ikke bildet «%1»").arg(src));
    }

    QXmlStreamReader m_reader;
    QString m_source, m_folder;
    Report &m_report;
};

struct Report::Private
{
};

// Throws on every path, and the resolver in render() counts on that: it uses the dataset and field
// pointers straight after the calls without testing them again.
void refuseField(FieldFault fault, const QString &dataset, const QString &field)
{
    switch (fault) {
    case FieldFault::NoDataset:
        throw Error(QStringLiteral("feltet «%1» mangler datasett").arg(field));
    case FieldFault::UnknownDataset:
        throw Error(QStringLiteral("datasettet «%1» finnes ikke").arg(dataset));
    case FieldFault::NotAField:
        throw Error(QStringLiteral("«%1» er ikke et felt.").arg(field));
    case FieldFault::UnknownField:
        break;
    }
    throw Error(QStringLiteral("feltet «%1» finnes ikke i datasettet «%2»").arg(field, dataset));
}

namespace {
// Matches a bracketed expression in rich text and captures what is inside. "Sum [total] kr" yields
// "total"; an empty pair "[]" does not match and stays as text. render() and richTextExpressions()
// share it so that they find the same parts.
const QRegularExpression &richPart()
{
    static const QRegularExpression re(QStringLiteral("\\[([^\\]]+)\\]"));
    return re;
}
} // namespace

QStringList richTextExpressions(const QString &html)
{
    QStringList out;
    auto it = richPart().globalMatch(html);
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

// Picks the format from the most specific source: the element's own, then the report's format for
// the field's declared type, then the field's display format. A value without a bound field is
// judged by its own type instead.
QString Report::displayText(const ReportElement &e, const QVariant &v, const Field *field) const
{
    if (!e.format.isEmpty())
        return formatValue(v, e.format);
    if (field) {
        const int t = field->type().id();
        if ((t == QMetaType::Double || t == QMetaType::Float) && !floatFormat.isEmpty())
            return formatValue(v, floatFormat);
        if (t == QMetaType::QDateTime && !dateFormat.isEmpty())
            return formatValue(v, dateFormat);
        return formatValue(v, field->displayFormat());
    }
    // Integers keep their plain form unless floatFormatOnIntegers is set, so a count of 3 does not
    // gain decimals just because the report formats its amounts.
    if (isNumeric(v) && !floatFormat.isEmpty() && (floatFormatOnIntegers || isFloat(v)))
        return formatValue(v, floatFormat);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nei");
    return formatValue(v, QString());
}

// Copies what an element looks like, for both render() and designItem(). The text is left empty
// for them to fill in, and the rectangle is still relative to the band. Kinds that produce text,
// such as fields and page numbers, all become plain Text items.
PageItem baseItem(const ReportElement &e)
{
    PageItem it;
    it.element = e.name;
    it.rect = e.rect;
    it.font = e.font;
    it.alignment = e.alignment;
    it.wordWrap = e.wordWrap;
    it.color = e.color;
    it.fill = e.fill;
    it.penWidth = e.penWidth;
    it.penStyle = e.penStyle;
    switch (e.kind) {
    case ReportElement::Image:
        it.kind = PageItem::Image;
        it.image = e.image;
        break;
    case ReportElement::Line:
        it.kind = PageItem::Line;
        break;
    case ReportElement::Rect:
        it.kind = PageItem::Rect;
        break;
    case ReportElement::Ellipse:
        it.kind = PageItem::Ellipse;
        break;
    case ReportElement::RichText:
        it.kind = PageItem::RichText;
        break;
    default:
        it.kind = PageItem::Text;
        break;
    }
    return it;
}

// Shows an element without any data: a field appears as its prefix followed by its expression, and
// a page number always as 1.
PageItem designItem(const ReportElement &e)
{
    PageItem it = baseItem(e);
    switch (e.kind) {
    case ReportElement::Label:
    case ReportElement::RichText:
        it.text = e.text;
        break;
    case ReportElement::DataField:
    case ReportElement::Expr:
        it.text = e.text + e.expression;
        break;
    case ReportElement::PageNumber:
        it.text = e.text + QStringLiteral("1");
        break;
    case ReportElement::PrintTime:
        it.text = e.text +
                  QDateTime(QDate(2000, 12, 31), QTime(23, 59))
                      .toString(e.format.isEmpty() ? QStringLiteral("dd.MM.yyyy HH:mm") : e.format);
        break;
    default:
        break;
    }
    return it;
}

Report::Report() = default;
Report::~Report() = default;

// The loader holds a reference to the report only while run() lasts. If it throws, the half-filled
// report is destroyed and the caller gets nothing.
std::unique_ptr<Report> Report::fromXml(const QByteArray &xml, const QString &sourceName)
{
    auto r = std::make_unique<Report>();
    ReportLoader(xml, sourceName, *r).run();
    return r;
}

std::unique_ptr<Report> Report::loadFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.exists())
        throw Error(QStringLiteral("Finner ikke rapportformularet «%1».").arg(fileName));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Klarte ikke å åpne rapportformularet «%1»: %2")
                        .arg(fileName, f.errorString()));
    return fromXml(f.readAll(), fileName);
}

std::unique_ptr<Report> loadForm(const QString &folder, const QString &name,
                                 const QString &extension)
{
    // Separators and ".." are refused so that the name cannot lead out of the folder. The
    // extension may not hold a dot either, since the dot is added below.
    if (name.contains('/') || name.contains('\\') || name.contains(QLatin1String("..")) ||
        extension.contains('/') || extension.contains('\\') || extension.contains('.'))
        throw Error(QStringLiteral("Ugyldig navn på formular: «%1.%2».").arg(name, extension));
    const QString path = QDir(folder).filePath(name + '.' + extension);
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("Finner ikke formularet «%1».").arg(path));
    return Report::loadFile(path);
}

// Keys are stored in lower case, which makes lookups ignore case. Binding null counts as not
// bound: dataset() then falls back to the form's own query, and render() opens that query.
void Report::setDataset(const QString &name, Dataset *dataset)
{
    m_datasets.insert(name.toLower(), dataset);
}

Dataset *Report::dataset(const QString &name) const
{
    if (Dataset *d = m_datasets.value(name.toLower()))
        return d;
    return m_ownDatasets.value(name.toLower());
}

// Gives the dataset's own spelling of the name where it matches the key, otherwise the key in
// upper case. Bound as "orders", an object named "Orders" is listed as "Orders" and one named "q1"
// as "ORDERS". Null bindings are left out.
QStringList Report::boundDatasets() const
{
    QStringList out;
    for (auto it = m_datasets.cbegin(); it != m_datasets.cend(); ++it)
        if (it.value())
            out << (it.value()->objectName().compare(it.key(), Qt::CaseInsensitive) == 0
                        ? it.value()->objectName()
                        : it.key().toUpper());
    out.sort(Qt::CaseInsensitive);
    return out;
}

QStringList Report::ownDatasets() const
{
    QStringList out;
    // m_ownOrder holds the lower-case keys in the order they were added, and the first half of
    // each stored pair keeps the name as it was written.
    for (const QString &k : m_ownOrder)
        out << m_ownSql.value(k).first;
    return out;
}

QString Report::ownSql(const QString &name) const
{
    return m_ownSql.value(name.toLower()).second;
}

// Returns the statement trimmed and without trailing semicolons, so "select 1; ;" becomes "select
// 1". Any semicolon that remains causes a refusal, even one inside a quoted string, because the
// text is not parsed.
QString Report::checkedSelect(const QString &datasetName, const QString &sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(';'))
        text = text.chopped(1).trimmed();
    // A form may only read: one SELECT, values as parameters.
    static const QRegularExpression select(QStringLiteral("^\\s*(select|with)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!select.match(text).hasMatch() || text.contains(';'))
        throw Error(
            QStringLiteral("datasettet «%1» kan bare ha én SELECT-setning").arg(datasetName));
    return text;
}

void Report::setOwnSql(const QString &name, const QString &sql)
{
    const QString key = name.toLower();
    // Empty SQL removes the dataset, and this comes before the name check so that removal never
    // raises.
    if (sql.trimmed().isEmpty()) {
        m_ownSql.remove(key);
        m_ownOrder.removeAll(key);
        return;
    }
    if (name.trimmed().isEmpty())
        throw Error(QStringLiteral("datasett uten navn"));
    // The check runs before anything is stored, so a refused text leaves the earlier SQL in place.
    // Replacing the SQL of a known name keeps its place in the order.
    const QString text = checkedSelect(name, sql);
    if (!m_ownSql.contains(key))
        m_ownOrder << key;
    m_ownSql.insert(key, qMakePair(name, text));
}

// Runs one of the form's own queries and hands the open Query to the caller. Parameter names match
// without regard to case. One that has no value is bound as null when nullForMissing is set and is
// otherwise an error.
std::unique_ptr<Query> Report::openOwnDataset(const QString &name, bool nullForMissing)
{
    const auto own = m_ownSql.value(name.toLower());
    if (own.second.isEmpty())
        throw Error(QStringLiteral("Datasettet «%1» finnes ikke i rapporten.").arg(name));
    if (!m_connection)
        throw Error(
            QStringLiteral("Rapporten «%1» har ingen databaseforbindelse.").arg(this->name));
    auto q = std::make_unique<Query>(m_connection);
    q->setSql(own.second);
    for (const QString &p : q->paramNames()) {
        bool found = false;
        for (auto pv = m_params.cbegin(); pv != m_params.cend(); ++pv)
            if (pv.key().compare(p, Qt::CaseInsensitive) == 0) {
                q->setParam(p, pv.value());
                found = true;
            }
        if (!found && nullForMissing)
            q->setParam(p, QVariant());
        else if (!found)
            throw Error(QStringLiteral("Rapporten mangler verdien av parameteren «%1».").arg(p));
    }
    // The one-SELECT rule alone lets a "with … delete" or a writing function through: a
    // form downloaded or edited by anyone may read the shop's data but never change it.
    // Inside a caller's transaction this is a savepoint, and its rollback restores the
    // caller's read-write mode.
    // Under the reading role a function of the server (its files, its large objects,
    // another database) is refused as well, even to a superuser's session. The role is
    // checked against the session's own login, so a text that could set it back is
    // refused before it runs, and the role is checked again after the rows are read.
    if (own.second.contains(QLatin1String("set_config"), Qt::CaseInsensitive))
        throw Error(QStringLiteral("Datasettet «%1» prøver å endre innstillingene til "
                                   "databaseforbindelsen. Et formular kan bare lese data.")
                        .arg(own.first));
    Transaction tx(*m_connection);
    try {
        m_connection->execScript(QStringLiteral("set transaction read only"));
        // The last argument makes the setting local to the transaction, so the rollback takes it
        // away. The floor of 1 matters because PostgreSQL reads a timeout of 0 as no limit at all.
        m_connection->scalar(QStringLiteral("select set_config('statement_timeout', :t, true)"),
                             {{QStringLiteral("t"),
                               QStringLiteral("%1s").arg(std::max(1, ownSqlTimeoutSeconds))}});
        // The role is looked up by name in pg_roles first, so a database without it answers false
        // instead of failing. PostgreSQL counts a superuser as a member of every role, so the
        // superuser branch below is reached only when the role does not exist.
        QSqlQuery who = m_connection->exec(
            QStringLiteral("select exists (select 1 from pg_roles r where r.rolname = :r and "
                           "pg_has_role(current_user, r.oid, 'MEMBER')), "
                           "(select rolsuper from pg_roles where rolname = current_user)"),
            {{QStringLiteral("r"), readingRole()}});
        const bool member = who.next() && who.value(0).toBool();
        const bool super = who.value(1).toBool();
        if (member)
            m_connection->scalar(QStringLiteral("select set_config('role', :r, true)"),
                                 {{QStringLiteral("r"), readingRole()}});
        else if (super)
            throw Error(QStringLiteral("Datasettet «%1» kan ikke kjøres: databasen mangler "
                                       "leserollen %2 for formularer, og en superbruker får "
                                       "ikke kjøre formularets egen SQL.")
                            .arg(own.first, readingRole()));
        // The query must open after the read-only mode, the timeout and the role are set, since
        // none of them would apply to a statement that has already run.
        q->open();
        if (member && m_connection->scalar(QStringLiteral("select current_user::text"))
                              .toString() != readingRole())
            throw Error(QStringLiteral("Datasettet «%1» prøver å bytte rolle i databasen. Et "
                                       "formular kan bare lese data.")
                            .arg(own.first));
    } catch (const DatabaseError &e) {
        // These are SQLSTATE codes, turned here into messages the user can act on; any other
        // database error passes on unchanged.
        if (e.code() == QLatin1String("25006"))
            throw Error(QStringLiteral("Datasettet «%1» prøver å endre data i databasen. Et "
                                       "formular kan bare lese data.\n\n%2")
                            .arg(own.first, e.serverText()));
        if (e.code() == QLatin1String("42501"))
            throw Error(QStringLiteral("Datasettet «%1» prøver å lese noe et formular ikke har "
                                       "tilgang til. Et formular kan bare lese tabellene og "
                                       "visningene i butikkens database.\n\n%2")
                            .arg(own.first, e.serverText()));
        if (e.code() == QLatin1String("57014"))
            throw Error(QStringLiteral("Datasettet «%1» brukte mer enn %2 sekunder og ble "
                                       "stoppet.")
                            .arg(own.first)
                            .arg(std::max(1, ownSqlTimeoutSeconds)));
        throw;
    }
    // Nothing is to be kept, and the rollback also ends the read-only mode, the timeout and the
    // role, so the caller's connection goes on with its own settings.
    tx.rollback();
    return q;
}

void Report::setParameter(const QString &name, const QVariant &value)
{
    m_params.insert(name, value);
}

bool Report::hasParameter(const QString &name) const
{
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Lists the parameters of all the form's queries in order of first use, once each without regard
// to case. The Query needs no connection here, because it is only asked for the names in its text.
QStringList Report::ownParameters() const
{
    QStringList out;
    for (const QString &key : m_ownOrder) {
        Query q;
        q.setSql(m_ownSql.value(key).second);
        for (const QString &p : q.paramNames())
            if (!out.contains(p, Qt::CaseInsensitive))
                out << p;
    }
    return out;
}

// Names are compared without case and the first match wins; null means there is none. element()
// works the same way across all bands.
ReportBand *Report::band(const QString &name) const
{
    for (const auto &b : bands)
        if (b->name.compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

ReportElement *Report::element(const QString &name) const
{
    for (const auto &b : bands)
        for (const auto &e : b->elements)
            if (e->name.compare(name, Qt::CaseInsensitive) == 0)
                return e.get();
    return nullptr;
}

// Replaces the text until it is set again. Called from beforePrint it still affects the current
// run, because rich text is split into its parts only after that.
void Report::setText(const QString &elementName, const QString &text)
{
    ReportElement *e = element(elementName);
    if (!e)
        throw Error(QStringLiteral("Rapporten har ikke feltet «%1».").arg(elementName));
    e->text = text;
}

// Lays the report out top down in one pass over the detail rows. Lengths are in millimetres and y
// is the next free position on the last page. The lambdas below share y, ctx and out, so the order
// in which they are called is part of the layout.
PageModel Report::render()
{
    // Datasets of the form's own SQL, opened afresh with the current parameters; a
    // dataset the caller bound under the same name is used instead.
    m_ownQueries.clear();
    m_ownDatasets.clear();
    for (const QString &key : std::as_const(m_ownOrder)) {
        if (m_datasets.value(key))
            continue;
        auto q = openOwnDataset(key);
        // m_ownDatasets only borrows the pointer; m_ownQueries owns the query and keeps it open
        // until the next render().
        m_ownDatasets.insert(key, q.get());
        m_ownQueries.push_back(std::move(q));
    }
    for (auto it = m_datasets.cbegin(); it != m_datasets.cend(); ++it)
        if (it.value() && !it.value()->isActive())
            it.value()->open();

    // Runs when the datasets are open but nothing is compiled, so the callback can read data and
    // still change texts, expressions or bands.
    if (beforePrint)
        beforePrint(*this);

    Dataset *detail = nullptr;
    if (!detailDataset.isEmpty()) {
        detail = dataset(detailDataset);
        if (!detail)
            throw Error(
                QStringLiteral("Datasettet «%1» finnes ikke i rapporten.").arg(detailDataset));
    }

    // Compile every expression against the datasets as they are now.
    const FieldResolver resolve = [&](const QString &dsName, const QString &fieldName) {
        const QString useDs = dsName.isEmpty() ? detailDataset : dsName;
        if (useDs.isEmpty())
            refuseField(FieldFault::NoDataset, useDs, fieldName);
        Dataset *ds = dataset(useDs);
        if (!ds)
            refuseField(FieldFault::UnknownDataset, useDs, fieldName);
        Field *f = nullptr;
        try {
            f = &ds->fieldByName(fieldName);
        } catch (const Error &) {
            refuseField(FieldFault::UnknownField, useDs, fieldName);
        }
        FieldRef ref;
        if (ds == detail)
            ref.detailColumn = f->index();
        else
            ref.live = [f] { return f->value(); };
        return ref;
    };
    for (auto &b : bands) {
        b->printWhenCompiled.reset();
        if (!b->printWhen.isEmpty())
            b->printWhenCompiled = std::make_unique<Expression>(b->printWhen, resolve);
        for (auto &e : b->elements) {
            e->compiled.reset();
            e->boundField = nullptr;
            e->richParts.clear();
            e->richTexts.clear();
            if (e->kind == ReportElement::DataField || e->kind == ReportElement::Expr) {
                e->compiled = std::make_unique<Expression>(e->expression, resolve);
                if (e->kind == ReportElement::DataField) {
                    if (!e->compiled->isFieldReference())
                        refuseField(FieldFault::NotAField, QString(), e->expression);
                    const QString ref = e->expression.trimmed();
                    const int dot = int(ref.indexOf('.'));
                    // Compiling has already resolved this same reference, so the dataset and the
                    // field are known to exist here. For "orders.total" the part before the dot
                    // names the dataset and the rest the field.
                    Dataset *ds = dataset(dot < 0 ? detailDataset : ref.left(dot));
                    e->boundField = &ds->fieldByName(dot < 0 ? ref : ref.mid(dot + 1).trimmed());
                }
            } else if (e->kind == ReportElement::RichText) {
                // Splits the HTML into fixed texts and the expressions between them, always with
                // one text more than expressions. "a [x] b [y]" gives the texts "a ", " b " and ""
                // around x and y, and emit() depends on that extra last text.
                qsizetype pos = 0;
                auto it = richPart().globalMatch(e->text);
                while (it.hasNext()) {
                    const auto m = it.next();
                    e->richTexts << e->text.mid(pos, m.capturedStart() - pos);
                    e->richParts.push_back(std::make_unique<Expression>(m.captured(1), resolve));
                    pos = m.capturedEnd();
                }
                e->richTexts << e->text.mid(pos);
            }
        }
    }
    for (auto &g : groups)
        g->compiled = std::make_unique<Expression>(g->expression, resolve);

    // Bands by role.
    auto find = [&](BandType t, int group = -1) -> ReportBand * {
        for (auto &b : bands)
            if (b->type == t && (group < 0 || b->group == group))
                return b.get();
        return nullptr;
    };
    ReportBand *titleBand = find(BandType::Title), *pageHeader = find(BandType::PageHeader),
               *colHeader = find(BandType::ColumnHeader), *detailBand = find(BandType::Detail),
               *pageFooter = find(BandType::PageFooter);
    const int nGroups = int(groups.size());
    std::vector<ReportBand *> gHeader(static_cast<size_t>(nGroups), nullptr),
        gFooter(static_cast<size_t>(nGroups), nullptr);
    for (int i = 0; i < nGroups; ++i) {
        gHeader[size_t(i)] = find(BandType::GroupHeader, i);
        gFooter[size_t(i)] = find(BandType::GroupFooter, i);
    }
    // Aggregates: the summary's and page footer's over the report, a group footer's
    // over its group.
    auto aggregatesOf = [](ReportBand *b) {
        std::vector<Expression *> out;
        if (!b)
            return out;
        for (auto &e : b->elements) {
            if (e->compiled && e->compiled->hasAggregates())
                out.push_back(e->compiled.get());
            for (auto &p : e->richParts)
                if (p->hasAggregates())
                    out.push_back(p.get());
        }
        if (b->printWhenCompiled && b->printWhenCompiled->hasAggregates())
            out.push_back(b->printWhenCompiled.get());
        return out;
    };
    std::vector<std::vector<Expression *>> groupAggs(static_cast<size_t>(nGroups));
    for (int i = 0; i < nGroups; ++i)
        groupAggs[size_t(i)] = aggregatesOf(gFooter[size_t(i)]);
    std::vector<ReportBand *> summaries;
    for (auto &b : bands)
        if (b->type == BandType::Summary)
            summaries.push_back(b.get());
    std::vector<Expression *> reportAggs;
    for (ReportBand *b : summaries)
        for (Expression *x : aggregatesOf(b))
            reportAggs.push_back(x);
    for (Expression *x : aggregatesOf(pageFooter))
        reportAggs.push_back(x);
    for (Expression *x : aggregatesOf(titleBand))
        reportAggs.push_back(x);
    for (auto *x : reportAggs)
        x->resetAggregates();

    RowContext ctx;
    const QDateTime printTime = platform::ShopClock::now();
    // Converts points to millimetres, 72 points being 25.4 mm: an A4 page of 595 by 842 points
    // comes to 210 by 297 mm.
    const QSizeF pageSize = layout.fullRectPoints().size() * (25.4 / 72.0);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    PageModel out;
    out.layout = layout;
    out.title = title;

    auto formatted = [&](const ReportElement &e, const QVariant &v) {
        return displayText(e, v, e.kind == ReportElement::DataField ? e.boundField : nullptr);
    };
    // A condition that is not a boolean counts as false when it is null, empty or reads "0", and
    // as true otherwise. It is evaluated against the row ctx points at, so the caller must set
    // that row first.
    auto shows = [&](ReportBand *b) {
        if (!b || !b->visible)
            return false;
        if (b->printWhenCompiled) {
            const QVariant v = b->printWhenCompiled->evaluate(ctx);
            return v.typeId() == QMetaType::Bool
                       ? v.toBool()
                       : (!v.isNull() && v.toString() != "0" && !v.toString().isEmpty());
        }
        return true;
    };
    double y = 0;
    // Paints a band at y on the last page and moves y down by its height. It makes no check of
    // space or visibility; that is left to place() and newPage(). A hidden element is skipped, but
    // the band keeps its full height.
    auto emit = [&](ReportBand *b) {
        Page &page = out.pages.last();
        const int pageNo = int(out.pages.size());
        for (auto &e : b->elements) {
            if (!e->visible)
                continue;
            PageItem it = baseItem(*e);
            it.rect.translate(margins.left(), y);
            switch (e->kind) {
            case ReportElement::Label:
                it.text = e->text;
                break;
            case ReportElement::DataField:
            case ReportElement::Expr:
                it.text = formatted(*e, e->compiled->evaluate(ctx));
                break;
            case ReportElement::PageNumber:
                it.text = e->text + QString::number(pageNo);
                break;
            case ReportElement::PrintTime:
                it.text = e->text + printTime.toString(e->format.isEmpty()
                                                           ? QStringLiteral("dd.MM.yyyy HH:mm")
                                                           : e->format);
                break;
            case ReportElement::RichText: {
                QString html;
                // Only the inserted values are escaped, so a "<" in the data prints as a character
                // while the form's own markup still works.
                for (size_t i = 0; i < e->richParts.size(); ++i)
                    html += e->richTexts.at(qsizetype(i)) +
                            formatted(*e, e->richParts[i]->evaluate(ctx)).toHtmlEscaped();
                html += e->richTexts.last();
                it.text = html;
                break;
            }
            case ReportElement::Image:
            case ReportElement::Line:
            case ReportElement::Rect:
            case ReportElement::Ellipse:
                break;
            }
            page.items << it;
        }
        y += b->height;
    };
    const double top = margins.top();
    // Space for the footer is held back on each page, whatever its printWhen says, so the body
    // ends at the same height throughout. With A4, a 12 mm bottom margin and a 10 mm footer,
    // bottom is 285 and the body ends at 275.
    const double footerH = pageFooter && pageFooter->visible ? pageFooter->height : 0;
    const double bottom = pageSize.height() - margins.bottom();
    double bodyTop = 0; // where the bands of the body start on the current page
    // Places the footer at the foot of the page wherever the body ended. It overwrites y, so only
    // a new page or the end of the report may follow.
    auto finishPage = [&](bool last) {
        if (pageFooter && (!last || lastPageFooter) && shows(pageFooter)) {
            y = bottom - pageFooter->height;
            emit(pageFooter);
        }
    };
    // The old page must get its footer first, since emit() paints on the last page in the list.
    // Headings go through emit() rather than place(), so they can never start another page
    // themselves. The title follows the page header, on page 1 only.
    auto newPage = [&] {
        if (!out.pages.isEmpty())
            finishPage(false);
        out.pages << Page();
        y = top;
        if (pageHeader && (out.pages.size() > 1 || firstPageHeader) && shows(pageHeader))
            emit(pageHeader);
        if (out.pages.size() == 1 && shows(titleBand))
            emit(titleBand);
        if (shows(colHeader))
            emit(colHeader);
        bodyTop = y;
    };
    // Places a body band, starting a new page when it does not fit together with keepWith, the
    // height that must follow it. With the body ending at 275, a 5 mm band at y 268 ends at 273
    // and stays; with keepWith 5 it would need 278 and moves.
    auto place = [&](ReportBand *b, double keepWith = 0) {
        if (!shows(b))
            return;
        // A band that asks for a new page gets none when the body is still empty, which avoids a
        // page with headings only. The 0.001 mm absorbs rounding in the summed heights.
        if (b->newPage && y > bodyTop + 0.001)
            newPage();
        if (y + b->height + keepWith > bottom - footerH + 0.001 && y > top + 0.001)
            newPage();
        // Pushes the band down to the end of the body but never up. A 20 mm band with the body
        // ending at 275 starts at 255 and fills the page, so the next band opens a new one.
        if (b->atBottom)
            y = qMax(y, bottom - footerH - b->height);
        emit(b);
    };

    // A summary band over a dataset of its own: once per row, its fields read live.
    auto placeSummary = [&](ReportBand *b) {
        if (b->dataset.isEmpty()) {
            place(b);
            return;
        }
        Dataset *rows = dataset(b->dataset);
        if (!rows)
            throw Error(
                QStringLiteral("Datasettet «%1» finnes ikke i rapporten.").arg(b->dataset));
        // A summary naming the detail dataset itself is printed once, like one without a dataset,
        // and the detail dataset is not walked again.
        if (rows == detail) {
            place(b);
            return;
        }
        // The dataset's position is noted and put back, since it may belong to the caller and
        // other bands read its current row. 0 stands for no position, as with an empty dataset.
        const Bookmark at = rows->isEmpty() ? 0 : rows->bookmark();
        for (rows->first(); !rows->eof(); rows->next())
            place(b);
        if (at && rows->bookmarkValid(at))
            rows->gotoBookmark(at);
    };

    QVector<QVariant> cur, prev;
    // Copies all the values of the current detail row, indexed by column just as the resolver
    // stored them in detailColumn.
    auto snapshot = [&](QVector<QVariant> &row) {
        row.resize(detail->fieldCount());
        for (int i = 0; i < detail->fieldCount(); ++i)
            row[i] = detail->field(i).value();
    };

    // Without a detail dataset the detail band is printed once and the groups not at all, since
    // there are no rows to compare.
    if (!detail) {
        newPage();
        place(detailBand);
        for (ReportBand *b : summaries)
            placeSummary(b);
        finishPage(true);
        return out;
    }
    const Bookmark keep = detail->isEmpty() ? 0 : detail->bookmark();
    detail->first();
    // With printIfEmpty off, an empty dataset gives a model with no pages, so callers must be
    // ready for a page count of 0.
    if (detail->eof() && !printIfEmpty)
        return out;
    newPage();
    std::vector<QVariant> keys(static_cast<size_t>(nGroups)),
        prevKeys(static_cast<size_t>(nGroups));
    bool first = true;
    const double detailH = detailBand ? detailBand->height : 0;
    while (!detail->eof()) {
        snapshot(cur);
        ctx.row = &cur;
        for (int i = 0; i < nGroups; ++i)
            keys[size_t(i)] = groups[size_t(i)]->compiled->evaluate(ctx);
        // level is the outermost group whose key changed; it and all groups inside it close and
        // open again. From keys (A, 1) to (B, 1) it is 0, so both restart though the inner key is
        // equal. With no change it is the number of groups and the loops below do nothing. The
        // first row opens every group and closes none.
        int level = 0;
        if (!first) {
            level = nGroups;
            for (int i = 0; i < nGroups; ++i)
                if (keys[size_t(i)] != prevKeys[size_t(i)]) {
                    level = i;
                    break;
                }
            // Footers belong to the group that just ended, so they read the previous row, and they
            // close from the innermost outwards.
            ctx.row = &prev;
            for (int i = nGroups - 1; i >= level; --i)
                place(gFooter[size_t(i)]);
            ctx.row = &cur;
        }
        double headers = 0;
        for (int i = level; i < nGroups; ++i) {
            // The totals may be cleared only now, after the old group's footer has printed them
            // and before the new row is added.
            for (auto *x : groupAggs[size_t(i)])
                x->resetAggregates();
            if (gHeader[size_t(i)] && shows(gHeader[size_t(i)]))
                headers += gHeader[size_t(i)]->height;
        }
        // A group header stays with its first detail row.
        for (int i = level; i < nGroups; ++i) {
            // Each header also asks for room for the headers still to come and one detail row.
            // With headers of 8 and 6 mm and a 5 mm detail, the first needs 8 + 11 = 19 mm and the
            // second 6 + 5 = 11 mm.
            place(gHeader[size_t(i)],
                  detailH + headers - (gHeader[size_t(i)] ? gHeader[size_t(i)]->height : 0));
            if (gHeader[size_t(i)])
                headers -= gHeader[size_t(i)]->height;
        }
        place(detailBand);
        // A row is counted only after it is placed. If it starts a new page, the footer of the old
        // page is painted first and so totals just the rows before it: with 10, 20 and 30 and a
        // break before 30, that footer shows 30.
        for (auto &v : groupAggs)
            for (auto *x : v)
                x->accumulate(ctx);
        for (auto *x : reportAggs)
            x->accumulate(ctx);
        // Keeps the row just printed as the previous one without copying it; the old buffer is
        // filled afresh on the next pass.
        std::swap(prev, cur);
        prevKeys = keys;
        first = false;
        detail->next();
    }
    // The last row has no successor to reveal a change of key, so the groups still open are closed
    // here. ctx stays on that last row, which the summaries and the final page footer then read.
    if (!first) {
        ctx.row = &prev;
        for (int i = nGroups - 1; i >= 0; --i)
            place(gFooter[size_t(i)]);
    }
    for (ReportBand *b : summaries)
        placeSummary(b);
    finishPage(true);
    // Gives the caller's dataset back at the row where it stood, if that bookmark is still valid.
    if (keep && detail->bookmarkValid(keep))
        detail->gotoBookmark(keep);
    return out;
}

} // namespace platform::report
