#pragma once

#include <QString>

namespace platform {
class Connection;
}

// The shop's login on the workstation's own PostgreSQL server. The operating-system user
// stays the cluster's administrator (peer, superuser); the program itself signs in with
// a login role that may create databases and owns the shop's, never a superuser. On a
// shop's own server elsewhere nothing of this applies: its logins are what they are.
namespace LokalInnlogging {

// The shop's login role on the workstation's own server.
QString Rolle();
// The role a print form's own SQL runs under: it may only read the shop's tables.
QString Rapportrolle();

struct Innlogging
{
    QString bruker;
    QString passord;
};

// True when `server` (as the login names it) is the workstation's own server.
bool ErLokalServer(const QString &server);

// Run as the cluster's administrator: makes the shop's login role (LOGIN, CREATEDB, no
// superuser) or gives the one there a fresh password, and the reading role of the print
// forms. The password is made here and sent only as its SCRAM verifier.
Innlogging OpprettRolle(platform::Connection &admin);

// Run as the cluster's administrator on a shop database: the database and whatever a
// superuser owns in its schemas go to the login role, and the reading role gets its
// rights. Returns false when there was nothing to take over.
bool OverTaDatabase(platform::Connection &admin, const QString &rolle);

// Gives the print forms' reading role what it may read in the database of `c` (what
// the connection's role may grant: a restored database comes without its grants).
void GiRapportrettigheter(platform::Connection &c);

// Keeps the reading role from the columns that hold credentials (the settings row's
// protected ones, and any column named as a password, token or key): of those tables it
// reads the other columns only. Run at every login; changes nothing where that holds.
void BegrensRapportrollen(platform::Connection &c);

} // namespace LokalInnlogging
