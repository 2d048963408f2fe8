/*
 * Prints the tyre hotel's documents for the agreement and period the shared data module stands on.
 * The button functions check the state, ask or refuse, and save any status change before they call
 * Skriv, which reopens the document's query and so reads the saved values. Skriv then chooses
 * between a print form and a report file, and both get their datasets through the same binding.
 * SkrivFor first moves the data module to a given agreement and period, then takes the same path.
 */
#include "DekkhotellUtskrift.h"

#include "DekkhotellSesong.h"
#include "documents/DokumentEpost.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Installasjon.h"
#include "foundation/InnstillUtskrift.h"
#include "foundation/Maindatamodule.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace platform;

namespace DekkhotellUtskrift {

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The program's own changes pass the status locks; on again on every way out.
class Systemendring
{
public:
    explicit Systemendring(TMaindatamodule &m) : m_m(m) { m_m.EndretAvbruker = false; }
    // Sets the flag to true rather than back to its former value, so two of these must not be
    // nested: the inner one would switch the locks on while the outer one still writes.
    ~Systemendring() { m_m.EndretAvbruker = true; }
    Systemendring(const Systemendring &) = delete;
    Systemendring &operator=(const Systemendring &) = delete;

private:
    TMaindatamodule &m_m;
};

// The stem of both file names and the key of the print job, so a change here has to be matched by
// the files in the form folder and the entries in the form list.
const char *navn(Dokument d)
{
    switch (d) {
    case Dokument::Avtale:
        return "DekkhotellAvtale";
    case Dokument::Mottak:
        return "DekkhotellMottak";
    case Dokument::Utlevering:
        return "DekkhotellUtlevering";
    case Dokument::Merkelapper:
        break;
    }
    return "DekkhotellMerkelapper";
}

// Joined to the job name by Formularfil: Avtale gives "DekkhotellAvtale.DHA".
const char *ext(Dokument d)
{
    switch (d) {
    case Dokument::Avtale:
        return "DHA";
    case Dokument::Mottak:
        return "DHM";
    case Dokument::Utlevering:
        return "DHU";
    case Dokument::Merkelapper:
        break;
    }
    return "DHE";
}

QString iMappe(const QString &fil)
{
    return QDir(Installasjon().FormularPath).filePath(fil);
}

// Each table is tested for being open before it is asked for rows, and both must have one, as the
// callers read and edit the current period right after.
bool harPeriode(TMaindatamodule &m)
{
    return m.tblDHAvtale->isActive() && !m.tblDHAvtale->isEmpty() &&
           m.tblDHReservasjon->isActive() && !m.tblDHReservasjon->isEmpty();
}

// The field follows the table's current row, so a value needed after a refresh or a move must be
// read out first.
Field &rf(TMaindatamodule &m, const char *n)
{
    return m.tblDHReservasjon->fieldByName(QString::fromLatin1(n));
}

// Takes the time from the database server, so the stored times do not depend on the clock of the
// workstation.
QVariant naa(TMaindatamodule &m)
{
    return m.dbMain->scalar(S("select statement_timestamp()::timestamp"));
}

// The datasets a document's forms are written against.
report::DatasetBinding binding(TMaindatamodule &m, Dokument d)
{
    // Holds the data module by reference, so the binding must not outlive it.
    return [&m, d](report::Report &r) -> std::shared_ptr<void> {
        if (d == Dokument::Avtale || d == Dokument::Merkelapper)
            r.setDataset(S("qryDHAvtale"), m.qryDHAvtale);
        else
            r.setDataset(S("qryDHMottak"), m.qryDHMottak);
        if (d == Dokument::Merkelapper) {
            r.setDataset(S("tblDHReservasjon"), m.tblDHReservasjon);
            r.setDataset(S("tblDHDekk"), m.tblDHDekk);
        }
        if (platform::Query *innstill = InnstillUtskrift())
            r.setDataset(S("INNSTILL"), innstill);
        r.setConnection(m.dbMain.get());
        // Nothing extra has to be kept alive for the report, as the datasets belong to the data
        // module.
        return nullptr;
    };
}

void apneData(TMaindatamodule &m, Dokument d)
{
    Query &q = (d == Dokument::Avtale || d == Dokument::Merkelapper) ? *m.qryDHAvtale
                                                                      : *m.qryDHMottak;
    q.close();
    q.open();
}

} // namespace

QString Jobbnavn(Dokument d)
{
    return QString::fromLatin1(navn(d));
}

QString Formularfil(Dokument d)
{
    return Jobbnavn(d) + QLatin1Char('.') + QString::fromLatin1(ext(d));
}

QString Rapportfil(Dokument d)
{
    return Jobbnavn(d) + S(".qr2");
}

bool HarFormular(Dokument d)
{
    return QFile::exists(iMappe(Formularfil(d)));
}

bool Skriv(TMaindatamodule &m, TOrdreDataModule &om, Dokument d, bool forhandsvis,
           TOrdreUtskriftMiljo *miljo, bool visDialog)
{
    // The environment is the caller's own, else the main window's, else the plain one created
    // below.
    if (!miljo && Hovedvindu)
        miljo = Hovedvindu->Utskriftsmiljo();
    TOrdreUtskriftMiljo standard;
    TOrdreUtskriftMiljo &mj = miljo ? *miljo : standard;
    apneData(m, d);
    struct Lukk
    {
        TMaindatamodule &m;
        ~Lukk() { m.qryDHAvtale->close(); }
    } lukk{m};
    const auto bind = binding(m, d);
    // The form needs its file, a form list and an entry for the job in that list; if one of them
    // is lacking, the report file is used instead. This is also the one path that can return
    // false.
    if (HarFormular(d) && mj.FormularListe() && mj.FormularListe()->GetFormular(Jobbnavn(d)))
        return TOrdreUtskrift(om, &mj).PrintFormularet(-1, 1, true, visDialog, Jobbnavn(d),
                                                       iMappe(Formularfil(d)), bind, 20);
    const QString fil = QDir(Installasjon().FormularPath).filePath(Rapportfil(d));
    if (!QFile::exists(fil))
        throw Error(S("Finner ikke utskriftsfilen %1.").arg(fil));
    std::unique_ptr<report::Report> r;
    try {
        r = report::Report::loadFile(fil);
    } catch (const std::exception &) {
        throw Error(S("Utskriftsfilen %1 kan ikke leses.").arg(fil));
    }
    // The datasets must be bound before render reads them, and whatever the binding returns is
    // held until the function ends.
    std::shared_ptr<void> keep = bind(*r);
    const report::PageModel sider = r->render();
    // The preview returns before the printer test, so it works without a printer.
    if (forhandsvis) {
        mj.ForhandsvisOgVent(sider, Jobbnavn(d), TDokumentEpostValg{});
        return true;
    }
    if (!mj.HarSkriver())
        throw Error(S("Det er ingen skriver å skrive ut på."));
    // An Error passes on with its own message; the handler after it gives other exceptions a
    // Norwegian one, so the order of the two matters.
    try {
        mj.Skriv(sider, QString(), 0);
    } catch (const Error &) {
        throw;
    } catch (const std::exception &) {
        throw Error(S("Utskriften til skriveren feilet."));
    }
    return true;
}

bool SkrivFor(TMaindatamodule &m, TOrdreDataModule &om, int dhaId, int dhrId, Dokument d,
              bool forhandsvis, TOrdreUtskriftMiljo *miljo, bool visDialog)
{
    // Without the window the period and wheel tables may not be open yet.
    for (Dataset *ds : {static_cast<Dataset *>(m.tblDHReservasjon),
                        static_cast<Dataset *>(m.tblDHDekk)})
        if (!ds->isActive())
            ds->open();
    m.ApneDekkhotellAvtale(dhaId, true);
    // Without this stop the document would be printed for whichever period the table happened to
    // stand on.
    if (!m.tblDHReservasjon->locate(S("DHR_ID"), dhrId))
        throw Error(S("Finner ikke reservasjonen %1.").arg(dhrId));
    return Skriv(m, om, d, forhandsvis, miljo, visDialog);
}

void SkrivAvtale(TMaindatamodule &m, TOrdreDataModule &om, bool forhandsvis,
                 TOrdreUtskriftMiljo *miljo)
{
    Dataset &a = *m.tblDHAvtale;
    if (!a.isActive() || a.isEmpty())
        return;
    if (a.fieldByName(S("DHA_STATUS")).asInteger() > 2) {
        showMessage(S("Avtalen er avsluttet, den kan ikke skrives ut!"));
        return;
    }
    if (!askYesNo(S("Vil du skrive ut avtalen, og endre status til \"Skrevet ut\"?")))
        return;
    {
        Systemendring s(m);
        a.edit();
        // The status is only raised: 1 becomes 2 and 2 stays, while the printed date is renewed at
        // each printing.
        if (a.fieldByName(S("DHA_STATUS")).asInteger() < 2)
            a.fieldByName(S("DHA_STATUS")).setValue(2);
        a.fieldByName(S("DHA_DATO_SKREVET")).setValue(naa(m));
        a.post();
    }
    Skriv(m, om, Dokument::Avtale, forhandsvis, miljo);
}

void SkrivMottak(TMaindatamodule &m, TOrdreDataModule &om, bool forhandsvis,
                 TOrdreUtskriftMiljo *miljo)
{
    if (!harPeriode(m))
        return;
    if (rf(m, "DHR_STATUS").asInteger() > 2) {
        showMessage(S("Denne reservasjonen er allerede utlevert/fakturert, og kan ikke benyttes "
                      "som nytt mottak. Du må opprette en ny reservasjon!!"));
        return;
    }
    // Read before the agreement is refreshed below, as that can move the period table; the locate
    // then returns to the same period.
    const int dhrId = rf(m, "DHR_ID").asInteger();
    if (rf(m, "DHR_STATUS").asInteger() < 2) {
        Systemendring s(m);
        m.tblDHReservasjon->edit();
        rf(m, "DHR_STATUS").setValue(2);
        m.tblDHReservasjon->post();
    }
    m.tblDHAvtale->refresh();
    m.tblDHReservasjon->locate(S("DHR_ID"), dhrId);
    Skriv(m, om, Dokument::Mottak, forhandsvis, miljo);
}

void SkrivUtlevering(TMaindatamodule &m, TOrdreDataModule &om, DekkhotellSesong::Kopitilstand &k,
                     bool sporsmal, bool forhandsvis, TOrdreUtskriftMiljo *miljo)
{
    if (!harPeriode(m))
        return;
    if (sporsmal && !askYesNo(S("Vil du skrive ut kvittering for utleverte dekk?")))
        return;
    // Makes this period the source of the next KopierReservasjon, with its own location. It comes
    // after the question, so a no leaves the copy state as it was.
    k.kilde = rf(m, "DHR_ID").asString();
    k.lokasjon = rf(m, "DHR_DHL_ID").asString();
    {
        Systemendring s(m);
        m.tblDHReservasjon->edit();
        if (rf(m, "DHR_STATUS").asInteger() < 3)
            rf(m, "DHR_STATUS").setValue(3);
        // The first delivery date is kept when the receipt is printed again.
        if (rf(m, "DHR_DATO_UT").isNull())
            rf(m, "DHR_DATO_UT").setValue(naa(m));
        m.tblDHReservasjon->post();
    }
    Skriv(m, om, Dokument::Utlevering, forhandsvis, miljo);
}

void SkrivMerkelapper(TMaindatamodule &m, TOrdreDataModule &om, bool forhandsvis,
                      TOrdreUtskriftMiljo *miljo)
{
    if (!harPeriode(m))
        return;
    Skriv(m, om, Dokument::Merkelapper, forhandsvis, miljo);
}

} // namespace DekkhotellUtskrift
