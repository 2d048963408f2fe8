#include "accounting/Bilagsdriver.h"

#include "accounting/EksportFelt.h"
#include "accounting/frmPelo9.h"
#include "orders/EksportFil.h"
#include "platform/prompt.h"

#include <cmath>

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TFelt Fast(int nr, const char *verdi, bool fnutt, int bredde, char fyll)
{
    const QString v = QString::fromUtf8(verdi);
    return TFelt{nr, bredde, fyll, fnutt, [v](const TBilagslinje &) { return v; }};
}

QString BilagsLinje(const TLinjeoppsett &oppsett, const TBilagslinje &linje)
{
    QString ut;
    ut.reserve(512);
    for (size_t i = 0; i < oppsett.size(); ++i) {
        const TFelt &f = oppsett[i];
        QString v = f.kilde(linje);
        if (f.fnutt)
            v = EksportFil::Felt(v, QLatin1Char('"'), QLatin1Char('\''));
        else
            v = EksportFil::Felt(v, QLatin1Char(','), QLatin1Char(' '));
        if (f.bredde > 0)
            v = PadField(f.bredde, QString(QLatin1Char(f.fyll)), v, f.fyll != '0');
        if (f.fnutt) {
            ut += QLatin1Char('"');
            ut += v;
            ut += QLatin1Char('"');
        } else {
            ut += v;
        }
        if (i + 1 < oppsett.size())
            ut += QLatin1Char(',');
    }
    return ut;
}

void BuildPositiveSalesPostings(platform::Connection &db, const QSqlRecord &rad,
                                bool bFirstRecordInOrder, const TPositivSalg &valg,
                                TAccounts &journal, TAccounts &bilag)
{
    const TKontoOppsett &k = journal.oppsett();
    auto d = [&](const char *f) { return rad.value(S(f)).toDouble(); };
    auto i = [&](const char *f) { return rad.value(S(f)).toInt(); };
    const int avdeling = i("or_ra_id");
    const int prosjekt = i("ol_pr_id");
    const QString objekt = rad.value(S("ol_ob_id")).toString();
    auto begge = [&](double belop, double netto, const QString &konto, const QString &navn,
                     QChar mva, TAccountType type, int avd, int pro, const QString &obj) {
        journal.AddToAccount(belop, netto, konto, navn, mva, type, avd, pro, obj);
        bilag.AddToAccount(belop, netto, konto, navn, mva, type, avd, pro, obj);
    };
    if (bFirstRecordInOrder) {
        const double debitor = d("ordresuminklmva") + d("or_oreavrunding") - d("or_betalt");
        journal.AddToAccount(debitor, valg.debitorNetto ? debitor : 0, k.Debitorer,
                             S("Debitorer"), QLatin1Char(' '), atCash,
                             valg.debitorAvdeling ? avdeling : 0, 0, QString());
        AddPaymentPostings(db, i("or_id"), QLatin1Char('0'), journal);
        AddPaymentPostings(db, i("or_id"), QLatin1Char('0'), bilag);
        const double avrunding = d("or_oreavrunding");
        begge(avrunding, valg.avrundingNetto ? avrunding : 0, k.Oreavrunding, S("Øreavrunding"),
              QLatin1Char('0'), atDecimalRounding, valg.avrundingAvdeling ? avdeling : 0, 0,
              QString());
        const bool fritt = i("or_mvaberegnes") < 1;
        const QChar ordreMva = QString::number(i("or_mvaberegnes")).at(0);
        // Small remainders of material, freight and discount are not posted.
        if (std::fabs(d("or_arbeid")) > 0.1)
            begge(d("or_arbeid"), d("or_arbeideksmva"), fritt ? k.VerkstedFritt : k.Verksted,
                  S("Verkstedmateriell"), ordreMva, atSales, avdeling, prosjekt, objekt);
        if (std::fabs(d("or_frakt")) > 0.1)
            begge(d("or_frakt"), d("or_frakteksmva"), fritt ? k.FraktFritt : k.Frakt, S("Frakt"),
                  ordreMva, atSales, avdeling, prosjekt, objekt);
        if (std::fabs(d("or_rabatt")) > 0.1)
            begge(-d("or_rabatt"), -d("or_rabatteksmva"), fritt ? k.RabattFritt : k.Rabatt,
                  S("Rabatter"), ordreMva, atSales, avdeling, prosjekt, objekt);
    }
    const int mvakode = i("ol_mvakode");
    const QString konto = mvakode < 1 ? rad.value(S("vg_salgskonto_fritt")).toString()
                                      : rad.value(S("vg_salgskonto")).toString();
    begge(d("gruppesum"), d("gruppesumeksmva"), konto.trimmed(),
          valg.salgGruppenavn ? rad.value(S("vg_navn")).toString() : S("Salgskonto"),
          QString::number(mvakode).at(0), atSales, avdeling, prosjekt, objekt);
}

TBilag LesBilag(const QSqlRecord &rad, const QString &klientkode, const QString &klientnavn)
{
    TBilag b;
    b.rad = rad;
    auto t = [&](const char *f) { return rad.value(S(f)).toString(); };
    b.orId = rad.value(S("or_id")).toInt();
    b.kuId = rad.value(S("or_ku_id")).toInt();
    b.fakturanr = t("or_fakturanr");
    b.fakturadato = rad.value(S("or_fakturadato")).toDate();
    b.forfallsdato = rad.value(S("or_forfallsdato")).toDate();
    b.sumInklMva = rad.value(S("ordresuminklmva")).toDouble();
    b.T = b.sumInklMva + rad.value(S("or_oreavrunding")).toDouble();
    b.betalt = rad.value(S("or_betalt")).toDouble();
    b.kid = t("kid");
    b.factoring = t("kontantellerkreditt") == S("Kreditt") &&
                  rad.value(S("ku_tilregnskap")).toInt() == 1 && !klientkode.isEmpty();
    if (b.factoring) {
        b.kundekonto = klientkode;
        b.navn = klientnavn;
    } else {
        b.kundekonto = t("or_ku_id");
        b.navn = t("ku_navn");
        b.adresse1 = t("ku_adresse1");
        b.adresse2 = t("ku_adresse2");
        b.postnummer = t("ku_postnummer");
        b.poststed = t("poststed");
        b.telefon = t("ku_telefon");
    }
    return b;
}

QString KundenummerForLangt(const QString &fakturanr, const QString &program)
{
    return S("Fakturanr. ") + fakturanr +
           S(" har et kundenummer på mer enn 9 siffer! Bilaget blir ikke eksportert, da ") +
           program +
           S(" kan maks ha 9 siffer i kundenummer! Noter fakturanummeret, og før det manuelt!");
}

void Bilagsvis(TEksportFormat &format, const TBilagsformat &bf,
               const std::function<TAccounts &()> &bilagsliste)
{
    // The invoice in hand; its voucher is completed once its last row has been read.
    struct Tilstand
    {
        TBilag bilag;
        bool iGang = false;
        bool skrives = false;
    };
    auto tilstand = std::make_shared<Tilstand>();
    auto fullfor = [tilstand, bf, bilagsliste] {
        if (tilstand->iGang && tilstand->skrives) {
            bf.avslutt(tilstand->bilag);
            bilagsliste().Clear();
        }
        tilstand->iGang = false;
    };
    format.perRad = [tilstand, bf, fullfor, bilagsliste](TEksportDriver &d,
                                                         const QSqlRecord &rad, bool forste) {
        if (forste) {
            fullfor();
            tilstand->bilag = LesBilag(rad, bf.klientkode, bf.klientnavn);
            tilstand->bilag.kontoer = bilagsliste().oppsett();
            tilstand->iGang = true;
            const TBilag &b = tilstand->bilag;
            QString melding;
            if (rad.value(S("or_ku_id")).toString().size() > 9)
                melding = KundenummerForLangt(b.fakturanr, bf.program);
            else if (bf.hoppOver)
                melding = bf.hoppOver(b);
            tilstand->skrives = melding.isEmpty();
            if (!tilstand->skrives)
                platform::showMessage(melding);
            else
                d.Skrevet(b.orId, b.kuId);
        }
        if (tilstand->skrives)
            bf.rad(tilstand->bilag, rad, forste);
    };
    format.etterSiste = [fullfor](TEksportDriver &) { fullfor(); };
}
