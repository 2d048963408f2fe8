#include "textsizeheader.h"

#include <QEvent>

namespace platform {

TextSizeHeader::TextSizeHeader(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
}

QSize TextSizeHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *m = model();
    if (!m)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const Qt::Orientation o = orientation();
    if (m->headerData(logicalIndex, o, Qt::FontRole).isValid() ||
        m->headerData(logicalIndex, o, Qt::DecorationRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // The sort mark takes room beside the caption it stands on.
    const bool marked = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    const QString key = m->headerData(logicalIndex, o, Qt::DisplayRole).toString() +
                        (marked ? QLatin1String("\x01") : QLatin1String("\x02"));
    const auto it = m_sizes.constFind(key);
    if (it != m_sizes.cend())
        return *it;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    m_sizes.insert(key, size);
    return size;
}

void TextSizeHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizes.clear();
    QHeaderView::changeEvent(event);
}

} // namespace platform
