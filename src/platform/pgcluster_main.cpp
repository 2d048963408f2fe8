// molvex-pgcluster start|stop|status DATA SOCKET [--throwaway]
// Used by the test harness, so that its clusters are made exactly as the program's.
#include "localserver.h"

#include <QCoreApplication>
#include <QTextStream>

// The exit code is the answer to the caller: 0 for success or a running cluster, 1 for a stopped
// cluster or a platform::Error, 2 for a wrong call or an unknown verb.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    // The program's own name counts as the first argument, so four are needed: name, verb, data
    // directory and socket directory.
    if (args.size() < 4) {
        err << "usage: molvex-pgcluster start|stop|status DATA SOCKET [--throwaway]\n";
        return 2;
    }
    platform::LocalServer::Options o;
    o.dataDir = args.at(2);
    o.socketDir = args.at(3);
    o.throwaway = args.contains(QStringLiteral("--throwaway"));
    o.maxConnections = 300;
    platform::LocalServer server(o);
    try {
        const QString verb = args.at(1);
        if (verb == QLatin1String("start"))
            server.ensureRunning();
        else if (verb == QLatin1String("stop"))
            server.stop();
        else if (verb == QLatin1String("status"))
            return server.isRunning() ? 0 : 1;
        else
            return 2;
    } catch (const platform::Error &e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}
