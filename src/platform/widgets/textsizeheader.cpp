#include "textsizeheader.h"

#include <QEvent>

namespace platform {

TextSizeHeader::TextSizeHeader(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{}

QSize TextSizeHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *m = model();
    if (!m)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const Qt::Orientation o = orientation();
    if (m->headerData(logicalIndex, o, Qt::FontRole).isValid() ||
        m->headerData(logicalIndex, o, Qt::DecorationRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // Room for the sort mark is kept while sort marks are shown.
    const char mark = !isSortIndicatorShown()                  ? '0'
                      : sortIndicatorSection() == logicalIndex ? '2'
                                                               : '1';
    const QString key =
        m->headerData(logicalIndex, o, Qt::DisplayRole).toString() + QLatin1Char(mark);
    const auto it = m_sizes.constFind(key);
    if (it != m_sizes.cend())
        return *it;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    m_sizes.insert(key, size);
    return size;
}

// The header hears of a new font or style through its viewport, where it measures
// itself anew.
bool TextSizeHeader::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizes.clear();
    return QHeaderView::viewportEvent(event);
}

} // namespace platform
