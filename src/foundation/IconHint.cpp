/*
 * Shows the application's tool tips in one shared label. An event filter on the application object
 * sees the events of its widgets, answers a tool-tip request with the widget's own text, and hides
 * the label on leave, click, key press or window deactivation. InstallIconHint starts it once.
 */
#include "IconHint.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

TIconHintX::TIconHintX(QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("IconHint"));
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(2);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize TIconHintX::CalcHintRect(const QString &text)
{
    // Ten characters give 32 + 5 * 10 = 82 pixels in width and 64 in height.
    return QSize(IconSize + 5 * int(text.size()), 2 * IconSize);
}

void TIconHintX::ActivateHint(const QPoint &globalPos, const QString &text)
{
    setText(text);
    resize(CalcHintRect(text));
    move(globalPos + QPoint(0, 20));
    show();
    raise();
    QTimer::singleShot(5000, this, &QWidget::hide);
}

THintFilter::THintFilter(QObject *parent) : QObject(parent), m_hint(new TIconHintX()) {}

bool THintFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *w = qobject_cast<QWidget *>(watched);
        // Without a tip of its own the widget handles the event itself, as false passes it on.
        if (!w || w->toolTip().isEmpty())
            return false;
        m_hint->ActivateHint(static_cast<QHelpEvent *>(event)->globalPos(), w->toolTip());
        return true;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::WindowDeactivate:
        if (m_hint->isVisible() && watched != m_hint)
            m_hint->hide();
        return false;
    default:
        return false;
    }
}

void InstallIconHint()
{
    // The static pointer makes later calls do nothing.
    static THintFilter *filter = nullptr;
    if (filter)
        return;
    filter = new THintFilter(qApp);
    qApp->installEventFilter(filter);
}
