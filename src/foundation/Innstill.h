#pragma once

#include "foundation/InnstillKolonner.h"
#include "foundation/InnstillingVerdi.h"

#include <QString>
#include <QStringList>

namespace platform {
class Connection;
}

// The shop's settings row, read through one getter per column the program reads, each
// named as the schema names its column: Innstill().IN_MVASATS().doubleOr(25).
//
// Innstill() reads the open settings row of the main data module, which follows every
// save and every new reading of the row; without it, the stored row (on `c` when given).
// InnstillLagret() reads the stored row as it is now: for a value another workstation or
// the start-up may have changed since the row was opened. A secret column gives its clear
// value through the protected-settings reader, and nothing without the data module;
// InnstillLagret(&c) opens the one stored on `c` (a worker's own connection).
class TInnstill
{
public:
#define MOLVEX_INNSTILL_VERDI(kolonne)                                                          \
    TInnstillingVerdi kolonne() const { return les(#kolonne); }                                 \
    bool kolonne##_Satt() const { return satt(#kolonne); }
#define MOLVEX_INNSTILL_HEMMELIG(kolonne)                                                       \
    QString kolonne() const { return hemmelig(#kolonne); }                                      \
    bool kolonne##_Satt() const { return satt(#kolonne); }
    MOLVEX_INNSTILL_KOLONNER(MOLVEX_INNSTILL_VERDI, MOLVEX_INNSTILL_HEMMELIG)
#undef MOLVEX_INNSTILL_VERDI
#undef MOLVEX_INNSTILL_HEMMELIG

    // The columns of the getters, as they are named here.
    static const QStringList &Kolonner();

private:
    friend TInnstill Innstill(platform::Connection *c);
    friend TInnstill InnstillLagret(platform::Connection *c);
    TInnstill(bool lagret, platform::Connection *c) : m_lagret(lagret), m_c(c) {}

    TInnstillingVerdi les(const char *kolonne) const;
    QString hemmelig(const char *kolonne) const;
    bool satt(const char *kolonne) const;

    bool m_lagret;
    platform::Connection *m_c;
};

TInnstill Innstill(platform::Connection *c = nullptr);
TInnstill InnstillLagret(platform::Connection *c = nullptr);
