/*
 * Inspects a live Qt widget tree and returns readable messages about text that does not fit,
 * overlapping siblings, unformatted numbers and raw column names. Faults() is the entry point: it
 * compares the window with its screen, then a recursive walk checks a widget's own text before it
 * descends to the children. The checks append to one list on the Checker, which is stripped of
 * duplicates at the end. Measurements come from current geometry, fonts and styles, and invisible
 * children are skipped, so the window has to be shown and laid out before the call.
 */
#include "windowcheck.h"

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

namespace windowcheck {

namespace {

// Climbs from the widget to its window, prepending object names. Unnamed ancestors are left out,
// while the widget itself falls back to its class name: an unnamed QLabel inside "form" in window
// "main" gives "main/form/QLabel". Two unnamed siblings of one class therefore share a path.
QString pathOf(const QWidget *w)
{
    QStringList parts;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        const QString name = p->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            parts.prepend(name);
        else if (p == w)
            parts.prepend(QString::fromLatin1(p->metaObject()->className()));
        // A dialog can have a parent widget too; stopping here keeps the path inside its own
        // window.
        if (p->isWindow())
            break;
    }
    return parts.join(QLatin1Char('/'));
}

// The text as drawn: without the mnemonic marks, one entry per line.
QStringList shownLines(const QString &text)
{
    QString t = text;
    // Escaped ampersands are parked as a control character while the single marks are removed,
    // then restored. "Save && &Quit" becomes "Save & Quit"; without the detour both kinds would
    // vanish.
    t.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return t.split(QLatin1Char('\n'));
}

int widest(const QFontMetrics &fm, const QString &text)
{
    // Lines are measured separately because a line break does not add width; empty text gives 0.
    int w = 0;
    for (const QString &line : shownLines(text))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

int pm(const QWidget *w, QStyle::PixelMetric metric)
{
    return w->style()->pixelMetric(metric, nullptr, w);
}

bool shown(const QWidget *w)
{
    // Child dialogs count as windows and are left out, since their geometry is in screen
    // coordinates and cannot be compared with that of siblings.
    return w->isVisible() && !w->isWindow() && w->width() > 0 && w->height() > 0;
}

// Widgets whose children are their own parts, laid over each other by design.
bool compound(const QWidget *w)
{
    // For these types walk() skips the sibling overlap test and descends only into what
    // contentsOf() returns. Tables and trees are covered through QAbstractScrollArea.
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QTabBar *>(w) || qobject_cast<const QHeaderView *>(w) ||
           qobject_cast<const QAbstractScrollArea *>(w) ||
           qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const QToolBox *>(w) ||
           qobject_cast<const QTabWidget *>(w) || qobject_cast<const QStackedWidget *>(w) ||
           qobject_cast<const QMenuBar *>(w) || qobject_cast<const QAbstractButton *>(w);
}

// The containers below a compound widget whose contents are the window's own.
QList<QWidget *> contentsOf(QWidget *w)
{
    QList<QWidget *> out;
    // QScrollArea has to be tested before the general QAbstractScrollArea branch, because it
    // derives from it. Item views, buttons, spin boxes and the like match no branch and yield an
    // empty list, which ends the descent there.
    if (auto *s = qobject_cast<QScrollArea *>(w)) {
        if (s->widget())
            out << s->widget();
    } else if (auto *t = qobject_cast<QTabWidget *>(w)) {
        if (t->currentWidget())
            out << t->currentWidget();
    } else if (auto *s = qobject_cast<QStackedWidget *>(w)) {
        if (s->currentWidget())
            out << s->currentWidget();
    } else if (auto *b = qobject_cast<QToolBox *>(w)) {
        if (b->currentWidget())
            out << b->currentWidget();
    } else if (qobject_cast<QAbstractScrollArea *>(w) && !qobject_cast<QAbstractItemView *>(w)) {
        // A plain scroll area (the docking panel, a text box): what lies on its viewport.
        for (QWidget *c :
             static_cast<QAbstractScrollArea *>(w)->viewport()->findChildren<QWidget *>(
                 QString(), Qt::FindDirectChildrenOnly))
            out << c;
    }
    return out;
}

// A picture or an empty panel laid under other widgets as their background.
bool backdrop(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return !l->pixmap().isNull() && l->text().isEmpty();
    // The exact class name is compared instead of casting, because a cast to QFrame would also
    // accept subclasses such as QLabel.
    const QByteArray cls = w->metaObject()->className();
    if (cls != "QWidget" && cls != "QFrame")
        return false;
    // A panel with a visible child widget has content of its own, so overlapping it counts as a
    // fault.
    for (const QObject *o : w->children())
        if (auto *c = qobject_cast<const QWidget *>(o); c && c->isVisible())
            return false;
    return true;
}

// Holds no state but the findings. A check that finds something appends a message and the walk
// goes on, so one run can report many faults.
class Checker
{
public:
    QStringList faults;

    void walk(QWidget *w)
    {
        // Text is checked before the compound branch returns; otherwise buttons, combo boxes and
        // tables would never be checked.
        checkText(w);
        if (compound(w)) {
            for (QWidget *c : contentsOf(w))
                if (c->isVisible())
                    walk(c);
            return;
        }
        QList<QWidget *> kids;
        for (QObject *o : w->children()) {
            auto *c = qobject_cast<QWidget *>(o);
            // Widgets dropped here are neither compared with their siblings nor walked. A size
            // grip sits over the corner of other content, and the "qt_" prefix marks Qt's internal
            // helpers.
            if (!c || !shown(c) || qobject_cast<QSizeGrip *>(c) ||
                c->objectName().startsWith(QLatin1String("qt_")))
                continue;
            kids << c;
        }
        // Pages of a stacked layout can occupy the same rectangle, and splitter handles may reach
        // over the neighbouring panes, so the pairs are not compared. The children are still
        // walked below.
        const bool stacked = qobject_cast<QStackedLayout *>(w->layout()) != nullptr;
        if (!stacked && !qobject_cast<QSplitter *>(w)) {
            // Each pair is visited once, and only the lower widget of the two may be excused as a
            // backdrop.
            for (int i = 0; i < kids.size(); ++i)
                for (int j = i + 1; j < kids.size(); ++j) {
                    // The one made first lies underneath.
                    if (backdrop(kids[i]))
                        continue;
                    // Both geometries are relative to the same parent, so they can be intersected
                    // directly. An overlap of up to 2 px in either direction is tolerated: 2x100
                    // passes, 3x3 is reported.
                    const QRect r = kids[i]->geometry() & kids[j]->geometry();
                    if (r.width() > 2 && r.height() > 2)
                        faults << QStringLiteral("%1 and %2 overlap")
                                      .arg(pathOf(kids[i]), pathOf(kids[j]));
                }
        }
        for (QWidget *c : kids)
            walk(c);
    }

    void checkTop(QWidget *w)
    {
        if (!w->screen())
            return;
        // The available area leaves out space reserved by the desktop, such as a taskbar, and the
        // frame geometry includes the title bar. Only sizes are compared, so a window placed
        // partly off screen is not reported.
        const QRect area = w->screen()->availableGeometry();
        const QSize s = w->frameGeometry().size();
        if (s.width() > area.width() || s.height() > area.height())
            faults << QStringLiteral("%1 (%2x%3) is larger than the screen (%4x%5)")
                          .arg(pathOf(w))
                          .arg(s.width())
                          .arg(s.height())
                          .arg(area.width())
                          .arg(area.height());
    }

private:
    void cut(const QWidget *w, const QString &text, int needed, int room)
    {
        // One pixel of rounding is allowed: with room for 100, a need of 101 passes and 102 is
        // reported.
        if (needed > room + 1)
            faults << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                          .arg(pathOf(w), text)
                          .arg(needed)
                          .arg(room);
    }

    // Text that a too small parent cuts off, where no scroll bar leads to the rest.
    void checkClipped(QWidget *w, const QString &text)
    {
        if (text.trimmed().isEmpty())
            return;
        // The visible region leaves out what ancestors clip away; its bounding rectangle reduces
        // it to a width and height comparable with the widget's own.
        const QRect seen = w->visibleRegion().boundingRect();
        if (seen.isEmpty())
            return; // scrolled out of sight as a whole
        // Two pixels may be missing: of a 100 px wide widget, 98 visible px pass and 97 count as
        // cut.
        const bool cutAcross = seen.width() + 2 < w->width();
        const bool cutDown = seen.height() + 2 < w->height();
        if (!cutAcross && !cutDown)
            return;
        // Looks outward for enclosing scroll areas, nested ones included, recognising each by its
        // viewport. Since the loop stops before the window, p has a parent in every pass.
        for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
            if (area && area->viewport() == p) {
                if (cutAcross && area->horizontalScrollBar()->isVisible())
                    return;
                // A vertical bar cannot bring back text that is cut in width, so it excuses only a
                // pure height cut.
                if (cutDown && !cutAcross && area->verticalScrollBar()->isVisible())
                    return;
            }
        }
        faults << QStringLiteral("%1: \"%2\" is cut off by its parent (%3 of %4x%5 px shown)")
                      .arg(pathOf(w), text)
                      .arg(QStringLiteral("%1x%2").arg(seen.width()).arg(seen.height()))
                      .arg(w->width())
                      .arg(w->height());
    }

    // A figure shown as the machine computed it ("49.685534591194966").
    void checkFigure(QWidget *w, const QString &text)
    {
        // The whole text must be one number with at least five digits after the point or comma:
        // "3.14159" matches, while "3.1416" and "12,345" do not.
        static const QRegularExpression raw(QStringLiteral("^-?[0-9]+[.,][0-9]{5,}$"));
        if (raw.match(text.trimmed()).hasMatch())
            faults << QStringLiteral("%1: \"%2\" is not formatted").arg(pathOf(w), text);
    }

    void checkText(QWidget *w)
    {
        // The three chains below are independent, so a label passes through the figure, clipping
        // and size checks in turn. Within a chain the first matching type wins.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            checkFigure(e, e->text());
        else if (auto *l = qobject_cast<QLabel *>(w))
            checkFigure(l, l->text());
        // A label showing a picture passes an empty string, which makes checkClipped() return at
        // once.
        if (auto *l = qobject_cast<QLabel *>(w))
            checkClipped(l, l->pixmap().isNull() ? l->text() : QString());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            checkClipped(b, b->text());
        if (auto *l = qobject_cast<QLabel *>(w))
            checkLabel(l);
        else if (auto *b = qobject_cast<QCheckBox *>(w))
            checkIndicatorButton(b);
        else if (auto *r = qobject_cast<QRadioButton *>(w))
            checkIndicatorButton(r);
        else if (auto *p = qobject_cast<QPushButton *>(w))
            checkPushButton(p);
        else if (auto *t = qobject_cast<QToolButton *>(w))
            checkToolButton(t);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            checkGroupBox(g);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            checkCombo(c);
        else if (auto *v = qobject_cast<QTableView *>(w))
            checkGrid(v, v->horizontalHeader(), true);
        else if (auto *v = qobject_cast<QTreeView *>(w))
            checkGrid(v, v->header(), false);
    }

    void checkLabel(QLabel *l)
    {
        const QString text = l->text();
        if (text.trimmed().isEmpty() || !l->pixmap().isNull())
            return;
        // Plain font metrics would measure the markup tags as if they were drawn.
        if (l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return;
        const QFontMetrics fm = l->fontMetrics();
        // Wrapped text adapts to the width, so only the height it needs at the current width is
        // compared.
        if (l->wordWrap()) {
            const int h = l->heightForWidth(l->width());
            if (h > l->height() + 1)
                faults << QStringLiteral("%1: \"%2\" needs %3 px in height, has %4")
                              .arg(pathOf(l), text)
                              .arg(h)
                              .arg(l->height());
            return;
        }
        // Works out the width left for text. The contents rectangle already excludes the frame;
        // the margin applies on both sides and the indent on one. With a negative indent and a
        // frame, QLabel itself indents by half the width of an "x".
        int room = l->contentsRect().width() - 2 * l->margin();
        if (l->indent() > 0)
            room -= l->indent();
        else if (l->frameWidth() > 0)
            room -= fm.horizontalAdvance(QLatin1Char('x')) / 2;
        // Without a buddy a label draws ampersands literally. Doubling them lets them survive
        // shownLines(), so "R&D" is measured whole, whereas "&Name" with a buddy is measured as
        // "Name".
        const QString shown =
            l->buddy() ? text : QString(text).replace(QLatin1String("&"), QLatin1String("&&"));
        cut(l, text, widest(fm, shown), room);
        const int lines = int(shownLines(text).size());
        const int h = lines * fm.height();
        // Three pixels of height are forgiven: two lines of 16 px need 32, so 29 px pass and 28
        // are reported.
        if (h > l->contentsRect().height() + 3)
            faults << QStringLiteral("%1: \"%2\" needs %3 px in height, has %4")
                          .arg(pathOf(l), text)
                          .arg(h)
                          .arg(l->contentsRect().height());
    }

    void checkIndicatorButton(QAbstractButton *b)
    {
        if (b->text().isEmpty())
            return;
        // The size hint already includes the indicator and its spacing, so no separate estimate is
        // built for check boxes and radio buttons.
        cut(b, b->text(), b->sizeHint().width(), b->width());
    }

    void checkPushButton(QPushButton *b)
    {
        if (b->text().isEmpty())
            return;
        // The label is drawn inside the button's frame; the margins around it may go.
        int needed =
            widest(b->fontMetrics(), b->text()) + 2 * pm(b, QStyle::PM_DefaultFrameWidth) + 4;
        // With 60 px of text and a 2 px frame the need is 60 + 4 + 4 = 68; a 16 px icon raises it
        // to 88.
        if (!b->icon().isNull())
            needed += b->iconSize().width() + 4;
        if (b->menu())
            needed += pm(b, QStyle::PM_MenuButtonIndicator);
        cut(b, b->text(), needed, b->width());
    }

    void checkToolButton(QToolButton *b)
    {
        if (b->text().isEmpty())
            return;
        Qt::ToolButtonStyle st = b->toolButtonStyle();
        // "Follow style" names no layout by itself; it is resolved to the actual one before the
        // comparisons below.
        if (st == Qt::ToolButtonFollowStyle)
            st = Qt::ToolButtonStyle(b->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, b));
        // An icon-only button without an icon is still measured, because it falls back to showing
        // its text.
        if (st == Qt::ToolButtonIconOnly && !b->icon().isNull())
            return;
        if (qobject_cast<QTabBar *>(b->parentWidget()))
            return; // the tab bar's own scroll buttons
        int needed = widest(b->fontMetrics(), b->text()) + 6;
        // Only an icon beside the text takes width from it; one above the text does not.
        if (st == Qt::ToolButtonTextBesideIcon && !b->icon().isNull())
            needed += b->iconSize().width() + 4;
        if (b->popupMode() == QToolButton::MenuButtonPopup)
            needed += pm(b, QStyle::PM_MenuButtonIndicator);
        cut(b, b->text(), needed, b->width());
    }

    void checkGroupBox(QGroupBox *g)
    {
        if (g->title().isEmpty() || g->isFlat())
            return;
        // A checkable box also draws its indicator in the title row, so the indicator and its
        // spacing are added to the fixed allowance.
        int needed = widest(g->fontMetrics(), g->title()) + 16;
        if (g->isCheckable())
            needed += pm(g, QStyle::PM_IndicatorWidth) + pm(g, QStyle::PM_CheckBoxLabelSpacing);
        cut(g, g->title(), needed, g->width());
    }

    void checkCombo(QComboBox *c)
    {
        const QString text = c->currentText();
        if (text.isEmpty())
            return;
        // The style computes the full width from the text size, adding the frame and arrow it
        // would draw. Only the current entry is measured, not the longer ones that may be in the
        // list.
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        opt.currentText = text;
        const QSize content(c->fontMetrics().horizontalAdvance(text), c->fontMetrics().height());
        const int needed =
            c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, content, c).width();
        cut(c, text, needed, c->width());
    }

    // Pass cells as true only for a QTableView, since the view is cast to that type without a
    // check. A missing model or a hidden header ends the whole check, cells included.
    void checkGrid(QAbstractItemView *view, QHeaderView *header, bool cells)
    {
        QAbstractItemModel *model = view->model();
        if (!model || !header || header->isHidden())
            return;
        const QFontMetrics hfm = header->fontMetrics();
        const int margin = 2 * pm(header, QStyle::PM_HeaderMargin);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
                continue;
            const QString text = model->headerData(i, Qt::Horizontal).toString();
            // This test and the width test below are independent, so one header can yield two
            // messages.
            if (IsRawColumnName(text))
                faults << QStringLiteral("%1: column %2 shows the raw name \"%3\"")
                              .arg(pathOf(view))
                              .arg(i)
                              .arg(text);
            if (!text.isEmpty() && widest(hfm, text) + margin > header->sectionSize(i) + 1)
                faults << QStringLiteral("%1: header \"%2\" needs %3 px, has %4")
                              .arg(pathOf(view), text)
                              .arg(widest(hfm, text) + margin)
                              .arg(header->sectionSize(i));
        }
        if (!cells)
            return;
        // Numbers and dates must be read whole; free text may run out of its column.
        static const QRegularExpression figure(
            QStringLiteral("^[-+\u2212]?[0-9][0-9 .,:/\u00a0\u202f-]*%?$"));
        static const QRegularExpression rawDecimals(QStringLiteral("[.,][0-9]{5,}$"));
        auto *table = static_cast<QTableView *>(view);
        const QFontMetrics fm = table->fontMetrics();
        // Item views keep the focus frame margin plus one pixel free on both sides of the text.
        const int pad = 2 * (pm(table, QStyle::PM_FocusFrameHMargin) + 1);
        // Caps the work on long tables; rows after the first 40 are not inspected.
        const int rows = std::min(model->rowCount(), 40);
        for (int c = 0; c < model->columnCount(); ++c) {
            if (table->isColumnHidden(c) || table->columnWidth(c) == 0)
                continue;
            // Rows are scanned within one column, so the break after a fault limits the output to
            // one cell message per column.
            for (int r = 0; r < rows; ++r) {
                const QModelIndex at = model->index(r, c);
                const QString text = at.data().toString();
                // An amount or quantity in the shop's format: a decimal comma, no run of
                // binary digits ("49.685534591194966").
                const QVariant value = at.data(Qt::EditRole);
                // The edit role tells whether the cell holds a double, whatever its display text
                // looks like. For such cells any point is reported, as in "12.5", and so is a long
                // fraction such as "12,345678"; "12,50" passes.
                if (value.typeId() == QMetaType::Double && !text.isEmpty() &&
                    (text.contains(QLatin1Char('.')) || rawDecimals.match(text).hasMatch())) {
                    faults << QStringLiteral("%1: value \"%2\" in column \"%3\" is not formatted")
                                  .arg(pathOf(view), text,
                                       model->headerData(c, Qt::Horizontal).toString());
                    break;
                }
                if (!figure.match(text).hasMatch())
                    continue;
                const int needed = fm.horizontalAdvance(text) + pad;
                if (needed > table->columnWidth(c) + 1) {
                    faults << QStringLiteral(
                                  "%1: value \"%2\" in column \"%3\" needs %4 px, has %5")
                                  .arg(pathOf(view), text,
                                       model->headerData(c, Qt::Horizontal).toString())
                                  .arg(needed)
                                  .arg(table->columnWidth(c));
                    break;
                }
            }
        }
    }
};

} // namespace

// Recognises database-style identifiers. An underscore is enough in any letter case, as in
// "Order_ID"; otherwise the text must be at least two lower-case ASCII letters or digits starting
// with a letter, as in "price2". "Price", "x" and anything with an inner space are accepted as
// headings.
bool IsRawColumnName(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("^[a-z][a-z0-9]+$"));
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char(' ')))
        return false;
    return t.contains(QLatin1Char('_')) || word.match(t).hasMatch();
}

// The window must not be null, as it is dereferenced at once. Removing duplicates keeps the first
// occurrence, so messages stay in the order of the walk, with the screen size fault first.
QStringList Faults(QWidget *window)
{
    Checker c;
    c.checkTop(window);
    c.walk(window);
    c.faults.removeDuplicates();
    return c.faults;
}

} // namespace windowcheck
