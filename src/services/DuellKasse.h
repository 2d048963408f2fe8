#pragma once

#include "foundation/InnstillKommandoer.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace platform {
class Dataset;
class Query;
} // namespace platform

// The client of the Duell cash system: the access token, one operation per service
// call, the JSON bodies built from the rows of the scratch queries qryGeneral2 and
// qryGeneralDuell of Maindatamodule, and the write-back of the ids the service hands
// out. Every call waits for its answer; each shows its own failure.
class TDuellKasse : public IDuellKasse
{
public:
    // The row sets that feed the bodies; the last column is the shop's key.
    enum class Radsett {
        KjenteVaregrupper,
        NyeVaregrupper,
        KjenteVarer,
        NyeVarer,
        Ordrehode,
        Ordrelinjer,
        VaregruppeKontoer,
        KjenteVaregruppeKontoer
    };

    void NullstillToken() override;
    QString GetValidDuellToken() override;
    QString GetDuellToken();
    // The token held and when it was asked for (a token is used for two days from then);
    // tests set them.
    const QString &Token() const { return m_token; }
    const QDateTime &TokenHentet() const { return m_tokenTid; }
    void SettToken(const QString &token, const QDateTime &hentet);

    bool PutDuellCustomer();
    bool UpdateProductCategories();
    bool PostProductCategories();
    bool PostProductCategoriesAccounts(const QString &EksternId) override;
    bool UpdateProductCategoriesAccounts() override;
    bool SetAllPruductsActive();
    bool UpdateProductVa_Eksternid();
    bool PostProducts();
    bool PostWorkorder();

    QString QueryToJson();
    QString DuellQueryToJson();

    // Opens qryGeneral2 with a row set of the order; the number of rows.
    int AapneRadsett(Radsett radsett, int orId);

    // The objects of a query's rows, the last column left out, separated by ",".
    static QString JsonObjekter(platform::Dataset &q);
    // The SQL of a row set (parameters :id and, for the accounts, :ekstern).
    static QString RadsettSql(Radsett radsett);
    // Opens a scratch query with a statement and bound values; the number of rows.
    static int AapneMedVerdier(platform::Query &q, const QString &sql, const QVariantMap &verdier);

private:
    // The token request; false when the request failed (shown and logged).
    bool hentToken(QString &token);

    // Kept by this client alone, for the run of the program.
    QString m_token;
    QDateTime m_tokenTid;
};

// The process's client; the settings window reaches it through setDuellKasse.
TDuellKasse &DuellKasse();
