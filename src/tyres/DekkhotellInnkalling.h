#pragma once
// The tyre-change recall without its windows: the candidate query, the slot booking of
// the candidates as placeholder appointments, the channel of each recalled period, the
// writing of a kept row (order, appointment, period marks), the SMS text and the merge
// data files. Plain functions over a connection, so that tests drive them headless.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>

namespace platform {
class Connection;
class Dataset;
}

namespace DekkhotellInnkalling {

enum Sesong { Host = 0, Vaar = 1 };

// qryInnkalling with the slots {{filter}} (its second-to-last line) and {{sortering}}
// (its last line); the periods of the tyre-hotel result travel as :dhr_ider, the
// numbers separated by commas.
QString InnkallingSql();
QString FilterLinje(Sesong s, bool dekkInfo);
QString SorteringsLinje(Sesong s, bool dekkInfo, const QString &kolonne);
// The column the result grid was sorted by, among the ones the recall can order by,
// quoted as the candidate query names it; "r.dhr_id" when none of them.
QString SorteringsFelt(const QStringList &sorterteFelt);
// The template with its slots filled.
QString InnkallingSql(Sesong s, bool dekkInfo, const QStringList &sorterteFelt);

// The slot search's limits of one run.
struct Parametre
{
    QDate fraDato, tilDato;   // invalid: today, today + 90
    QTime fraKlokke, tilKlokke; // invalid or 00:00: not set
    int varighet = 20;
    int pause = 0;
    QTime fri1Fra, fri1Til, fri2Fra, fri2Til; // invalid or 00:00: not set
};

// One bound call of the booking function; false when no resource has a free slot.
// `avtaleId` is the number of the placeholder row.
bool FinnLedigTid(platform::Connection &c, int lengde, int pause, const QDateTime &fra,
                  const QDateTime &til, int biltype, const QVariant &avdeling,
                  const QTime &fri1Fra, const QTime &fri1Til, const QTime &fri2Fra,
                  const QTime &fri2Til, int avtaleId, QDateTime &slot, int &ressurs);

// One recalled period (a row of memInnkalling) and its placeholder appointment.
struct Rad
{
    int Kundenr = 0;
    QString Navn, Besoksadresse, Postadresse, Postnr, Poststed, Regnr, Bilmerke, Bilmodell;
    QVariant Gruppe;
    QString Lokasjon;
    int Reservasjonsnr = 0, Avtalenr = 0, KundeEier = 0;
    QString KundeEierNavn, KundeEierAdr1, KundeEierAdr2, KundeEierPostnr, KundeEierPoststed;
    int Ordrenummer = 0;
    QString SmsMobil, Epost;
    int InnkallingType = 0;
    QDateTime Dagensdato;
    QDateTime Avtale; // the slot booked
    QString Avtalefritekst;
    int RessursId = 0;
    QString RessursNavn;
    int PlassholderId = 0;
};

// The booking of step 4: for each candidate of the open query in its order, the first
// free slot of its vehicle type, each type searching on from the day of its last slot.
// One transaction: a failure leaves no placeholder. `nyAvtaleId` gives each placeholder
// its number; `steg` is called once per candidate.
QList<Rad> Bestill(platform::Connection &c, platform::Dataset &kandidater, const Parametre &p,
                   const QDate &iDag, const std::function<int()> &nyAvtaleId,
                   const std::function<void()> &steg = {});

// The placeholders of this run, and no other's.
void SlettPlassholdere(platform::Connection &c, const QList<int> &ider);

// 0 letter, 1 e-mail, 2 SMS.
int Kanal(const Rad &r);
QString KanalTekst(int innkallingType);

// The appointment's text of the row.
QString AvtaleTekst(const Rad &r, int innkallingsId, int kanal);

struct Skriving
{
    int innkallingsId = 0;
    bool opprettOrdrer = false;
    bool sentraltStyrt = false;
    bool autoSms = false;
    // LagTomDekkhotellOrdre: the OR_ID, and the order number through the reference.
    std::function<int(const QString &tekst, int dhrId, int &ordrenummer)> lagOrdre;
    std::function<int()> nyAvtaleId; // when the placeholder is gone
};
// Writes the row's order text or new order, its appointment (its placeholder turned
// into it) and the period's marks in one transaction. Raises when refused, with nothing
// of the row kept.
void SkrivRad(platform::Connection &c, const Rad &r, const Skriving &s);

// The SMS of a row: every placeholder, whatever its case.
QString SmsTekst(const QString &mal, const Rad &r, const QString &kode);

// The merge data files: Windows-1252, a TAB after every field, CR LF.
QByteArray FletteHode();
QByteArray FletteLinje(const Rad &r);

} // namespace DekkhotellInnkalling
