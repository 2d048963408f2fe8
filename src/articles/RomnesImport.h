#pragma once

#include "RomnesImportFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace platform {
class Connection;
}

// One run of the supplier file import, without its windows: a connection of its own
// (a COPY would cut short any grid reading on the shop connection), signed in as the
// shop connection is, under an advisory lock so that only one import runs at a time
// (the staging tables are shared by every workstation). Each file with its group dates
// is one transaction; the merge scripts run together in one transaction. The staging
// tables are emptied when the run starts and when it ends.
class TRomnesImportKjoring
{
public:
    explicit TRomnesImportKjoring(platform::Connection &shop);
    ~TRomnesImportKjoring(); // ends the run (Avslutt) when it has not ended
    TRomnesImportKjoring(const TRomnesImportKjoring &) = delete;
    TRomnesImportKjoring &operator=(const TRomnesImportKjoring &) = delete;

    // Signs in, takes the lock (refused with a message while another import runs) and
    // empties the staging tables. Raises.
    void Start();
    platform::Connection &Forbindelse();

    // Loads one file of kind `type` into its staging table and records the file date
    // of the article groups it brings first. `mellom` (bytes read) is called between
    // chunks and may raise to stop. Returns the rows loaded.
    qint64 LastFil(const QString &path, RomnesImportFormat::Linjetype type, const QString &dato,
                   const QByteArray &codepage, const std::function<void(qint64)> &mellom = {});
    // The staging tables joined up after the last file; a refused statement goes to
    // `feil` and the rest goes on.
    void SlaaSammen(const std::function<void(const QString &)> &feil);
    // Article groups named by the staged rows and missing; in Standard installations
    // also the suppliers' main groups. Raises when the server refuses.
    void OpprettVaregrupper(bool standard);

    struct Valg
    {
        bool OstrivekImport = false;
        bool OppdaterKostpris = false;
        bool DekkCleanUp = true;     // when DEKKIMPORT has rows
        bool AlleValgtDekk = false;  // the wider tyre clean-up
        QString Kalkyle;             // the site's script after every import
        bool Pakker = false;         // an automatic import: the package deactivation
        // The vehicle register's schema; empty: the installation's.
        QString Motorvognregister;
        // Shown before each block of vehicle rows with its first registration number.
        std::function<void(const QString &)> Motorvognstatus;
    };
    // The merge scripts in their order, in one transaction: a failure rolls every
    // change back and raises.
    void Flett(const Valg &valg);
    // The articles of the files that the last merge carried into the register (created
    // or updated; protected ones and rows without a known group or supplier not counted).
    qint64 ImporterteVarer() const { return m_importerteVarer; }

    // Carries the vehicle rows of motorvogn_import into the register: the known
    // registration numbers take the row's type approval, the rest are added. Set-based,
    // `blokk` rows at a time, `status` called before each block with its first number.
    // Runs in the caller's transaction when there is one. Returns the rows carried.
    qint64 ImporterMotorvogner(const QString &register_ = {},
                               const std::function<void(const QString &)> &status = {},
                               int blokk = 20000);

    // The articles that the import was not allowed to change: number, name, cost and
    // sales price before, the file's cost and sales price.
    QList<QVariantList> BeskyttedeVarer();

    // Empties the staging tables, lets the lock go and closes the connection.
    void Avslutt();

    // The lines of a merge script of the program, with the vehicle register's schema in
    // its slot (empty: the installation's). Raises when the name is not a plain one.
    static QStringList Skript(const QString &navn, const QString &register_ = {});
    // The vehicle register's schema as an identifier for SQL text.
    static QString Registerskjema(const QString &register_ = {});
    // Runs a script given as lines ("GO" ends a batch) on `c`.
    static void KjorSkript(platform::Connection &c, const QStringList &lines);

    // The lock's key, shared by every workstation.
    static constexpr qint64 LaasNokkel = 0x4D56'5649'4D50'0001LL;

private:
    void TomStaging();
    platform::Connection &m_shop;
    std::unique_ptr<platform::Connection> m_conn;
    bool m_locked = false;
    qint64 m_importerteVarer = 0;
};
