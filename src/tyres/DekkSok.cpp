/*
 * Builds the SQL text and bound values of the tyre list, and works out the prices and
 * circumference figures of a row. DekkSqlLinjer gives the fixed statement with named slots;
 * TomtSok fills the slots with local defaults and a condition nothing meets, and LagDekkSok starts
 * from that map and overwrites what the search changes. In central mode KandidaterSql picks the
 * articles to ask about, and the rows of SentralBeholdningSql come back into the statement as the
 * JSON parameter "sentral". The functions here run no SQL and keep nothing between calls.
 */
#include "tyres/DekkSok.h"

#include <cmath>

namespace DekkSok {

namespace {

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// Locally all six columns carry the department's own figure. The names must match those of
// kSentralBeholdning, so that a row has the same columns in both modes, and the text must end in a
// comma because the select list goes on after the slot.
const char *const kLokalBeholdning =
    "b.BH_ANTALL as BH_ANTALL, b.BH_ANTALL as TotBeh, b.BH_ANTALL as RegionBeh, b.BH_Antall as "
    "LevBeh, b.BH_Antall as LevBehNor, b.BH_Antall LevBehUtl,";

// Orders being worked on and effectuated ones hold their delivered quantity back from
// the department's stock.
const char *const kIOrdre =
    " left outer join ( select or_fra_av_ku_id,ol_va_id, coalesce(sum(ol_levert),0) levert from "
    "ordre, ordrelinje where or_status between 2 and 3 and ol_or_id = or_id group by "
    "or_fra_av_ku_id,ol_va_id) as iordreantall on iordreantall.OL_VA_ID=vare.va_id and "
    "iordreantall.OR_FRA_AV_KU_ID = BH_AV_KU_ID";

// In centrally managed mode the stock is the head office's; orders count only while
// they are orders (status 2).
const char *const kSentralBeholdning =
    "coalesce(sentral.bh_antall,0) as BH_ANTALL, coalesce(sentral.totbeh,0) as TotBeh, "
    "coalesce(sentral.regionbeh,0) as RegionBeh, coalesce(sentral.levbeh,0) as LevBeh, "
    "coalesce(sentral.levbehnor,0) as LevBehNor, coalesce(sentral.levbehutl,0) LevBehUtl,";
// Matches on article and department together, comparing the article as text because the record
// declares va_id so. As an outer join it keeps stock rows without a central figure; the coalesce
// calls in kSentralBeholdning turn those into 0. LagDekkSok does not put :sentral among its
// params, so it has to be bound separately.
const char *const kSentralJoin =
    " left outer join jsonb_to_recordset(cast(:sentral as jsonb)) as sentral(va_id text, "
    "av_ku_id int, bh_antall float8, totbeh float8, regionbeh float8, levbeh float8, "
    "levbehnor float8, levbehutl float8) on sentral.va_id = vare.va_id::text and "
    "sentral.av_ku_id = b.BH_AV_KU_ID";
const char *const kSentralIOrdre =
    " left outer join ( select or_fra_av_ku_id,ol_va_id, coalesce(sum(ol_levert),0) levert from "
    "ordre, ordrelinje  where or_status = 2 and ol_or_id = or_id group by "
    "or_fra_av_ku_id,ol_va_id) as iordreantall  on iordreantall.OL_VA_ID=vare.va_id and "
    "iordreantall.OR_FRA_AV_KU_ID = BH_AV_KU_ID";
// Needs no coalesce: where the join found no row the comparisons are null, which a where clause
// treats as not met. The outer parentheses keep the "or" chain whole when it is joined with "and".
const char *const kSentralHarBeholdning =
    "(sentral.bh_antall > 0 or sentral.totbeh > 0 or sentral.regionbeh > 0 or sentral.levbeh > "
    "0 or sentral.levbehnor > 0 or sentral.levbehutl > 0)";

} // namespace

QStringList DekkSqlLinjer()
{
    return {
        /* 0 */ L("select * from (select vare.va_farge, de_va_id, de_bredde, de_profil, "
                  "vare.va_navn, vare.va_bildefil, vg_navn, Rm_Rabatt StdRabatt, vare.va_prisinn, "
                  "vare.va_stdpris_ut VeilEks, vare.va_stdpris_ut*(1+(in_mvasats/100)) VeilInkl, "
                  "vare.va_prisut NettoVeilEks, "),
        /* 1 */
        L("(select kp_pris from kundepris where kp_va_id = vare.va_id and kp_ku_id = :ku_id and "
          "kp_kilde = 1) KundePris,"),
        /* 2 */
        L("(select kp_pris from kundepris where kp_va_id = vare.va_id and kp_ku_id = :ku_id and "
          "kp_kilde = 2) KundeGruppePris,"),
        /* 3 */
        L("(select krvg_rabatt from kunderabatt_varegruppe where KRVG_KU_ID = :ku_id and "
          "KRVG_VG_ID = vg_id) GruppeKundeRabatt,"),
        /* 4 */ L("de_hastighet, de_loadindex, de_monster, de_dimensjon, "),
        /* 5 */ L("de_hoyde, de_produsent, de_rr, de_db, de_wg, le_id, le_navn, va_fritekst, "),
        /* 6 */
        L("(vare.va_prisut*((100-coalesce(RM_RABATT,0))/100))-vare.va_prisinn Margin, "
          "vare.va_ostrivek,"),
        /* 7 */ L("vare.va_prisut*((100-coalesce(RM_RABATT,0))/100) PrisEksMvaEtterRabatt, ku_navn "
                  "Lager,"),
        /* 8 */ L("{{beholdning}}"),
        /* 9 */ L("coalesce(iordreantall.levert,0)+coalesce(idekkhotell.antall,0) as iordre,"),
        /* 10 */ L("  coalesce(Ibest.antall,0) as Ibestilling"),
        /* 11 */ L("  from "),
        /* 12 */ L("   Innstill, BEHOLDNING as b "),
        /* 13 */ L("    join vare on vare.va_id = b.BH_VA_ID "),
        /* 14 */ L(" join dekk on de_va_id=vare.va_id"),
        /* 15 */ L(" join VAREGRUPPE on (vare.va_vg_id = vg_id)"),
        /* 16 */ L(" join leverandor on vare.va_le_id = le_id"),
        /* 17 */ L(" join AVDELING on (b.BH_AV_KU_ID = AV_KU_ID)"),
        /* 18 */ L(" join KUNDE on (av_ku_id = ku_id)"),
        /* 19 */ L("{{sentral1}}"),
        /* 20 */ L("{{sentral2}}"),
        /* 21 */ L("{{sentral3}}"),
        /* 22 */ L("{{sentral4}}"),
        /* 23 */ L("{{sentral5}}"),
        /* 24 */ L("{{sentral6}}"),
        /* 25 */ L("{{sentral7}}"),
        /* 26 */ QString(),
        /* 27 */ L("{{iordre}}"),
        /* 28 */
        L(" left outer join ( select dhr_av_ku_id,dho_va_id,coalesce(sum(dho_antall),0) antall from "
          "dekkhotellordrelinje join  dekkhotellreservasjon on dho_dhr_id = dhr_id where "
          "dhr_status < 3 group by dhr_av_ku_id,dho_va_id) as idekkhotell on "
          "idekkhotell.DHO_VA_ID=vare.va_id and idekkhotell.DHR_AV_KU_ID=BH_AV_KU_ID"),
        /* 29 */
        L(" left outer join (select bl_va_id,be_av_ku_id,sum(bl_bestilt-bl_levert) antall from "
          "bestilling ,bestillinglinje where be_status < 3 and bl_be_id=be_id group by "
          "bl_va_id,be_av_ku_id having sum(bl_bestilt-bl_levert)>0 ) as Ibest on "
          "bl_va_id=vare.va_id and BE_AV_KU_ID=BH_AV_KU_ID"),
        /* 30 */ L(" left outer join rabattmatrise on (RM_VG_ID = VG_ID and Rm_Kg_Id=:Kg_ID)"),
        /* 31 */ L("{{hvor}}"),
        /* 32 */ L("{{vilkaar}}"),
    };
}

QVariantMap TomtSok()
{
    // Each slot gets a value, if only an empty one, so that no {{name}} is left in the finished
    // statement.
    QVariantMap s;
    s.insert(L("beholdning"), L(kLokalBeholdning));
    for (int i = 1; i <= 7; ++i)
        s.insert(L("sentral%1").arg(i), QString());
    s.insert(L("iordre"), L(kIOrdre));
    s.insert(L("hvor"), L("where vare.va_aktiv = 1 and av_aktiv = 1 AND (le_skjul = 0 or le_skjul "
                          "is null) and (vg_skjul = 0 or vg_skjul is null)"));
    // The statement stays valid and keeps its columns, but 1 = 0 lets no row through.
    s.insert(L("vilkaar"), L("and 1 = 0) as DekkResultat "));
    return s;
}

// The order of the additions matters: until ") as DekkResultat" is added the conditions stand
// inside the subquery and can use the tables' columns; after it only the columns of DekkResultat
// can be reached. The department and load index limits belong to local mode alone.
TDekkSok LagDekkSok(const TTyreCalculator &calc, const TSokevalg &valg)
{
    TDekkSok r;
    r.slots = TomtSok();
    TTyreSqlCondition c = calc.MakeDimensionSQLSelection() + L(" and ") +
                          calc.MakeSpeedSQLSelection(valg.Sommersok);
    if (valg.VisMedBeh)
        c = c + (valg.Sentralt ? L(" and ") + L(kSentralHarBeholdning) : L(" and bh_antall > 0"));
    if (!valg.Sentralt) {
        if (valg.FraIntranett) {
            c = c + L(" and bh_av_ku_id = :login_av_ku_id");
            c.params.insert(L("login_av_ku_id"), valg.LoginAvKuId);
        }
        // 0 counts as a department number here. If the signed-in department is bound too, a row
        // must meet both conditions.
        if (valg.ValgtAvKuId >= 0) {
            c = c + L(" and bh_av_ku_id = :valgt_av_ku_id");
            c.params.insert(L("valgt_av_ku_id"), valg.ValgtAvKuId);
        }
        // Without a vehicle every load index will do.
        c = c + L(") as DekkResultat where fnmakeli(DekkResultat.de_loadindex) >= :min_li");
        // Bound with or without a vehicle, because the local statement names :min_li in both
        // cases.
        c.params.insert(L("min_li"), valg.MedBil ? valg.MinLoadIndex : 0);
    } else {
        c = c + L(") as DekkResultat ");
        r.slots.insert(L("beholdning"), L(kSentralBeholdning));
        r.slots.insert(L("sentral1"), L(kSentralJoin));
        r.slots.insert(L("iordre"), L(kSentralIOrdre));
    }
    // Rim by rim, and within a rim by supplier, as the groups show them; sorting by the
    // names' Norwegian collation would cost more than the search itself.
    r.slots.insert(L("vilkaar"),
                   QString(L("and ") + c.sql + L(" order by de_hoyde, le_id, de_va_id, Lager")));
    // An inactive article is listed while it is in stock; with "only in stock" the
    // hidden suppliers and article groups are listed too.
    const QString skjul = L(" and av_aktiv = 1 AND (le_skjul = 0 or le_skjul is null) and "
                            "(vg_skjul = 0 or vg_skjul is null)");
    // With "only in stock" the stock test already stands in {{vilkaar}}, so any va_aktiv passes
    // here. Otherwise an inactive article with bh_antall 3 is listed and one with 0 is not.
    if (valg.VisMedBeh)
        r.slots.insert(L("hvor"), L("where (vare.va_aktiv = 1 or vare.va_aktiv = 0 or "
                                    "vare.va_aktiv is null) and av_aktiv = 1 "));
    else if (valg.Sentralt)
        r.slots.insert(L("hvor"), L("where (vare.va_aktiv = 1 or (vare.va_aktiv = 0 and ") +
                                      L(kSentralHarBeholdning) + L("))") + skjul);
    else
        r.slots.insert(L("hvor"),
                       L("where (vare.va_aktiv = 1 or (vare.va_aktiv = 0 and bh_antall > 0))") +
                           skjul);
    // The size, speed and department values come with the condition; :ku_id and :Kg_ID stand in
    // the fixed lines and are needed in every search.
    r.params = c.params;
    r.params.insert(L("ku_id"), valg.Kundenummer);
    r.params.insert(L("Kg_ID"), valg.Kundegruppe);
    return r;
}

// Uses the same size and speed conditions as LagDekkSok but no stock or department limit, so the
// articles asked about cover those the list can show. Pass the same sommersok to both, or listed
// articles may lack a central row and show 0.
TTyreSqlCondition KandidaterSql(const TTyreCalculator &calc, bool sommersok)
{
    return L("select distinct de_va_id::text from dekk where ") +
           (calc.MakeDimensionSQLSelection() + L(" and ") + calc.MakeSpeedSQLSelection(sommersok));
}

QString SentralBeholdningSql()
{
    // A sum over every department of the kind for the article of the outer row, so it repeats on
    // each of that article's rows. With 4 in one chain department and 6 in another, the rows have
    // bh_antall 4 and 6 but both have totbeh 10.
    const auto sum = [](const char *kind) {
        return L("coalesce((select sum(t.qty) from mvx_v_stock t join internkunde i on "
                 "t.departmentid = i.ik_ku_id where t.skuid = s.skuid and ") +
               L(kind) + L("), 0)");
    };
    // The column names must be those kSentralJoin declares. chr(31) is the character
    // SentralSkille, which splits :ids into articles.
    return L("select s.skuid::text as va_id, s.departmentid as av_ku_id, s.qty as bh_antall, ") +
           sum("i.ik_butikktype = 0 and i.shopconseptid is null and i.ik_properties = 0") +
           L(" as totbeh, coalesce((select sum(t.qty) from mvx_v_stock t where t.skuid = "
             "s.skuid and t.regionid = :region), 0) as regionbeh, ") +
           sum("i.ik_butikktype = 0 and i.shopconseptid = 1") + L(" as levbeh, ") +
           sum("i.ik_butikktype = 3 and i.shopconseptid = 1") + L(" as levbehnor, ") +
           sum("i.ik_butikktype = 3 and i.shopconseptid = 2") +
           L(" as levbehutl from mvx_v_stock s where s.skuid::text = "
             "any(string_to_array(:ids, chr(31)))");
}

int MinLoadIndex(const QString &registerLI)
{
    QString digits;
    // Three characters keep a second index out: "91/89" is cut to "91/" and gives 91, "104/102"
    // gives 104, and "91V" gives 91.
    for (QChar ch : registerLI.left(3))
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits += ch;
    return digits.isEmpty() ? 0 : digits.toInt();
}

// va_prisut stays the price before discount. With net 1000, discount 20, VAT 25, cost 600 and
// mounting 100, PRISUT_INKLMVA is 1250, after discount 1000, with mounting 1100, and four cost
// 4400. The margin is reckoned on 1000 / 1.25 = 800, giving (800 - 600) * 100 / 800 = 25.
TDekkPris BeregnPris(const QVariant &kundePris, const QVariant &kundeGruppePris,
                     const QVariant &gruppeKundeRabatt, const QVariant &stdRabatt,
                     double nettoVeilEks, double prisinn, double mvasats, double montering1Stk)
{
    // Only null or missing counts as not set. A customer price of 0 therefore wins over the later
    // choices.
    const auto har = [](const QVariant &v) { return v.isValid() && !v.isNull(); };
    TDekkPris p;
    if (har(kundePris)) {
        p.va_prisut = kundePris.toDouble();
    } else if (har(kundeGruppePris)) {
        p.va_prisut = kundeGruppePris.toDouble();
    } else if (har(gruppeKundeRabatt)) {
        // A group discount of 0 is also a match, and the discount matrix is then not looked at.
        p.Rm_Rabatt = gruppeKundeRabatt.toDouble();
        p.va_prisut = nettoVeilEks;
    } else if (har(stdRabatt)) {
        p.Rm_Rabatt = stdRabatt.toDouble();
        p.va_prisut = nettoVeilEks;
    } else {
        p.va_prisut = nettoVeilEks;
    }
    const double mva = 1 + mvasats / 100;
    p.PRISUT_INKLMVA = p.va_prisut * mva;
    p.PrisInklMvaEtterRabatt = p.Rm_Rabatt != 0 ? (100 - p.Rm_Rabatt) / 100 * p.PRISUT_INKLMVA
                                                : p.PRISUT_INKLMVA;
    p.PrisInklMvaEtterRabattMedMont = p.PrisInklMvaEtterRabatt + montering1Stk;
    p.PrisInklMvaMedMont = p.PRISUT_INKLMVA + montering1Stk;
    p.Inkl4Stk = p.PrisInklMvaEtterRabattMedMont * 4;
    // A tyre given away (net price 0) has no margin to show.
    const double netto = p.PrisInklMvaEtterRabatt / mva;
    if (netto != 0)
        p.DGProsent = (netto - prisinn) * 100 / netto;
    return p;
}

// The rim goes into both Height and OrgHeight, and the formula itself is left to TTyreCalculator.
double Rulleomkrets(double bredde, double profil, double felg)
{
    TTyreDim d;
    d.Width = bredde;
    d.Profile = profil;
    d.Height = felg;
    d.OrgHeight = felg;
    return TTyreCalculator::RollingCircumference(d);
}

double RulleomkretsAvvik(double rulleomkrets, double referanse)
{
    // Written as a negation so that a NaN reference also gives 0.
    if (!(referanse > 0))
        return 0;
    // Positive means larger than the reference: 1950 against 1930 is 1.0363 per cent, rounded as
    // 103.63 to 104 and returned as 1.04.
    return std::round((rulleomkrets - referanse) / referanse * 100 * 100) / 100;
}

} // namespace DekkSok
