#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace platform {
class Connection;
}

// The discount matrix: a discount in percent per customer group (a discount agreement)
// and article group, kept in RABATTMATRISE; a missing row is no discount.
namespace Rabattmatrise {

struct Filter
{
    QString varegruppe, kundegruppe, leverandor; // contained in the name; % and _ are wildcards
    bool skjulUtgaatte = true;
    bool kunMedRabatter = false;
};

// Rows: the article groups that have articles, by name; columns: the customer groups
// by id. verdier[row][column] is the stored discount, 0 where none is stored.
struct Matrise
{
    QVector<int> kgIds;
    QStringList kgNavn;
    QVector<int> vgIds;
    QStringList vgNavn;
    QVector<QVector<double>> verdier;

    int rader() const { return int(vgIds.size()); }
    int kolonner() const { return int(kgIds.size()); }
};

Matrise Les(platform::Connection &c, const Filter &filter);

// Writes every cell of `m` in one transaction: a value other than 0 (rounded to
// hundredths) is stored, 0 removes the row. A refusal of the server rolls all of it
// back and raises with the server's text.
void Lagre(platform::Connection &c, const Matrise &m);

// Removes the customer group's discounts for the article groups given.
void Nullstill(platform::Connection &c, int kgId, const QVector<int> &vgIds);

// Marks the article group as no longer in use.
void MarkerUtgaatt(platform::Connection &c, int vgId);

// An integer list as a PostgreSQL array literal, for a bound "::int[]" parameter.
QString ArrayLiteral(const QVector<int> &v);

} // namespace Rabattmatrise
