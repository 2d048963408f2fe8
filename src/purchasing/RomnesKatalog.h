#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class MemoryTable;
}

// The catalogue gateway's parts and labour texts and the rules of their lists, kept
// apart from the window so that they are tested without one.
namespace RomnesKatalog {

// A line split at ";" with every field as it stands (an "@" or a blank is kept).
QStringList Felter(const QString &linje);
// Field i of a split line; empty past the line's end.
QString Felt(const QStringList &felter, int i);
// A catalogue number as the register keeps it: its first four characters and the rest
// reduced to ASCII letters and digits.
QString RensVarenr(const QString &varenr);

// "2001.05 - 2005.12", with seven blanks for an open end and eight blanks and "- " for
// an open start; empty without a range (F and T yyyymm).
QString FormaterPasserFra(const QString &fra, const QString &til);
// "F - T", the missing end as blanks of the other's length; empty when both are.
QString FormaterFraTil(const QString &fra, const QString &til);

// The engine-code filter: true when either code is empty or one contains the other.
bool MotorkodePasser(const QString &bilensKode, const QString &delensKode);
// The model-year filter on de_passerfra and the vehicle's registration year; a range
// written backwards fits the years between its ends.
bool AarsmodellPasser(const QString &passerFra, const QString &regAar);

// The fields of the two lists (memDeler, memArbTider), opened.
void LagDeler(platform::MemoryTable &t);
void LagArbeidstider(platform::MemoryTable &t);

// Reads the parts text into memDeler (emptied first). iRegisteret tells whether the
// register has the cleaned number with a sales price above 0.
void LesDeleliste(const QString &svar, platform::MemoryTable &memDeler,
                  const std::function<bool(const QString &varenr)> &iRegisteret);
// Reads the labour text into memArbTider (emptied first); arb_reptime_adj is the time
// by the package factor.
void LesArbeidstider(const QString &svar, platform::MemoryTable &memArbTider,
                     double pakkefaktor = 1.0);

// Halves to the even digit, to one decimal (1.25 gives 1.2, 1.26 gives 1.3).
double AvrundEnDesimal(double v);

} // namespace RomnesKatalog
