#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class TfrmMain;
namespace platform {
class Dataset;
namespace net {
class FileClient;
}
} // namespace platform

// The pieces of the main window's start-up that are worth reaching on their own.
struct StartupRoutine
{
    // Opens the named datasets of a data module that are there (known pointers first,
    // then children by objectName); a dataset of a part not built yet is skipped.
    static void openDatasets(TfrmMain &w, QObject *module, const QStringList &names,
                             const std::map<QString, platform::Dataset *> &known);
    // "KID.txt": line triples (field, value, count) into FeltList, VerdiList, AntList.
    static void ReadKid(TfrmMain &w, const QString &fileName);
    // Fetches a change list from the maker's file server into ImportPath; every
    // failure is ignored. Sets UpdateFile and UpdateFileLocal of Endringsliste().
    static void FetchChangeList(TfrmMain &w, const QString &name);
    // Asks about new entries of the fetched change list; No stores the list as seen.
    static void ChangeListNotice(const QString &question);
    // Tests hand the start-up a client of their own (e.g. to a local server).
    static std::function<std::unique_ptr<platform::net::FileClient>()> fileClientFactory;
};
