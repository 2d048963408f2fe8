#pragma once

#include "shared/Generic.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"

#include <QString>

namespace testsupport {

// The main window's side of an entity window in a test without the main window:
// nothing is routed anywhere; `central` answers whether the installation is centrally
// managed.
struct QuietHost : TGenericHost
{
    bool central = false;
    void SetActiveGenericWindow(TfrmGeneric *) override {}
    void GenericWindowGone(TfrmGeneric *) override {}
    void SetFindButtonEnabled(bool) override {}
    void BindNewAndDelete(bool) override {}
    void SetPrintMenu(QMenu *) override {}
    void SetDatasetActionsSource(platform::DataSource *) override {}
    void SetMainCaption(const QString &) override {}
    bool IsUlmaroStyrt() const override { return central; }
    bool IsSentralstyrtDekkInstalled() const override { return false; }
    QString ShopName() const override { return {}; }
    QString DatabaseName() const override { return {}; }
    QString SqlLogin() const override { return {}; }
    QString EmployeeName() const override { return {}; }
    void LoggInnMedAnsattkode(const QString &) override {}
};

// The file server as the main window's start-up meets it in a test: never reachable.
class UnreachableServer : public platform::net::FileClient
{
public:
    void download(const platform::net::FileServer &, const QString &, const QString &) override
    {
        throw platform::Error(QStringLiteral("Kunne ikke koble til filserveren."));
    }
};

} // namespace testsupport
