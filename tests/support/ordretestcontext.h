#pragma once

#include "orders/OrdreContext.h"

#include <QString>

namespace testsupport {

// The order module's application context in a headless test: a standard workshop,
// employee 7 of department 100 signed in, no main or order window. Tests set the fields
// or override what their case needs.
class OrdreTestContext : public TOrdreContext
{
public:
    bool ulmaro = false;
    bool StandardInstalled() const override { return true; }
    bool DekkInstalled() const override { return false; }
    bool TovrikInstalled() const override { return false; }
    bool UlmaroStyrt() const override { return ulmaro; }
    int LoginAnId() const override { return 7; }
    int LoginRaId() const override { return 0; }
    int LoginAvKuId() const override { return 100; }
    bool MakeSameOrder() const override { return false; }
    int LastOrKuId() const override { return -1; }
    int LastOrBileierId() const override { return -1; }
    QString DokPath() const override { return QString(); }
    bool KidEgenDef() const override { return false; }
    void SetAskQuestion(bool) override {}
    void ShowOrderWindow() override {}
};

} // namespace testsupport
