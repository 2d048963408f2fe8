#pragma once

#include <QString>

namespace platform {

// SQL for a double precision amount in whole øre (a bigint) where that is exact, else
// null: an amount x is the double nearest to k/100 for k = round(x * 100) exactly when
// k / 100 gives x back. For |x| < 10^12 its fifteen significant digits, which the numeric
// conversion takes, are then those of k/100 (x lies within 2^-53·|x| of k/100, and such
// 15-digit values lie more than 10^-15·|x| apart), so round(x::numeric, 2) * 100 is k.
// An amount with parts of an øre, a larger one, NaN, infinity or null give null.
// `x` must be a plain column or a cheap expression: it is evaluated up to four times.
inline QString sqlHeleOre(const QString &x)
{
    return QStringLiteral("case when abs(%1) < 1e12 and round((%1) * 100) / 100 = (%1) "
                          "then round((%1) * 100)::bigint end")
        .arg(x);
}

// The amount rounded to the øre, in whole øre: the figure of round(x::numeric, 2) * 100,
// without the numeric conversion for the amounts already in whole øre (nearly all).
inline QString sqlOre(const QString &x)
{
    return QStringLiteral("coalesce(%1, (round((%2)::numeric, 2) * 100)::bigint)")
        .arg(sqlHeleOre(x), x);
}

// The whole øre of `ore` (a bigint) as the double the amount's numeric would give.
inline QString sqlKroner(const QString &ore)
{
    return QStringLiteral("(%1) / 100.0::double precision").arg(ore);
}

} // namespace platform
