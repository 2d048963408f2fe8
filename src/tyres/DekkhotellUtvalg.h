#pragma once
// The tyre hotel's selections (the criteria of the selection tab turned into a bound
// condition), the result query in its three forms, the follow-up marks, the recall
// switch, the resources with their working hours, and the welcome SMS's text. Plain
// functions over a connection, so that tests drive them without the window.

#include "tyres/TyreCalculator.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace platform {
class Connection;
}

namespace DekkhotellUtvalg {

// What the criteria controls of the selection tab hold.
struct Kriterier
{
    bool utvalg = false;      // cbUtvalg "Begrens datautvalg:"
    bool visMedDekk = false;  // cbVisMedDekk
    bool dekkPaaBilen = false; // cbDekkPaaBilen
    bool vinter = false, pigg = false, piggfritt = false, sommer = false;
    QString mmFra, mmTil, breddeFra, breddeTil, profilFra, profilTil, hoydeFra, hoydeTil;
    QString merke, lokasjon;
    bool visPigg = false, visUtenPigg = false;
    QString lager;          // the department's name; "<Alle>" or empty: every one
    int biltype = -1;       // list position, -1 none
    bool loseDekk = false;
    int innkallingstype = -1; // list position, -1 none
    bool avbalansering = false;
    bool medInnkalling = false, utenInnkalling = false;
    bool tpms = false, runflat = false;
};

// The fragment for a WHERE clause that already ends in a condition: "and 1=1" and the
// conditions, each beginning " and", over the unqualified columns of DEKKHOTELLDEKK,
// DEKKHOTELLRESERVASJON and DEKKHOTELLAVTALE. Its values travel as parameters named
// ":dh_…". The department is looked up on `c` by name; none found adds nothing.
TTyreSqlCondition MakeSqlSelection(const Kriterier &k, platform::Connection &c);

// A sorted column of the result grid: its data field and direction (which the
// ordering does not carry over).
struct Sortering
{
    QString felt;
    bool synkende = false;
};
// The ordering for "order by": the sorted fields that are columns of the result, quoted
// as the result names them; with none, the default of the form.
QString MakeSqlOrder(const QList<Sortering> &sortert, const QStringList &kolonner,
                     bool visMedDekk);

// qryRapporter in the form the two boxes choose, with the slots {{utvalg}} (its
// second-to-last line) and {{sortering}} (its last line).
QString RapporterSql(bool visMedDekk, bool dekkPaaBilen);
// qryDekkhotellordrelinje: the lines of the period :dhr_id.
QString OrdrelinjeSql();

// The follow-up items of "Merk avtale med...", the eight with and the eight on the car.
QStringList MerkeValg();
// The mark on one period: DHR_MERKET_MED becomes the text, which is added to the period's
// free text after a carriage return (the text alone when there was none). One statement.
void MerkPeriode(platform::Connection &c, int dhrId, const QString &tekst);

// The recall on (true) or off for the agreements given; one statement.
void SettInnkalling(platform::Connection &c, const QList<int> &dhaIder, bool paa);

// ---- resources and working hours ----------------------------------------------------------

// The candidates of "Alle ressurser:" and the resources of "Dekkhotell / avtalebok
// ressurser:".
QString AlleResSql(bool sentraltStyrt);
QString DHRessursSql();
// Double-click in "Alle ressurser:": the resource flag and the appointment-book flag
// turned over together.
void VendRessurs(platform::Connection &c, int anId);
// The slot time of a saved resource to every employee of the department.
void LagreSlottid(platform::Connection &c, const QVariant &slottid, const QVariant &avKuId);
// The starts of the employee's coming appointments, earliest first.
QList<QDateTime> FremtidigeAvtaler(platform::Connection &c, int anId);
// The message when an employee with coming appointments is to be removed: ten starts
// and "osv..." past ten.
QString FremtidigeAvtalerMelding(const QList<QDateTime> &starter);
// "Fjern ressurs" after the question: the employee marked as quit.
void FjernRessurs(platform::Connection &c, int anId);
// A deviating row copied to each of the next `dager` days; one statement.
void KopierDagerFremover(platform::Connection &c, int aatId, int dager);
// The deviating hours of one resource copied to another, whose rows from 60 days back
// go first; in one transaction, so a failure leaves the target as it was.
void KopierTilAnnenRessurs(platform::Connection &c, int fraAnId, int tilAnId);
// The day name of ARBEIDSTID.AT_DAG: 1 Sunday … 7 Saturday, "Ukjent" otherwise.
QString Dagnavn(const QVariant &dag);

// ---- the welcome SMS ---------------------------------------------------------------------

// The web booking's code: "yyyymmddhhnn" of `tid` and the mobile number, as UTF-8 in
// Base64 with every "=" as "_".
QString VelkomstKode(const QDateTime &tid, const QString &mobil);
// The template with "<AA00000>" and "<REGNR>" as the registration number and "<KODE>" as
// the code, whatever their case.
QString VelkomstTekst(const QString &mal, const QString &regnr, const QString &kode);

} // namespace DekkhotellUtvalg
