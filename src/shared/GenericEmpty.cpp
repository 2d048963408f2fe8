/*
 * Restores and records a window's geometry, state, panel sizes and control choices in a Registry,
 * under one key built from the form's objectName. load and save walk the same named children with
 * the same tests in the same order, so a value written by one is found by the other under the same
 * name; a change to either walk belongs in both. TfrmGenericEmpty drives them: a show request
 * loads before the dialog appears, and the destructor saves. Each run opens its own short-lived
 * Registry and swallows what it throws.
 */
#include "GenericEmpty.h"

#include "foundation/Hovedvindu.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QShowEvent>

namespace {

const QString StateValue = QStringLiteral("VinduStorrelse");
const QString LeftValue = QStringLiteral("Venstre");
const QString TopValue = QStringLiteral("Topp");
const QString HeightValue = QStringLiteral("Hoyde");
const QString WidthValue = QStringLiteral("Bredde");

// The object name becomes part of a registry value name, so a widget without one cannot be
// remembered. Qt names its own helper widgets with the prefix "qt_", for example
// "qt_scrollarea_viewport", and these are passed over.
bool named(const QWidget *w)
{
    const QString n = w->objectName();
    return !n.isEmpty() && !n.startsWith(QLatin1String("qt_"));
}

// A panel is a plain frame: labels, scroll areas and the like are frames too in Qt.
bool isPanel(const QWidget *w)
{
    // Compares the exact meta-object. A qobject_cast to QFrame would also accept a QLabel, which
    // derives from it.
    return w->metaObject() == &QFrame::staticMetaObject;
}

// Maximised is tested first because Qt keeps that flag on a maximised window that is then
// minimised: such a window gives 2, not 1.
int stateOf(const QWidget &w)
{
    if (w.isMaximized())
        return 2;
    if (w.isMinimized())
        return 1;
    return 0;
}

} // namespace

namespace WindowLayout {

QString registryKey(const QString &formName)
{
    return QStringLiteral("Windows\\") + formName;
}

void load(QWidget &form, platform::Registry &registry, const Options &options)
{
    const QString key = registryKey(form.objectName());
    if (form.objectName().isEmpty() || !registry.keyExists(key))
        return;

    const int state = registry.readInteger(key, StateValue).value_or(0);
    // save writes the current width and height in every state, so with state 2 the numbers
    // describe the maximised window. They are then left unread and the design stays as the normal
    // size.
    if (state != 2) {
        QRect g = form.geometry();
        QPoint pos = form.pos();
        if (const auto v = registry.readInteger(key, LeftValue))
            pos.setX(*v);
        if (options.top)
            if (const auto v = registry.readInteger(key, TopValue))
                pos.setY(*v);
        int h = g.height();
        int w = g.width();
        if (const auto v = registry.readInteger(key, HeightValue))
            h = *v;
        if (const auto v = registry.readInteger(key, WidthValue))
            w = *v;
        form.resize(w, h);
        form.move(pos);
    }
    // Clears just the two flags handled here, so other window states such as full screen survive.
    Qt::WindowStates ws = form.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (state == 2)
        ws |= Qt::WindowMaximized;
    else if (state == 1)
        ws |= Qt::WindowMinimized;
    form.setWindowState(ws);

    const auto children = form.findChildren<QWidget *>();
    for (QWidget *c : children) {
        if (!named(c))
            continue;
        const QString n = c->objectName();
        if (isPanel(c) || qobject_cast<QGroupBox *>(c)) {
            QSize s = c->size();
            bool any = false;
            if (const auto v = registry.readInteger(key, n + QStringLiteral("_Hoyde"))) {
                s.setHeight(*v);
                any = true;
            }
            if (const auto v = registry.readInteger(key, n + QStringLiteral("_Bredde"))) {
                s.setWidth(*v);
                any = true;
            }
            // A panel with neither value stored is not resized at all; with one stored, the other
            // side keeps its present length.
            if (any)
                c->resize(s);
        } else if (!options.controls) {
            continue;
        } else if (auto *cb = qobject_cast<QCheckBox *>(c)) {
            if (const auto v = registry.readBool(key, n))
                cb->setChecked(*v);
        } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
            if (const auto v = registry.readInteger(key, n))
                if (*v >= -1 && *v < combo->count())
                    combo->setCurrentIndex(*v);
        }
    }
}

void save(const QWidget &form, platform::Registry &registry, const Options &options)
{
    if (form.objectName().isEmpty())
        return;
    const QString key = registryKey(form.objectName());
    registry.writeInteger(key, StateValue, stateOf(form));
    registry.writeInteger(key, LeftValue, form.x());
    if (options.top)
        registry.writeInteger(key, TopValue, form.y());
    registry.writeInteger(key, HeightValue, form.height());
    registry.writeInteger(key, WidthValue, form.width());

    const auto children = form.findChildren<QWidget *>();
    for (const QWidget *c : children) {
        if (!named(c))
            continue;
        const QString n = c->objectName();
        if (isPanel(c) || qobject_cast<const QGroupBox *>(c)) {
            registry.writeInteger(key, n + QStringLiteral("_Hoyde"), c->height());
            registry.writeInteger(key, n + QStringLiteral("_Bredde"), c->width());
        } else if (!options.controls) {
            continue;
        } else if (auto *cb = qobject_cast<const QCheckBox *>(c)) {
            registry.writeBool(key, n, cb->isChecked());
        } else if (auto *combo = qobject_cast<const QComboBox *>(c)) {
            registry.writeInteger(key, n, combo->currentIndex());
        }
    }
    registry.sync();
}

} // namespace WindowLayout

TfrmGenericEmpty::TfrmGenericEmpty(QWidget *parent) : QDialog(parent) {}

TfrmGenericEmpty::~TfrmGenericEmpty()
{
    // The children still exist here: QObject frees them after this body.
    FormDestroy();
}

bool TfrmGenericEmpty::mainWindowExists()
{
    return Hovedvindu != nullptr;
}

void TfrmGenericEmpty::FormShow()
{
    try {
        platform::Registry registry;
        WindowLayout::load(*this, registry, layoutOptions);
    } catch (...) {
        // A registry failure never reaches the user: the design stays.
    }
}

void TfrmGenericEmpty::FormDestroy()
{
    // Lets a descendant call this early: the destructor's later call then does nothing.
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (!mainWindowExists())
        return;
    // This runs inside a destructor, where an escaping exception would end the program.
    try {
        platform::Registry registry;
        WindowLayout::save(*this, registry, layoutOptions);
    } catch (...) {
    }
}

void TfrmGenericEmpty::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Loading then would throw away what the user has changed since opening.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}
