#pragma once

#include <QString>

namespace platform {

// SQL for a double precision amount rounded to the øre, as a whole number of øre in a
// bigint: the same figure as round(amount::numeric, 2) * 100, without the numeric
// conversion for the amounts that are already whole øre (nearly all of them).
//
// An amount x is the double nearest to k/100 for k = round(x * 100) exactly when
// k / 100 gives x back; for |x| < 10^12 its fifteen significant digits, which the
// numeric conversion takes, are then those of k/100, so that is what the numeric
// rounding gives. Any other amount (one with parts of an øre) is rounded as numeric.
// `x` must be a plain column or a cheap expression: it is evaluated up to four times.
inline QString sqlOre(const QString &x)
{
    return QStringLiteral("(case when abs(%1) < 1e12 and round(%1 * 100) / 100 = %1 "
                          "then round(%1 * 100)::bigint "
                          "else (round(%1::numeric, 2) * 100)::bigint end)")
        .arg(x);
}

// The whole øre of `ore` (a bigint) as the double the amount's numeric would give.
inline QString sqlKroner(const QString &ore)
{
    return QStringLiteral("(%1) / 100.0::double precision").arg(ore);
}

} // namespace platform
