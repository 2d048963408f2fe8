/*
 * Applies edits to one report in memory and keeps snapshots of the whole form as XML for undo,
 * redo and the modified check. Changes to elements, bands and groups run between beginStep() and
 * endStep(), mostly through edit(), and endStep() files the old snapshot if the XML differs.
 * undo() and redo() go through restore(), which replaces the Report object: pointers from
 * element() and band() die there, while the selection survives as indices that are checked again.
 * Selecting is no step of its own but ends the joining of steps. save() first passes the form's
 * expressions through checkExpression().
 */
#include "design.h"

#include "writer.h"

#include "platform/errors.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// Copies field by field, for both copySelection() and paste(). A field added to ReportElement must
// be added here too, or it is lost on the way through the clipboard.
std::unique_ptr<ReportElement> cloneElement(const ReportElement &e)
{
    auto c = std::make_unique<ReportElement>();
    c->kind = e.kind;
    c->name = e.name;
    c->rect = e.rect;
    c->text = e.text;
    c->expression = e.expression;
    c->format = e.format;
    c->font = e.font;
    c->alignment = e.alignment;
    c->wordWrap = e.wordWrap;
    c->visible = e.visible;
    c->color = e.color;
    c->fill = e.fill;
    c->penWidth = e.penWidth;
    c->penStyle = e.penStyle;
    c->image = e.image;
    c->source = e.source;
    return c;
}

QString namePrefix(ReportElement::Kind k)
{
    // Indexed by the numeric value of the kind, so the order must follow the enum and a new kind
    // needs its entry here.
    static const char *p[] = {"qrlbl",      "qrdbt",        "qrexpr", "qrimg",       "qrshpLinje",
                              "qrshpRamme", "qrshpEllipse", "qrrich", "qrsysSidenr", "qrsysDato"};
    return QString::fromLatin1(p[int(k)]);
}

} // namespace

ReportDesign::ReportDesign(std::unique_ptr<Report> report, const QString &fileName, QObject *parent)
    : QObject(parent), m_report(std::move(report)), m_fileName(fileName)
{
    // The baseline is the report written out again, not the bytes of the file, so a file laid out
    // differently does not count as modified.
    m_saved = toXml(*m_report);
}

ReportDesign::~ReportDesign() = default;

bool ReportDesign::isModified() const
{
    // Compares content rather than counting steps: undoing back to the saved state makes the form
    // unmodified again. Each call writes out the whole form.
    return toXml(*m_report) != m_saved;
}

void ReportDesign::setFieldLists(const QMap<QString, QStringList> &fields)
{
    m_fields = fields;
}

void ReportDesign::setOwnFields(const QString &dataset, const QStringList &fields)
{
    // Replaces the list of this one dataset. An empty list has the same effect in
    // checkExpression() as no list at all: any field passes.
    m_ownFields.insert(dataset, fields);
}

QMap<QString, QStringList> ReportDesign::fieldLists() const
{
    QMap<QString, QStringList> out = m_fields;
    // An own dataset without a known list still appears, with an empty list of fields.
    for (const QString &ds : m_report->ownDatasets())
        out.insert(ds, m_ownFields.value(ds));
    return out;
}

// Compiles the text with a resolver that only checks names against the known lists. A refusal
// arrives as an Error, whose message becomes the result.
QString ReportDesign::checkExpression(const QString &text, bool mustBeField) const
{
    const Report &r = *m_report;
    const FieldResolver resolve = [&](const QString &dsName, const QString &field) {
        // A field without a dataset name belongs to the detail dataset: with detail dataset
        // "Ordre", the field "Navn" is checked as Ordre.Navn.
        const QString useDs = dsName.isEmpty() ? r.detailDataset : dsName;
        if (useDs.isEmpty())
            refuseField(FieldFault::NoDataset, useDs, field);
        auto hasName = [&](const QStringList &names, const QString &n) {
            return std::any_of(names.cbegin(), names.cend(), [&](const QString &x) {
                return x.compare(n, Qt::CaseInsensitive) == 0;
            });
        };
        bool known = false;
        // Walks the map instead of looking the key up, because QMap compares keys by case and
        // dataset names here do not.
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            if (it.key().compare(useDs, Qt::CaseInsensitive) == 0) {
                if (!hasName(it.value(), field))
                    refuseField(FieldFault::UnknownField, useDs, field);
                known = true;
            }
        // The form's own datasets are asked only when the caller's lists do not have the name.
        if (!known) {
            if (!hasName(r.ownDatasets(), useDs))
                refuseField(FieldFault::UnknownDataset, useDs, field);
            // Own SQL not tried yet: its columns are not known, so any field passes.
            for (auto it = m_ownFields.cbegin(); it != m_ownFields.cend(); ++it)
                if (it.key().compare(useDs, Qt::CaseInsensitive) == 0 && !it.value().isEmpty() &&
                    !hasName(it.value(), field))
                    refuseField(FieldFault::UnknownField, useDs, field);
        }
        // An empty reference is enough, since the expression is compiled here but not evaluated.
        return FieldRef();
    };
    try {
        Expression x(text, resolve);
        if (mustBeField && !x.isFieldReference())
            refuseField(FieldFault::NotAField, QString(), text);
    } catch (const Error &e) {
        return e.message();
    }
    return QString();
}

// Goes through the bands in order, each one's print condition before its elements, and then the
// groups. It stops at the first message, so the user gets one fault at a time.
QString ReportDesign::firstError() const
{
    auto named = [](const QString &who, const QString &msg) {
        return who.isEmpty() ? msg : who + QStringLiteral(": ") + msg;
    };
    for (const auto &b : m_report->bands) {
        if (!b->printWhen.isEmpty())
            if (const QString m = checkExpression(b->printWhen); !m.isEmpty())
                return named(b->name, m);
        for (const auto &e : b->elements) {
            // A data field must be a plain field reference, an expression may be anything that
            // compiles, and a rich text can hold several expressions, of which the first refused
            // one counts. Other kinds have nothing to check.
            QString m;
            if (e->kind == ReportElement::DataField || e->kind == ReportElement::Expr)
                m = checkExpression(e->expression, e->kind == ReportElement::DataField);
            else if (e->kind == ReportElement::RichText)
                for (const QString &part : richTextExpressions(e->text))
                    if (m.isEmpty())
                        m = checkExpression(part);
            if (!m.isEmpty())
                return named(e->name, m);
        }
    }
    for (const auto &g : m_report->groups)
        if (const QString m = checkExpression(g->expression); !m.isEmpty())
            return named(g->name, m);
    return QString();
}

void ReportDesign::save()
{
    // Checked before anything is written, so a refused form leaves the file as it was.
    const QString fault = firstError();
    if (!fault.isEmpty())
        throw Error(QStringLiteral("Formularet er ikke lagret. Et uttrykk kan ikke brukes:\n%1")
                        .arg(fault));
    saveFile(*m_report, m_fileName);
    // The baseline moves only after saveFile() has returned. If that throws, the form still counts
    // as modified.
    m_saved = toXml(*m_report);
    Q_EMIT changed();
}

// Keeps the order given, as the first element sets the current band and is the one
// alignSelection() lines up with. Missing elements and duplicates are dropped: deleteSelection()
// erases by index, and a duplicate would take a neighbour with it.
void ReportDesign::select(const QList<ElementRef> &refs)
{
    // A new selection ends joining, so the next arrow key press starts an undo step of its own.
    m_lastJoin.clear();
    m_selection.clear();
    for (const ElementRef &r : refs)
        if (element(r) && !m_selection.contains(r))
            m_selection << r;
    m_band = m_selection.isEmpty() ? -1 : m_selection.first().band;
    Q_EMIT selectionChanged();
}

int ReportDesign::currentBand() const
{
    return m_band;
}

void ReportDesign::selectBand(int band)
{
    m_lastJoin.clear();
    m_selection.clear();
    // An index without a band becomes -1, meaning nothing is selected. The parameter hides the
    // method, hence this->.
    m_band = this->band(band) ? band : -1;
    Q_EMIT selectionChanged();
}

// Gives null for a place that does not exist. The pointer holds only until the element is removed
// or undo or redo replaces the report.
ReportElement *ReportDesign::element(const ElementRef &r) const
{
    ReportBand *b = band(r.band);
    if (!b || r.element < 0 || r.element >= int(b->elements.size()))
        return nullptr;
    return b->elements[size_t(r.element)].get();
}

ReportBand *ReportDesign::band(int index) const
{
    if (index < 0 || index >= int(m_report->bands.size()))
        return nullptr;
    return m_report->bands[size_t(index)].get();
}

void ReportDesign::beginStep()
{
    // Steps may nest. Only the outermost one takes the snapshot, so inner edits become part of it.
    if (m_stepDepth++ == 0)
        m_stepStart = toXml(*m_report);
}

void ReportDesign::endStep()
{
    // A call without an open step is ignored, and an inner end only lowers the depth.
    if (m_stepDepth == 0 || --m_stepDepth > 0)
        return;
    // A step that changed nothing leaves the history alone, so the redo list survives it. A real
    // change clears redo, whose snapshots no longer follow from the form.
    if (toXml(*m_report) != m_stepStart) {
        m_undo << m_stepStart;
        m_redo.clear();
        m_lastJoin.clear();
    }
    m_stepStart.clear();
    // Sent even when the XML is the same.
    Q_EMIT changed();
}

void ReportDesign::edit(const std::function<void()> &change)
{
    beginStep();
    try {
        change();
    } catch (...) {
        // Closes the step on failure too, or the depth would stay raised and later edits would
        // never be filed. What was changed before the exception stays and can be undone.
        endStep();
        throw;
    }
    endStep();
}

void ReportDesign::editJoined(const QString &kind, const std::function<void()> &change)
{
    // A plain edit is made when there is nothing to join, or when an outer step is open and will
    // hold the change anyway.
    if (kind.isEmpty() || kind != m_lastJoin || m_undo.isEmpty() || m_stepDepth > 0) {
        edit(change);
        m_lastJoin = kind;
        return;
    }
    // The step before this change stays the one undo goes back to.
    const QByteArray before = m_undo.takeLast();
    // Example: the first key press takes the form from A to B and files A. The second takes A off
    // the list, edits B to C, which files B, and puts A in its place. One undo then goes from C to
    // A.
    const qsizetype n = m_undo.size();
    edit(change);
    if (m_undo.size() > n)
        m_undo.last() = before;
    else
        m_undo << before; // nothing changed: the step stays as it was
    // Set after edit(), because endStep() clears it when it files a step.
    m_lastJoin = kind;
}

void ReportDesign::restore(const QByteArray &xml)
{
    // The whole report is built anew, so no pointer into the old one may be used after this.
    m_report = Report::fromXml(xml, m_fileName);
    QList<ElementRef> keep;
    // References are places, not identities: those that still have an element are kept and the
    // rest fall out.
    for (const ElementRef &r : std::as_const(m_selection))
        if (element(r))
            keep << r;
    m_selection = keep;
    if (!band(m_band))
        m_band = -1;
    Q_EMIT changed();
    Q_EMIT selectionChanged();
}

void ReportDesign::undo()
{
    // Without this, an arrow key press after an undo could join a step filed before it.
    m_lastJoin.clear();
    if (m_undo.isEmpty())
        return;
    // The current form must be stored before restore() replaces it.
    m_redo << toXml(*m_report);
    restore(m_undo.takeLast());
}

void ReportDesign::redo()
{
    m_lastJoin.clear();
    if (m_redo.isEmpty())
        return;
    m_undo << toXml(*m_report);
    restore(m_redo.takeLast());
}

double ReportDesign::snap(double mm)
{
    // Example: 3.3 doubles to 6.6, rounds to 7 and gives 3.5. Halfway values round away from zero,
    // so 3.25 gives 3.5 and -3.25 gives -3.5.
    return std::round(mm * 2) / 2;
}

void ReportDesign::moveSelection(double dx, double dy)
{
    // The distance is added as given, without snapping: an element off the grid stays off it by
    // the same amount.
    editJoined(QStringLiteral("move"), [&] {
        for (const ElementRef &r : std::as_const(m_selection))
            if (ReportElement *e = element(r))
                e->rect.translate(dx, dy);
    });
}

void ReportDesign::resizeSelection(double dw, double dh)
{
    editJoined(QStringLiteral("resize"), [&] {
        for (const ElementRef &r : std::as_const(m_selection))
            if (ReportElement *e = element(r)) {
                // A line's rectangle holds its two end points, so its width and height may become
                // zero or negative. Other elements stop at 0.5 mm: a width of 1 changed by -2
                // gives 0.5.
                if (e->kind == ReportElement::Line) {
                    e->rect.setRight(e->rect.right() + dw);
                    e->rect.setBottom(e->rect.bottom() + dh);
                } else {
                    e->rect.setWidth(qMax(0.5, e->rect.width() + dw));
                    e->rect.setHeight(qMax(0.5, e->rect.height() + dh));
                }
            }
    });
}

QString ReportDesign::uniqueName(const QString &prefix) const
{
    // Elements and bands share one set of names. If "qrlbl" is taken, "qrlbl1" is tried next, then
    // "qrlbl2".
    auto taken = [&](const QString &n) { return m_report->element(n) || m_report->band(n); };
    if (!taken(prefix))
        return prefix;
    for (int i = 1;; ++i)
        if (!taken(prefix + QString::number(i)))
            return prefix + QString::number(i);
}

ElementRef ReportDesign::addElement(int bandIndex, ReportElement::Kind kind, QPointF pos,
                                    const QString &expression)
{
    ReportBand *b = band(bandIndex);
    if (!b)
        throw Error(QStringLiteral("Velg et bånd å legge elementet i."));
    auto e = std::make_unique<ReportElement>();
    e->kind = kind;
    e->font = m_report->font;
    e->expression = expression;
    QString prefix = namePrefix(kind);
    // Takes what follows the first dot: "Ordre.Navn" gives "qrdbtNavn". Without a dot indexOf()
    // returns -1 and the whole text is used.
    if (kind == ReportElement::DataField && !expression.isEmpty())
        prefix += expression.mid(expression.indexOf('.') + 1).trimmed();
    e->name = uniqueName(prefix);
    const QPointF p(snap(pos.x()), snap(pos.y()));
    switch (kind) {
    case ReportElement::Line:
        // From the point 40 mm to the right with no height, that is, a horizontal line.
        e->rect = QRectF(p, p + QPointF(40, 0));
        break;
    case ReportElement::Label:
        e->text = QStringLiteral("Tekst");
        e->rect = QRectF(p, QSizeF(30, 5));
        break;
    case ReportElement::Image:
    case ReportElement::Rect:
    case ReportElement::Ellipse:
        e->rect = QRectF(p, QSizeF(20, 15));
        break;
    case ReportElement::PageNumber:
        e->text = QStringLiteral("Side ");
        e->rect = QRectF(p, QSizeF(25, 5));
        break;
    default:
        e->rect = QRectF(p, QSizeF(30, 5));
        break;
    }
    // The size before the append is the index the new element gets.
    ElementRef ref{bandIndex, int(b->elements.size())};
    edit([&] { b->elements.push_back(std::move(e)); });
    select({ref});
    return ref;
}

void ReportDesign::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    // A copy is sorted, since the order of the selection itself has a meaning.
    QList<ElementRef> refs = m_selection;
    // From the back, so the indices of those still to go hold.
    std::sort(refs.begin(), refs.end(), [](const ElementRef &a, const ElementRef &b) {
        return a.band != b.band ? a.band > b.band : a.element > b.element;
    });
    edit([&] {
        for (const ElementRef &r : refs)
            if (ReportBand *b = band(r.band))
                b->elements.erase(b->elements.begin() + r.element);
    });
    // The sort puts the highest band index first. Only elements were removed, so that index still
    // names the same band.
    const int keepBand = refs.first().band;
    select({});
    selectBand(keepBand);
}

// Packs the elements into a report with a single band, which is the form paste() reads. Elements
// from several bands end up together, each with the position it had in its own band.
QByteArray ReportDesign::copySelection() const
{
    Report clip;
    clip.font = m_report->font;
    auto b = std::make_unique<ReportBand>();
    for (const ElementRef &r : m_selection)
        if (const ReportElement *e = element(r))
            b->elements.push_back(cloneElement(*e));
    clip.bands.push_back(std::move(b));
    return toXml(clip);
}

void ReportDesign::paste(const QByteArray &xml, int bandIndex)
{
    ReportBand *b = band(bandIndex);
    if (!b)
        throw Error(QStringLiteral("Velg et bånd å lime inn i."));
    // Read before the step begins, so a text that cannot be parsed leaves neither a change nor a
    // step.
    std::unique_ptr<Report> clip = Report::fromXml(xml, m_fileName);
    if (clip->bands.empty())
        return;
    QList<ElementRef> pasted;
    edit([&] {
        for (auto &e : clip->bands.front()->elements) {
            auto c = cloneElement(*e);
            // Over its original it would hide it: a copy lands a little aside.
            for (const auto &other : b->elements)
                if (other->rect == c->rect) {
                    c->rect.translate(2, 2);
                    break;
                }
            // The name is chosen before the copy is added, so it does not collide with itself, but
            // copies pasted earlier in the loop count. With "qrlbl1" taken the copy becomes
            // "qrlbl11". A nameless element stays nameless.
            c->name = c->name.isEmpty() ? QString() : uniqueName(c->name);
            pasted << ElementRef{bandIndex, int(b->elements.size())};
            b->elements.push_back(std::move(c));
        }
    });
    select(pasted);
}

void ReportDesign::alignSelection(Alignment a)
{
    if (m_selection.size() < 2)
        return;
    // Held by value, so the reference stays fixed while the loop changes rectangles. The size
    // check above and the filtering in select() and restore() are what make the pointer usable
    // unchecked.
    const QRectF ref = element(m_selection.first())->rect;
    edit([&] {
        for (const ElementRef &r : std::as_const(m_selection)) {
            ReportElement *e = element(r);
            if (!e)
                continue;
            QRectF &g = e->rect;
            // The first four cases move an element and keep its size; the last two change the size
            // and keep its upper left corner.
            switch (a) {
            case AlignLeft:
                g.moveLeft(ref.left());
                break;
            case AlignRight:
                g.moveRight(ref.right());
                break;
            case AlignTop:
                g.moveTop(ref.top());
                break;
            case AlignBottom:
                g.moveBottom(ref.bottom());
                break;
            case SameWidth:
                g.setWidth(ref.width());
                break;
            case SameHeight:
                g.setHeight(ref.height());
                break;
            }
        }
    });
}

QString ReportDesign::bandTypeCaption(BandType t)
{
    // Indexed by the band type: the order must follow the enum, as must the prefixes in addBand().
    static const char *c[] = {"Tittel", "Sidehode",  "Kolonnehode",  "Gruppehode",
                              "Detalj", "Gruppefot", "Oppsummering", "Sidefot"};
    return QString::fromUtf8(c[int(t)]);
}

int ReportDesign::addBand(BandType type, int group)
{
    auto &bands = m_report->bands;
    size_t at = 0;
    // Ends one past the last band whose type is not later. With title, page header, detail and
    // page footer (0, 1, 4, 7), a group header (3) gets index 2, just before the detail. A second
    // band of a type lands after the first.
    for (size_t i = 0; i < bands.size(); ++i)
        if (int(bands[i]->type) <= int(type))
            at = i + 1;
    static const char *prefixes[] = {"qrbTitle",       "qrbPageHeader", "qrbColHeader",
                                     "qrbGroupHeader", "qrbDetail",     "qrbGroupFooter",
                                     "qrbSummary",     "qrbPageFooter"};
    auto b = std::make_unique<ReportBand>();
    b->type = type;
    b->group = group;
    b->height = 10;
    b->name = uniqueName(QString::fromLatin1(prefixes[int(type)]));
    edit([&] { bands.insert(bands.begin() + qsizetype(at), std::move(b)); });
    selectBand(int(at));
    return int(at);
}

void ReportDesign::removeBand(int index)
{
    if (!band(index))
        return;
    edit([&] { m_report->bands.erase(m_report->bands.begin() + index); });
    // The selection refers to bands by index, and the indices after the removed band have shifted.
    select({});
}

int ReportDesign::addGroup(const QString &expression)
{
    // Checked before the step opens, so a refused expression changes nothing.
    if (const QString m = checkExpression(expression); !m.isEmpty())
        throw Error(m);
    int level = 0;
    // addBand() opens steps of its own, which nest in this one: a single undo removes the group
    // and both bands.
    beginStep();
    try {
        auto g = std::make_unique<ReportGroup>();
        g->expression = expression;
        // The level is the group's index in the list, so a new group gets the highest one.
        level = int(m_report->groups.size());
        g->name = uniqueName(QStringLiteral("qrgGruppe"));
        m_report->groups.push_back(std::move(g));
        addBand(BandType::GroupHeader, level);
        addBand(BandType::GroupFooter, level);
    } catch (...) {
        endStep();
        throw;
    }
    endStep();
    return level;
}

void ReportDesign::removeGroup(int level)
{
    if (level < 0 || level >= int(m_report->groups.size()))
        return;
    edit([&] {
        auto &bands = m_report->bands;
        bands.erase(std::remove_if(bands.begin(), bands.end(),
                                   [level](const auto &b) { return b->group == level; }),
                    bands.end());
        // A band's group number is an index into the list of groups and must shift with it: when
        // level 1 of 0, 1 and 2 goes, bands of group 2 become group 1. Bands with -1 belong to no
        // group and stay.
        for (auto &b : bands)
            if (b->group > level)
                --b->group;
        m_report->groups.erase(m_report->groups.begin() + level);
    });
    select({});
}

} // namespace platform::report
