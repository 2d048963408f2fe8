#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <vector>

namespace platform {
class Connection;
}

// The postings of an export run: amounts on ledger accounts, each with a VAT code, a
// department, a project and an object, merged per account.

enum TAccountType { atSales = 0, atCash = 1, atOther = 2, atDecimalRounding = 3 };

struct TAccountItem
{
    TAccountType AccountType = atSales;
    double fAmount = 0;       // including VAT; positive on the kind's own side
    double fEksVatAmount = 0; // without VAT
    QString fVaregruppe;
    QString fAccount;
    QString fAccountName;
    QChar fVatCode = QLatin1Char(' '); // "0" free, "3" liable, " " none
    int fDepartment = 0;
    int fProject = 0;
    QString fObject;
    QString fSorting; // department as text followed by the account
};

// The ledger accounts of the page "Konto oppsett", as the run reads them at its start.
struct TKontoOppsett
{
    QString Debitorer, Kontant, Kort, Oreavrunding, UtgMva, SalgPliktig, SalgFritt, Verksted,
        VerkstedFritt, Frakt, FraktFritt, Rabatt, RabattFritt;
    // From the shop's settings row.
    static TKontoOppsett FraInnstill();
};

// The names of the sales accounts (SALGSKONTO), read once per run.
QHash<QString, QString> LesSalgskontoNavn(platform::Connection &db);

class TAccounts
{
public:
    TAccounts() = default;
    TAccounts(const TKontoOppsett &oppsett, QHash<QString, QString> salgskontoNavn)
        : m_oppsett(oppsett), m_navn(std::move(salgskontoNavn))
    {}

    // Adds the amounts to the posting with the same account, VAT code, name, department,
    // project and object, or makes it; nothing when both amounts are exactly 0.
    void AddToAccount(double Amount, double EksVatAmount, const QString &Account,
                      const QString &AccountName, QChar VatCode, TAccountType AccountType,
                      int AccountDep, int AccountPro, const QString &AccountObj);
    // Adds a posting of another list (its account and name as that list made them) to the
    // one with the same key, or appends it; kept also when its amounts sum to 0.
    void AddPosting(const TAccountItem &p);
    // Stable sort by fSorting as text ("103000" before "23000").
    void SortCollection();

    const TKontoOppsett &oppsett() const { return m_oppsett; }
    const QHash<QString, QString> &salgskontoNavn() const { return m_navn; }

    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    TAccountItem &operator[](int i) { return m_items[size_t(i)]; }
    const TAccountItem &operator[](int i) const { return m_items[size_t(i)]; }
    std::vector<TAccountItem>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TAccountItem>::const_iterator end() const { return m_items.end(); }
    std::vector<TAccountItem> &items() { return m_items; }
    void Clear();

private:
    struct Nokkel
    {
        QString konto, navn, objekt;
        QChar mva;
        int avdeling, prosjekt;
        bool operator==(const Nokkel &o) const
        {
            return konto == o.konto && navn == o.navn && objekt == o.objekt && mva == o.mva &&
                   avdeling == o.avdeling && prosjekt == o.prosjekt;
        }
    };
    friend size_t qHash(const Nokkel &k, size_t seed)
    {
        return qHashMulti(seed, k.konto, k.navn, k.objekt, k.mva, k.avdeling, k.prosjekt);
    }
    void indekser();

    TKontoOppsett m_oppsett;
    QHash<QString, QString> m_navn;
    std::vector<TAccountItem> m_items;
    QHash<Nokkel, int> m_indeks;
};

// Making a voucher's postings add up to its invoice total T (the credit side's sign):
// the cent-rounded parts of the summed kinds must give -T; a difference is taken off the
// last posting of those kinds.
void BalanceVoucherByText(TAccounts &accounts, double T);
void BalanceVoucherInCents(TAccounts &accounts, double T);
void BalanceVoucherNet(TAccounts &accounts, double T);
void BalanceVoucherRounded(TAccounts &accounts, double T);
