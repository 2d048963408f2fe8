#pragma once

#include <QHash>
#include <QHeaderView>

namespace platform {

// A grid header that measures each caption once. A grid whose rows are read again and
// again (a search run anew) has its header measured anew after every reading, and laying
// out the text of every caption costs more than the rows themselves. Measured again when
// the font or style changes; a caption with its own font or icon is measured each time.
class TextSizeHeader : public QHeaderView
{
public:
    explicit TextSizeHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;

private:
    mutable QHash<QString, QSize> m_sizes;
};

} // namespace platform
