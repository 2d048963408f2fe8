/*
 * Collects the amounts of an export as postings and makes a voucher add up to its total. The
 * postings lie in a vector, and a hash index from their key to their position finds the one an
 * amount belongs to; whatever moves postings must therefore rebuild the index, as SortCollection
 * does. The Balance functions come after the amounts have been added: they sum the parts in whole
 * cents and move what is missing onto the last part summed. They differ in the rounding function,
 * the amount column, the kinds summed and whether each part keeps its rounded value.
 */
#include "accounting/Accounts.h"

#include "accounting/EksportFelt.h"
#include "foundation/Innstill.h"
#include "platform/connection.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

TKontoOppsett TKontoOppsett::FraInnstill()
{
    const TInnstill in = Innstill();
    TKontoOppsett k;
    k.Debitorer = in.IN_STDDEBITORER().text();
    k.Kontant = in.IN_STDCASH().text();
    k.Kort = in.IN_STDCARD().text();
    k.Oreavrunding = in.IN_STDDESROUNDING().text();
    k.UtgMva = in.IN_STDUTGMVA().text();
    k.SalgPliktig = in.IN_STDACCOUNTSALESVAT().text();
    k.SalgFritt = in.IN_STDACCOUNTSALESVATFREE().text();
    k.Verksted = in.IN_STDVERKSTED().text();
    k.VerkstedFritt = in.IN_STDVERKSTEDFRITT().text();
    k.Frakt = in.IN_STDFRAKT().text();
    k.FraktFritt = in.IN_STDFRAKTFRITT().text();
    k.Rabatt = in.IN_STDRABATT().text();
    k.RabattFritt = in.IN_STDRABATTFRITT().text();
    return k;
}

// A name that is null in the table becomes an empty string here, and AddToAccount then keeps the
// name its caller gave.
QHash<QString, QString> LesSalgskontoNavn(platform::Connection &db)
{
    QHash<QString, QString> navn;
    QSqlQuery q = db.exec(QStringLiteral("select sk_konto::text, sk_navn::text from salgskonto"));
    while (q.next())
        navn.insert(q.value(0).toString(), q.value(1).toString());
    return navn;
}

void TAccounts::AddToAccount(double Amount, double EksVatAmount, const QString &Account,
                             const QString &AccountName, QChar VatCode, TAccountType AccountType,
                             int AccountDep, int AccountPro, const QString &AccountObj)
{
    // Codes 1 and 3 end up in the same posting, since the code is part of the key.
    if (VatCode == QLatin1Char('1'))
        VatCode = QLatin1Char('3');
    QString konto = Account;
    // Only sales fall back on the accounts of the setup; other kinds keep an empty account.
    if (AccountType == atSales && konto.isEmpty())
        konto = VatCode == QLatin1Char('0') ? m_oppsett.SalgFritt : m_oppsett.SalgPliktig;
    QString navn = AccountName;
    // Done before the key is made: two callers with different names for one registered account
    // still meet in one posting.
    if (const auto it = m_navn.constFind(konto); it != m_navn.cend() && !it->isEmpty())
        navn = *it;
    // The kind is not part of the key. An amount of another kind joins the existing posting, which
    // keeps the kind it was made with.
    const Nokkel n{konto, navn, AccountObj, VatCode, AccountDep, AccountPro};
    auto funnet = m_indeks.constFind(n);
    if (Amount == 0.0 && EksVatAmount == 0.0)
        return;
    int i;
    if (funnet == m_indeks.cend()) {
        TAccountItem p;
        p.AccountType = AccountType;
        p.fAccount = konto;
        p.fAccountName = navn;
        p.fVatCode = VatCode;
        p.fDepartment = AccountDep;
        p.fProject = AccountPro;
        p.fObject = AccountObj;
        p.fSorting = QString::number(AccountDep) + konto;
        m_items.push_back(p);
        // A position rather than a pointer, because push_back may move the whole vector.
        i = int(m_items.size()) - 1;
        m_indeks.insert(n, i);
    } else {
        i = *funnet;
    }
    m_items[size_t(i)].fAmount += Amount;
    m_items[size_t(i)].fEksVatAmount += EksVatAmount;
}

void TAccounts::AddPosting(const TAccountItem &p)
{
    // The key is taken as it stands, without the code change, account fallback and name lookup of
    // AddToAccount.
    const Nokkel n{p.fAccount, p.fAccountName, p.fObject, p.fVatCode, p.fDepartment, p.fProject};
    const auto funnet = m_indeks.constFind(n);
    if (funnet == m_indeks.cend()) {
        m_items.push_back(p);
        m_indeks.insert(n, int(m_items.size()) - 1);
        return;
    }
    m_items[size_t(*funnet)].fAmount += p.fAmount;
    m_items[size_t(*funnet)].fEksVatAmount += p.fEksVatAmount;
}

void TAccounts::SortCollection()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TAccountItem &a, const TAccountItem &b) {
                         return QString::compare(a.fSorting, b.fSorting, Qt::CaseSensitive) < 0;
                     });
    // Sorting moves the postings, so the stored positions no longer fit.
    indekser();
}

void TAccounts::Clear()
{
    m_items.clear();
    m_indeks.clear();
}

void TAccounts::indekser()
{
    m_indeks.clear();
    for (int i = 0; i < int(m_items.size()); ++i) {
        const TAccountItem &p = m_items[size_t(i)];
        const Nokkel n{p.fAccount, p.fAccountName, p.fObject,
                       p.fVatCode, p.fDepartment,  p.fProject};
        // If several postings have the same key, the first one receives later amounts.
        if (!m_indeks.contains(n))
            m_indeks.insert(n, i);
    }
}

namespace {

qint64 ore(double kroner)
{
    // Rounds instead of truncating: 0.29 * 100 is slightly below 29 as a double and would be cut
    // to 28.
    return qint64(std::llround(kroner * 100.0));
}

bool summeres(TAccountType t, bool medAndre)
{
    return t == atSales || t == atDecimalRounding || (medAndre && t == atOther);
}

// Sums the parts as cents, rounded by `avrund`; with `skrivTilbake` each part takes its
// rounded value. Returns the index of the last part summed (-1: none).
int summer(TAccounts &a, bool medAndre, bool netto, double (*avrund)(double, int),
           bool skrivTilbake, qint64 &sumOre)
{
    sumOre = 0;
    int siste = -1;
    for (int i = 0; i < a.Count(); ++i) {
        TAccountItem &p = a[i];
        if (!summeres(p.AccountType, medAndre))
            continue;
        double &v = netto ? p.fEksVatAmount : p.fAmount;
        const double r = avrund(v, 2);
        if (skrivTilbake)
            v = r;
        sumOre += ore(r);
        siste = i;
    }
    return siste;
}

// Example: three parts of 33.33 sum to 9999 cents. With T = -100.00 the difference is (-10000 +
// 9999) / 100 = -0.01, and taking it off makes the last part 33.34, so the sum is 100.00.
void balanser(TAccounts &a, double T, bool medAndre, bool netto, double (*avrund)(double, int),
              bool skrivTilbake)
{
    qint64 sumOre = 0;
    const int siste = summer(a, medAndre, netto, avrund, skrivTilbake, sumOre);
    // No posting of the summed kinds: nothing can carry the difference, and the list stays as it
    // is.
    if (siste < 0)
        return;
    const qint64 tOre = ore(RoundHalfAwayFromZero(T, 2));
    if (tOre == -sumOre)
        return;
    // T - (-sum), in cents, taken off the last summed posting.
    const double differanse = double(tOre + sumOre) / 100.0;
    TAccountItem &p = a[siste];
    double &v = netto ? p.fEksVatAmount : p.fAmount;
    v = RoundHalfAwayFromZero(avrund(v, 2) - differanse, 2);
}

} // namespace

// Only the posting that takes the difference is changed; the others keep their unrounded amounts.
void BalanceVoucherByText(TAccounts &accounts, double T)
{
    balanser(accounts, T, false, false, &RoundHalfAwayFromZero, false);
}

void BalanceVoucherInCents(TAccounts &accounts, double T)
{
    balanser(accounts, T, false, false, &RoundHalfToEven, false);
}

// Works on the amounts without VAT and also counts atOther. Every part summed is rewritten
// rounded, even when the total already fits; fAmount is left alone.
void BalanceVoucherNet(TAccounts &accounts, double T)
{
    balanser(accounts, T, true, true, &RoundHalfToEven, true);
}

void BalanceVoucherRounded(TAccounts &accounts, double T)
{
    balanser(accounts, T, false, false, &RoundHalfToEven, true);
}
