/*
 * Turns the gateway's semicolon-separated answers into rows of two in-memory tables, one for parts
 * and one for labour times. Both readers split the answer into lines, gather what belongs to one
 * record and write it when the next record begins or the text ends, so the last record needs its
 * own write after the loop. LagDeler and LagArbeidstider must have defined and opened the tables
 * first, since the field sizes set there decide where texts are cut. The two filters compare a
 * vehicle with the values so stored.
 */
#include "RomnesKatalog.h"

#include "platform/Conversions.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"

#include <QLocale>
#include <cmath>

using namespace platform;

namespace RomnesKatalog {

namespace {

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kCrLf = QStringLiteral("\r\n");

// A text up to its first "<br>" (the whole text without one).
QString tilBr(const QString &s)
{
    const int i = s.indexOf(QStringLiteral("<br>"));
    return i < 0 ? s : s.left(i);
}

// The marker for an open end counts as not filled in, just as an empty text does: "190001" for a
// start, "999912" for an end.
bool fyltUt(const QString &s, const char *apent)
{
    return !s.isEmpty() && s != QLatin1String(apent);
}

// Expects yyyymm: "200105" becomes "2001.05", seven characters, which the fixed positions in
// AarsmodellPasser rely on.
QString aarMnd(const QString &s)
{
    return s.left(4) + QLatin1Char('.') + s.mid(4, 2);
}

// A decimal number as the gateway writes it, with point or comma; 0 when none.
double tall(const QString &s)
{
    bool ok = false;
    double v = s.trimmed().toDouble(&ok);
    if (!ok)
        v = QString(s.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}

void settStr(MemoryTable &t, const char *felt, const QString &v)
{
    Field &f = t.fieldByName(L(felt));
    // Cuts the text to the field's declared size. Size 0 means no limit, as for de_fritekst, which
    // is kept whole.
    f.setValue(f.size() > 0 ? v.left(f.size()) : v);
}

struct Del
{
    QStringList f;
    QString fritekst;
};

// Writes one part, or nothing: a line without a main group is dropped, and so is an article the
// shop cannot sell from its register.
void skrivDel(const Del &d, MemoryTable &t, const std::function<bool(const QString &)> &iReg)
{
    const QString hoved = Felt(d.f, 1).toUpper();
    if (hoved.isEmpty())
        return;
    const QString varenr = RensVarenr(Felt(d.f, 6));
    // Numbers beginning with EKS or STY are taken without asking the register. Without a callback
    // these are the only ones that get through.
    if (!varenr.startsWith(QLatin1String("EKS")) && !varenr.startsWith(QLatin1String("STY")) &&
        !(iReg && iReg(varenr)))
        return;
    t.append();
    t.fieldByName(L("RecNo")).setValue(t.recordCount() + 1);
    settStr(t, "ge_hovedgruppe", hoved);
    settStr(t, "ge_undergruppe", Felt(d.f, 2).toUpper());
    settStr(t, "ge_beskrivelse", Felt(d.f, 3));
    settStr(t, "ge_bruksomraade", Felt(d.f, 4));
    settStr(t, "de_alfa", Felt(d.f, 5));
    settStr(t, "de_varenr", varenr);
    settStr(t, "de_fra", Felt(d.f, 7));
    settStr(t, "de_til", Felt(d.f, 8));
    settStr(t, "de_kw", Felt(d.f, 9));
    settStr(t, "de_ccm", Felt(d.f, 10));
    settStr(t, "de_mcode", Felt(d.f, 11));
    // de_passerfra holds the whole formatted range, not just its start; de_passertil keeps the raw
    // end. The chassis and engine pairs below follow the same pattern.
    settStr(t, "de_passerfra", FormaterPasserFra(Felt(d.f, 12), Felt(d.f, 13)));
    settStr(t, "de_passertil", Felt(d.f, 13));
    const QString chassis = FormaterFraTil(Felt(d.f, 14), Felt(d.f, 15));
    settStr(t, "de_frachassi", chassis);
    settStr(t, "de_tilchassi", Felt(d.f, 15));
    const QString motor = FormaterFraTil(Felt(d.f, 16), Felt(d.f, 17));
    settStr(t, "de_framotor", motor);
    settStr(t, "de_tilmotor", Felt(d.f, 17));
    settStr(t, "de_motorkode", Felt(d.f, 18));
    settStr(t, "de_girkasse", Felt(d.f, 19));
    settStr(t, "de_montering", Felt(d.f, 20));
    const QString bilde = Felt(d.f, 21);
    // A picture reference shorter than four characters is stored as "0".
    settStr(t, "de_bilde", bilde.size() >= 4 ? bilde : L("0"));
    t.fieldByName(L("de_fritekst")).setValue(d.fritekst);
    // Drops the final line break, two characters, that LesDeleliste puts after each piece of text.
    QString andre = d.fritekst.size() >= 2 ? d.fritekst.left(d.fritekst.size() - 2) : QString();
    // Puts a labelled line in front of what is there, so the calls below run in reverse: the
    // engine code ends up on top and the free text at the bottom. When the field's 255 characters
    // are not enough, the end of the free text is what gets lost.
    const auto foran = [&andre](const QString &tekst, const QString &verdi) {
        if (verdi.isEmpty())
            return;
        andre = andre.isEmpty() ? tekst + verdi : tekst + verdi + kCrLf + andre;
    };
    foran(L("Fra/til mot.: "), motor);
    foran(L("Fra/til ch.: "), chassis);
    foran(L("Girka.: "), Felt(d.f, 19));
    foran(L("Mot.kode: "), Felt(d.f, 18));
    settStr(t, "de_fritekst2", andre);
    t.fieldByName(L("de_BehGrossist")).setValue(true);
    t.post();
}

struct Arbeid
{
    QString modell, tid, hoved, under, punkt, hovedtekst, undertekst, punkttekst, inkl, beskr;
    // A labour record is written only when all three category codes are present. This also keeps
    // the empty starting record from being written at the first line.
    bool komplett() const { return !hoved.isEmpty() && !under.isEmpty() && !punkt.isEmpty(); }
};

void skrivArbeid(const Arbeid &a, MemoryTable &t, double pakkefaktor)
{
    t.append();
    t.fieldByName(L("RecNo")).setValue(t.recordCount() + 1);
    settStr(t, "arb_modell", a.modell);
    t.fieldByName(L("arb_reptime")).setValue(tall(a.tid));
    // The adjusted time is stored beside the plain one: "1,5" with a factor of 1.2 gives 1.5 and
    // 1.8.
    t.fieldByName(L("arb_reptime_adj")).setValue(tall(a.tid) * pakkefaktor);
    settStr(t, "arb_maincat", a.hoved);
    settStr(t, "arb_subcat", a.under);
    settStr(t, "arb_itemcat", a.punkt);
    bool ok = false;
    // The number is padded to four digits before the text, so "12" gives "0012" and two blanks. A
    // code that is not a number gives "0000".
    const int hovednr = a.hoved.trimmed().toInt(&ok);
    settStr(t, "arb_maincattext",
            QStringLiteral("%1").arg(ok ? hovednr : 0, 4, 10, QLatin1Char('0')) + L("  ") +
                a.hovedtekst);
    settStr(t, "arb_subcattext", a.undertekst);
    settStr(t, "arb_itemcattext", a.punkttekst);
    t.fieldByName(L("arb_incjob")).setValue(a.inkl);
    settStr(t, "arb_jobdescript", a.beskr);
    settStr(t, "arb_molvextext", a.punkttekst);
    t.post();
}

// The pair is replaced before the single carriage return; the other way round each CRLF would
// become two line ends.
QStringList linjer(const QString &svar)
{
    QString s = svar;
    s.replace(kCrLf, QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s.split(QLatin1Char('\n'));
}

} // namespace

QStringList Felter(const QString &linje)
{
    return linje.split(QLatin1Char(';'));
}

QString Felt(const QStringList &felter, int i)
{
    return i >= 0 && i < felter.size() ? felter.at(i) : QString();
}

QString RensVarenr(const QString &varenr)
{
    return (varenr.left(4) + Conversions::FiksvareId(varenr.mid(4))).trimmed();
}

QString FormaterPasserFra(const QString &fra, const QString &til)
{
    // Three ways of saying no range at all give an empty text, which AarsmodellPasser lets through
    // for every year.
    if ((fra == QLatin1String("0") && til == QLatin1String("0")) || (fra.isEmpty() && til.isEmpty()) ||
        (fra == QLatin1String("190001") && til == QLatin1String("999912")))
        return QString();
    // Each branch puts the end at position 10: 7 + 3 characters with a start, 8 + 2 without.
    // "200105" with "999912" gives "2001.05 - " and seven blanks.
    const QString slutt = fyltUt(til, "999912") ? aarMnd(til) : QString(7, QLatin1Char(' '));
    QString r;
    if (fyltUt(fra, "190001"))
        r = aarMnd(fra) + L(" - ") + slutt;
    else
        r = QString(8, QLatin1Char(' ')) + L("- ") + slutt;
    return r.left(17);
}

QString FormaterFraTil(const QString &fra, const QString &til)
{
    if (fra.isEmpty() && til.isEmpty())
        return QString();
    if (!fra.isEmpty())
        return fra + L(" - ") + (til.isEmpty() ? QString(fra.size(), QLatin1Char(' ')) : til);
    return QString(til.size(), QLatin1Char(' ')) + L(" - ") + til;
}

bool MotorkodePasser(const QString &bilensKode, const QString &delensKode)
{
    const QString v = bilensKode.trimmed(), p = delensKode.trimmed();
    // The comparison is case-sensitive and ignores blanks around the codes: "ABC" fits "ABC, ABD",
    // and an unknown code on either side hides nothing.
    return v.isEmpty() || p.isEmpty() || p.contains(v) || v.contains(p);
}

bool AarsmodellPasser(const QString &passerFra, const QString &regAar)
{
    // Without a usable range or registration year there is nothing to compare, so the part is
    // shown.
    if (passerFra.size() <= 3 || regAar.size() <= 3)
        return true;
    // Four-digit years compare correctly as text. An open start is blanks, which sort before
    // digits and so pass as early enough; an open end needs its own test in the last line.
    const QString fra = passerFra.mid(0, 4), til = passerFra.mid(10, 4), reg = regAar.left(4);
    const bool fraFylt = !fra.trimmed().isEmpty(), tilFylt = !til.trimmed().isEmpty();
    // "2005.12 - 2001.05" is read as 2001 to 2005, both years included.
    if (fraFylt && tilFylt && fra > til)
        return til <= reg && reg <= fra;
    return fra <= reg && (til >= reg || til == QLatin1String("    ") || til.isEmpty());
}

// The sizes are limits that settStr applies. The 17 of de_passerfra is exactly the length
// FormaterPasserFra returns, so a smaller size would cut off the end month.
void LagDeler(MemoryTable &t)
{
    const auto s = [&t](const char *n, int size) {
        t.addField(L(n), QMetaType(QMetaType::QString), size);
    };
    t.addField(L("RecNo"), QMetaType(QMetaType::Int));
    s("ge_hovedgruppe", 255);
    s("ge_undergruppe", 255);
    s("ge_beskrivelse", 255);
    s("ge_bruksomraade", 255);
    s("de_alfa", 10);
    s("de_varenr", 50);
    s("de_fra", 10);
    s("de_til", 10);
    s("de_kw", 10);
    s("de_ccm", 50);
    s("de_mcode", 255);
    s("de_passerfra", 17);
    s("de_passertil", 10);
    s("de_frachassi", 255);
    s("de_tilchassi", 255);
    s("de_framotor", 255);
    s("de_tilmotor", 255);
    s("de_motorkode", 255);
    s("de_girkasse", 255);
    s("de_fritekst", 0);
    s("de_bilde", 255);
    s("de_montering", 100);
    s("de_fritekst2", 255);
    s("de_varenavn", 50);
    t.addField(L("de_info"), QMetaType(QMetaType::Bool));
    t.addField(L("de_BehGrossist"), QMetaType(QMetaType::Bool));
    t.addField(L("de_bildeGrafikk"), QMetaType(QMetaType::QByteArray));
    s("de_PrisBeh", 50);
    t.open();
}

void LagArbeidstider(MemoryTable &t)
{
    const auto s = [&t](const char *n, int size) {
        t.addField(L(n), QMetaType(QMetaType::QString), size);
    };
    t.addField(L("RecNo"), QMetaType(QMetaType::Int));
    s("arb_modell", 50);
    t.addField(L("arb_reptime"), QMetaType(QMetaType::Double)).setDisplayFormat(L("0.0"));
    s("arb_maincat", 5);
    s("arb_subcat", 5);
    s("arb_itemcat", 10);
    s("arb_maincattext", 100);
    s("arb_subcattext", 100);
    s("arb_itemcattext", 100);
    s("arb_incjob", 0);
    s("arb_jobdescript", 50);
    s("arb_molvextext", 100);
    t.addField(L("arb_reptime_adj"), QMetaType(QMetaType::Double)).setDisplayFormat(L("0.0"));
    t.open();
}

// A part is held in d until the next part line, because NY_LINJE lines after it still add to its
// free text.
void LesDeleliste(const QString &svar, MemoryTable &memDeler,
                  const std::function<bool(const QString &)> &iRegisteret)
{
    memDeler.emptyTable();
    bool venter = false;
    Del d;
    for (const QString &linje : linjer(svar)) {
        if (linje.isEmpty())
            continue;
        if (linje.left(8) == QLatin1String("NY_LINJE")) {
            // A continuation line before the first part has nothing to belong to and is skipped.
            if (venter)
                d.fritekst += tilBr(linje) + kCrLf;
            continue;
        }
        if (venter)
            skrivDel(d, memDeler, iRegisteret);
        d = Del();
        d.f = Felter(linje);
        d.fritekst = tilBr(Felt(d.f, 22)) + kCrLf;
        venter = true;
    }
    if (venter)
        skrivDel(d, memDeler, iRegisteret);
    memDeler.first();
}

void LesArbeidstider(const QString &svar, MemoryTable &memArbTider, double pakkefaktor)
{
    memArbTider.emptyTable();
    Arbeid a;
    for (const QString &linje : linjer(svar)) {
        if (linje.trimmed().isEmpty())
            continue;
        const QStringList f = Felter(linje);
        const QString n7 = Felt(f, 7).toUpper(), n8 = Felt(f, 8), n9 = Felt(f, 9);
        // Lines with the same three texts are one job. Their included work is joined with " - ",
        // while the other values are those of the last line read.
        if (a.komplett() && (n7 != a.hovedtekst || n8 != a.undertekst || n9 != a.punkttekst)) {
            skrivArbeid(a, memArbTider, pakkefaktor);
            a.inkl.clear();
        }
        a.modell = Felt(f, 2).toUpper();
        a.tid = Felt(f, 3).toUpper();
        a.hoved = Felt(f, 4).toUpper();
        a.under = Felt(f, 5).toUpper();
        a.punkt = Felt(f, 6).toUpper();
        a.hovedtekst = n7;
        a.undertekst = n8;
        a.punkttekst = n9;
        const QString inkl = Felt(f, 10);
        a.inkl = a.inkl.isEmpty() ? inkl : a.inkl + L(" - ") + inkl;
        // The description ends at the first break tag, whether written in small or capital
        // letters.
        QString beskr = Felt(f, 11);
        int i = beskr.indexOf(L("<br>"));
        if (i >= 0)
            beskr = beskr.left(i);
        i = beskr.indexOf(L("<BR>"));
        if (i >= 0)
            beskr = beskr.left(i);
        a.beskr = beskr;
    }
    if (a.komplett())
        skrivArbeid(a, memArbTider, pakkefaktor);
    memArbTider.first();
}

double AvrundEnDesimal(double v)
{
    // On the tenths as a whole number first, so that 1.25 stored as 1.2499... still halves.
    const double t = std::round(v * 10 * 1e6) / 1e6;
    // nearbyint follows the current rounding mode, by default halves to even: 1.35 becomes 13.5
    // tenths, then 14, and gives 1.4.
    return std::nearbyint(t) / 10;
}

} // namespace RomnesKatalog
