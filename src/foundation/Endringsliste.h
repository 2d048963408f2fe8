#pragma once

#include <QString>

// The maker's list of catalogue files, fetched at the start: where the fetched list was
// saved, the copy of the list the user has seen, and the new entries found between the
// two when the program started. The catalogue download and the central discount
// agreement store the fetched list as seen.
struct TEndringsliste
{
    QString UpdateFile, UpdateFileLocal;
    QString Change; // the new entries, each followed by a line break
};

// The list of the running program; empty until the start has fetched it.
TEndringsliste &Endringsliste();
