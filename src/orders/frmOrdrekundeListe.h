#pragma once

#include "platform/prompt.h"

#include <QComboBox>
#include <functional>

// A list of the customer panel whose entries are prepared just before it opens (the
// payment terms limited to the customer's credit days) or that may refuse to open.
class TOppslagsliste : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    std::function<void()> afterPopup;
    void showPopup() override
    {
        if (beforePopup && !platform::guarded(beforePopup))
            return;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (afterPopup)
            platform::guarded(afterPopup);
    }
};
