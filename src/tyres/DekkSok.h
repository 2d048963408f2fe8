#pragma once

#include "tyres/TyreCalculator.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The tyre list of the tyre selection: its statement, what one search binds, and the
// prices and circumference deviation of a row. Kept apart from the window so that the
// rules are tested without one.
namespace DekkSok {

// What a search asks for besides the size.
struct TSokevalg
{
    bool VisMedBeh = false;    // "Vis kun med beholdning"
    bool FraIntranett = false; // the touch search: the signed-in department only
    int LoginAvKuId = 0;
    int ValgtAvKuId = -1; // the department box; -1 all departments
    bool MedBil = false;  // a vehicle is shown: its minimum load index applies
    int MinLoadIndex = 0;
    bool Sommersok = false; // "Sommer" checked and "Vinter" not
    int Kundegruppe = 1;
    int Kundenummer = 0;
    // Centrally managed with a head office: the stock columns are the chain's, bound as
    // the rows of SentralBeholdningSql in the parameter "sentral" (JSON).
    bool Sentralt = false;
};

// The statement of qryDekk as lines, the replaceable ones as named slots: {{beholdning}}
// (line 8), {{sentral1}} to {{sentral7}} (lines 19 to 25), {{iordre}} (27), {{hvor}}
// (31) and {{vilkaar}} (32). The slots' texts come from Slots.
QStringList DekkSqlLinjer();
// The slot texts and the values bound for one search of the calculator's size.
struct TDekkSok
{
    QVariantMap slots;
    QVariantMap params;
};
TDekkSok LagDekkSok(const TTyreCalculator &calc, const TSokevalg &valg);
// The slots of a closed list (nothing matches).
QVariantMap TomtSok();

// The articles of the size condition alone: what the head office is asked about.
TTyreSqlCondition KandidaterSql(const TTyreCalculator &calc, bool sommersok);
// The head office's stock of the articles in :ids (joined by SentralSkille) for each
// department, with the sums over the chain's own departments, the region :region and
// the three kinds of outside stock; columns va_id, av_ku_id, bh_antall, totbeh,
// regionbeh, levbeh, levbehnor, levbehutl.
QString SentralBeholdningSql();
inline constexpr QChar SentralSkille = QChar(0x1f);

// The minimum load index of the register's text: the digits among its first three
// characters, 0 when none.
int MinLoadIndex(const QString &registerLI);

// Prices of one row: first match of customer price, customer-group price, the customer's
// discount for the article group, the discount matrix.
struct TDekkPris
{
    double Rm_Rabatt = 0;
    double va_prisut = 0;
    double PRISUT_INKLMVA = 0;
    double PrisInklMvaEtterRabatt = 0;
    double PrisInklMvaEtterRabattMedMont = 0;
    double PrisInklMvaMedMont = 0;
    double Inkl4Stk = 0;
    QVariant DGProsent; // null where the net price is 0
};
TDekkPris BeregnPris(const QVariant &kundePris, const QVariant &kundeGruppePris,
                     const QVariant &gruppeKundeRabatt, const QVariant &stdRabatt,
                     double nettoVeilEks, double prisinn, double mvasats,
                     double montering1Stk = 0);

// The row's rolling circumference in mm (sizes without profile as NoProfileSeries).
double Rulleomkrets(double bredde, double profil, double felg);
// Deviation in per cent, two decimals, of a circumference from the reference size's
// (the size lists when width, profile and rim are all chosen); 0 without a reference.
double RulleomkretsAvvik(double rulleomkrets, double referanse);

} // namespace DekkSok
