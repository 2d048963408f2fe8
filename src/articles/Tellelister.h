#pragma once

#include "shared/GenericReportQR.h"

#include <QString>
#include <functional>
#include <memory>

class TVaretelling;
namespace platform {
class Connection;
class Query;
} // namespace platform

// The count list ("Telleliste", a box per line to write the counted quantity in) and
// the stock list ("Beholdning-/lagerverdi liste", counted and theoretical figures with
// their values) of one count, over qryVaretelling.
class TfrmTellelisteQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    // `beholdningsliste`: the stock list, else the count list.
    TfrmTellelisteQR(platform::Connection *db, bool beholdningsliste, bool sentralstyrt,
                     QWidget *parent = nullptr);
    ~TfrmTellelisteQR() override;

    // The count, the first answer (lines without stock too), grouping by article group
    // (else by location) and sorting by name (else by number).
    void Velg(int vhId, bool alle, bool perVaregruppe, bool etterNavn);
    std::unique_ptr<platform::Query> qryVaretelling;
    bool Beholdningsliste = false;
};

// The count list of a centrally managed shop, straight from the count window's lines.
class TfrmTelleliste_Sentralstyrt : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmTelleliste_Sentralstyrt(TVaretelling &telling, QWidget *parent = nullptr);
};

// "Mankoliste": the articles whose stock does not cover what open orders of their
// department hold, per supplier.
class TfrmMankoListeQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmMankoListeQR(platform::Connection *db = nullptr, QWidget *parent = nullptr);
    ~TfrmMankoListeQR() override;
    // The question about quotes, the query and the preview.
    void Execute() override;
    // `fraStatus`: 1 with quotes, else 2.
    void Apne(int fraStatus);
    std::unique_ptr<platform::Query> qryData;
};

// The subtitle of a count's lists.
QString TellelisteUndertittel(bool beholdningsliste, int vhId, const QDateTime &dato,
                              const QString &gruppe);

// The print menu's two lists of the count shown: the questions, then the preview.
void SkrivTellingsliste(TVaretelling &telling, bool beholdningsliste, QWidget *parent);
// The main window's "Mankoliste".
void actiMankoListeExecute();

// How a finished report is shown: the preview by default; tests put their own here.
extern std::function<void(TfrmGenericReportQR &)> TellelisteVisning;
