#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {
class Connection;
}

// The price change: new cost and sales prices from a fixed-width price file, or by
// factors on the prices of an article group and the groups below it.
namespace PrisEndring {

// One line of the price file: positions 1 to 20 the article number, 21 to 30 the price
// in hundredths ("10025" is 100.25); the rest of the line is ignored.
struct Linje
{
    QString varenr;
    qint64 ore = 0;
};

// The line's article number and price; nullopt (and the reason in `feil`) when the
// price cannot be read.
std::optional<Linje> LesLinje(const QString &linje, QString *feil = nullptr);
// The article number of a line as the sample shows it.
QString Varenr(const QString &linje);

// The file's first lines (at most `antall`), as Windows-1252. Raises with "Filen
// inneholder blanke linjer. Disse må fjernes før oppdatering." when one of them is blank,
// and with a message of its own when the file cannot be read.
QStringList LesEksempel(const QString &fil, int antall = 20);

// A factor as typed, with a decimal comma or point, as the decimal text the server reads
// ("0,8" → "0.8"); nullopt when it is not a number.
std::optional<QString> LesFaktor(const QString &tekst);

struct Faktorer
{
    QString kostpris = QStringLiteral("1"); // decimal texts as LesFaktor gives them
    QString salgspris = QStringLiteral("1");
    int desimaler = 2;
};

struct FilResultat
{
    int linjer = 0;           // lines sent to the server
    int varer = 0;            // articles whose prices the file updated
    QList<int> uleselige;     // line numbers (from 1) whose price could not be read
};

// Lines sent in one statement; at least 20.
extern int LinjerPerSetning;

// Sets the prices of the file's articles in one transaction: new cost price = file price
// × cost factor, new sales price = file price × sales factor, rounded half away from zero
// to the decimals. Every article of the file changes, also those marked not to be
// updated; numbers no article has change nothing. `stopp` is asked after every line; true
// ends the update with nothing changed (returns nullopt). A refusal of the server raises
// and leaves every price as it was.
std::optional<FilResultat> OppdaterFraFil(platform::Connection &db, const QString &fil,
                                          const Faktorer &f,
                                          const std::function<bool()> &stopp = {});

// The group and every group below it: cost price × cost factor, sales price × sales
// factor, rounded as above, in one statement. Returns the articles changed.
int OppdaterGruppe(platform::Connection &db, int vgId, const Faktorer &f);
// Copies the sales price into the cost price (or, with `utprisLikKostpris`, the cost price
// into the sales price) for the group and the groups below it.
int SettPrisLik(platform::Connection &db, int vgId, bool utprisLikKostpris);

// The closing message: how many articles got new prices.
QString OppdaterteTekst(int varer);
// The closing message's list of skipped lines ("" when there are none).
QString UleseligeTekst(const QList<int> &linjer);

} // namespace PrisEndring
