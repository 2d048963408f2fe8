/*
 * Carries out the commands of the order header: looking up a registration number, vehicle notes,
 * the pop-up menu, appointments, history, the time clock and the tyre hotel. The current order is
 * read and changed through m_om, the database is asked through m_c, and windows and outside
 * lookups go through m_tj, which the caller may replace. Regnr and orId answer with an empty
 * string and -1 when there is no order, and the commands build on that. The state shown for a
 * number is gathered in dbedKundensRefChange, which sbBilInfoClick runs again once the note is
 * stored.
 */
#include "OrdreHodeKommando.h"

#include "HistorikkAction.h"
#include "OrdreDataModule.h"
#include "foundation/Formater.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "frmHistorikk.h"
#include "frmMotorvogn.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QAction>
#include <QSqlQuery>

using namespace platform;

namespace {

// Reads each byte as one Latin-1 character, so it suits plain ASCII literals. Text with Norwegian
// letters goes through S instead, as in the menu text for searching orders placed.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

const QMetaType kText = QMetaType::fromType<QString>();

// Queries given this map must name their placeholder :regnr.
QVariantMap regnrParam(const QString &regnr)
{
    return {{L("regnr"), regnr}};
}

// The customer's vehicles: numbers of the customer's orders whose latest order by an
// owner-customer is the customer's own, not left out of the inspection mail-outs.
const char *kKundeBilregnr = R"(
select trim(o1.or_bilregnr) || ' - ' || trim(bm_navn) || ' ' || coalesce(trim(tg_modellnavn), '')
  as or_bilregnr
  from ordre o1
  join motorvogn on mv_regnr = o1.or_bilregnr
  join typegodkjenning on mv_tg_id = tg_id
  join bilmerke on tg_merkekode = bm_typegodmerkeid
 where o1.or_ku_id = :ku_id
   and trim(coalesce(o1.or_bilregnr, '')) <> ''
   and o1.or_ku_id = (select o2.or_ku_id
                        from ordre o2
                        join kunde on ku_id = o2.or_ku_id
                       where o2.or_bilregnr = o1.or_bilregnr and ku_ikke_bileier = 0
                       order by o2.or_id desc
                       limit 1)
   and not exists (select 1 from ekskluderpkkregnr where epr_regnr = o1.or_bilregnr)
 group by o1.or_bilregnr, bm_navn, tg_modellnavn
 order by 1
)";

} // namespace

int TOrdreHodeTjenester::RegnrLengde() const
{
    return Formater().RegnrLengde;
}

TfrmHistorikk *TOrdreHodeTjenester::VisHistorikk()
{
    // The result may be null: without a main window, or when the command is missing or disabled
    // and no history window exists already. Callers must test it.
    if (!Hovedvindu)
        return nullptr;
    // The window as the main window's history command shows it (a command the user
    // may not run shows nothing); the header searches it itself.
    QAction *a = Hovedvindu->action(L("actiHistorikk"));
    if (!a || !a->isEnabled())
        return frmHistorikk;
    return &VisHistorikkVindu();
}

// A null tjenester selects the built-in m_default. One that is passed in is kept as a pointer, so
// it must outlive this object.
TOrdreHodeKommando::TOrdreHodeKommando(TOrdreDataModule &om, Connection &c,
                                       TOrdreHodeTjenester *tjenester)
    : m_om(om), m_c(c), m_tj(tjenester ? tjenester : &m_default)
{}

QString TOrdreHodeKommando::regnr() const
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        return QString();
    // The number is returned untrimmed; callers that need it trimmed do so themselves.
    return h.fieldByName(L("OR_BILREGNR")).asString();
}

int TOrdreHodeKommando::orId() const
{
    Query &h = *m_om.tblOrdre;
    // -1 means no current order, and the appointment commands pass it on as it is.
    if (!h.isActive() || h.isEmpty())
        return -1;
    return h.fieldByName(L("OR_ID")).asInteger();
}

QString TOrdreHodeKommando::BilMerknad(const QString &regnr)
{
    // A vehicle without a row gives an empty string, the same as having no note. This fits
    // sbBilInfoClick, which deletes the row when the note is blank.
    return m_c
        .scalar(L("select mot_info from motorvogn_tillegg where mot_regnr = :regnr"),
                regnrParam(regnr))
        .toString();
}

// ---------------------------------------------------------------- registration number

TRegnrTilstand TOrdreHodeKommando::dbedKundensRefChange(const QString &nr)
{
    // Works in two parts: the vehicle lookup needs a number of full length, while the tyre hotel
    // part at the end runs for any number that is not empty.
    TRegnrTilstand t;
    if (nr.length() == m_tj->RegnrLengde()) {
        // Tells the caller that the lookup ran and that the vehicle information and PKK fields
        // below were filled in.
        t.Oppslag = true;
        // Comes first because the queries below read motorvogn, which this call may have filled.
        m_tj->LastNedOgOpprettMV(nr, false);
        const QVariant land = Innstill(&m_c).IN_LANDKODE().value();
        // The Swedish lookup is a second attempt, made only when the tyre module is installed, the
        // country is SE, a user is set up and the vehicle is still not in motorvogn. The database
        // is asked last, so the query is skipped when a setting already rules it out.
        if (m_om.Context()->DekkInstalled() &&
            land.toString().compare(L("SE"), Qt::CaseInsensitive) == 0 &&
            !Innstill(&m_c).IN_BRUKER_BILVISION().text().trimmed().isEmpty() &&
            !m_c.scalar(L("select exists (select 1 from motorvogn where mv_regnr = :regnr)"),
                        regnrParam(nr))
                 .toBool())
            m_tj->FinnRegnrBilvision(nr, L("Teknikfraga"));

        t.BilInfoVarsel =
            m_c.scalar(L("select exists (select 1 from motorvogn_tillegg where mot_regnr = "
                         ":regnr)"),
                       regnrParam(nr))
                .toBool();
        t.BilInfoTekst = t.BilInfoVarsel ? L("!!!") : L("....");

        const QString siste4 =
            m_c.scalar(L("select right(trim(mv_understellsnr), 4) from motorvogn where "
                         "mv_regnr = :regnr limit 1"),
                       regnrParam(nr))
                .toString();
        // A chassis number ending in 3456 gives " (3456)". With fewer than four characters, or no
        // vehicle at all, the suffix is left out.
        const QString suffiks = siste4.length() == 4 ? L(" (") + siste4 + L(")") : QString();
        bool rod = false;
        // FinnPkk also reports through rod, so PkkRod can only be set after this call.
        t.NestePkk = L("PKK: ") + m_tj->FinnPkk(nr, rod) + suffiks;
        t.PkkRod = rod;

        Query &h = *m_om.tblOrdre;
        // A customer is suggested only while the order has none, so a choice already made is not
        // questioned.
        if (h.isActive() && !h.isEmpty() && h.fieldByName(L("OR_KU_ID")).isNull()) {
            // Finds the latest order on this vehicle whose customer is not marked ku_ikke_bileier,
            // and suggests that order's vehicle owner. Orders without an owner drop out through
            // the join on e.
            QSqlQuery q = m_c.exec(L("select o.or_bileier_id, e.ku_navn "
                                     "from ordre o "
                                     "join kunde k on k.ku_id = o.or_ku_id "
                                     "join kunde e on e.ku_id = o.or_bileier_id "
                                     "where o.or_bilregnr = :regnr and k.ku_ikke_bileier = 0 "
                                     "order by o.or_id desc limit 1"),
                                   regnrParam(nr));
            if (q.next()) {
                const int eier = q.value(0).toInt();
                const QString navn = q.value(1).toString();
                if (askYesNo(L("Vil du benytte ") + navn + S(" som kunde på denne ordren?"))) {
                    m_om.EnsureOrdreEdit(h);
                    // The customer is set before the owner because the owner's change rule falls
                    // back on OR_KU_ID when it looks for a standard project.
                    h.fieldByName(L("OR_KU_ID")).setValue(eier);
                    h.fieldByName(L("OR_BILEIER_ID")).setValue(eier);
                }
            }
        }
    }

    t.DekkhotellRod = false;
    // Without a number the tyre hotel is switched off and an old location is not left standing.
    if (nr.isEmpty()) {
        t.DekkhotellAktiv = false;
        t.Lokasjon.clear();
        return t;
    }
    // Takes the newest reservation, the one with the highest dhr_id, of each agreement with status
    // below 3. An agreement without reservations gives no row.
    QSqlQuery q = m_c.exec(L("select r.dhr_dhl_id "
                             "from dekkhotellavtale a "
                             "join dekkhotellreservasjon r on r.dhr_dha_id = a.dha_id "
                             "where a.dha_status < 3 and a.dha_regnr = :regnr "
                             "and r.dhr_id = (select max(dhr_id) from dekkhotellreservasjon "
                             "where dhr_dha_id = a.dha_id) "
                             "order by a.dha_id"),
                           regnrParam(nr));
    QStringList lokasjoner;
    while (q.next())
        lokasjoner << q.value(0).toString();
    // Two agreements at locations 12 and 15 give "12, 15" and the red mark; no rows give an empty
    // text and no mark. The button is active in both cases.
    t.DekkhotellRod = !lokasjoner.isEmpty();
    t.Lokasjon = lokasjoner.join(L(", "));
    t.DekkhotellAktiv = true;
    return t;
}

QStringList TOrdreHodeKommando::KundeBilregnr(int kuId)
{
    // Each entry has the form "number - make model". RegnrFraListe and RegnrKundeValgt cut it at
    // the first " - ", so that separator must stay the same in the query and in both methods.
    QStringList out;
    QSqlQuery q = m_c.exec(L(kKundeBilregnr), {{L("ku_id"), kuId}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList TOrdreHodeKommando::KundeBilregnr()
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty() || h.fieldByName(L("OR_KU_ID")).isNull())
        return {};
    return KundeBilregnr(h.fieldByName(L("OR_KU_ID")).asInteger());
}

QString TOrdreHodeKommando::RegnrFraListe(const QString &tekst)
{
    // "AB12345 - VOLVO V70" gives "AB12345". A hyphen without spaces around it, as in "AB-123", is
    // part of the number and the text comes back unchanged.
    if (!tekst.contains(QLatin1Char('-')))
        return tekst;
    const int i = tekst.indexOf(L(" - "));
    return i < 0 ? tekst : tekst.left(i);
}

void TOrdreHodeKommando::lNestePKKClick()
{
    m_tj->OpneVegvesenData(regnr());
}

// ---------------------------------------------------------------- vehicle information

TRegnrTilstand TOrdreHodeKommando::sbBilInfoClick()
{
    // The number as stored is the key for the note and the lookups; the trimmed one is used only
    // for the vehicle card.
    const QString nr = regnr();
    const QString trimmet = nr.trimmed();
    m_tj->LastNedOgOpprettMV(nr, true);
    // The dialogs get the stored note to work on, and what this variable holds afterwards is what
    // is saved.
    QString merknad = BilMerknad(nr);
    QString feil;
    try {
        const QString schema = MotorvognSkjema();
        // The name is bound: the catalog is asked, never a name built into SQL.
        const bool komplett =
            m_c.scalar(L("select exists (select 1 from pg_class c join pg_namespace n on n.oid "
                         "= c.relnamespace where n.nspname = lower(:schema) and c.relname = "
                         "'motorvogn_komplett')"),
                       {{L("schema"), schema}})
                .toBool();
        // The details window is the fallback both when the schema has no motorvogn_komplett and
        // when the vehicle card answers false.
        if (!(komplett && m_tj->VisVognkort(trimmet, merknad)))
            m_tj->VisMotorvognDetaljer(nr, merknad);
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        // The message is held back until the note is stored, so the error box does not stand in
        // the way of saving.
        feil = QString::fromUtf8(e.what());
    }
    // The note is kept or removed also when the dialog failed.
    if (!nr.isEmpty()) {
        // The upsert relies on mot_regnr being unique. A blank note removes the row instead,
        // because the mere existence of a row is what turns on the "!!!" mark.
        if (!merknad.trimmed().isEmpty())
            m_c.exec(L("insert into motorvogn_tillegg (mot_regnr, mot_info) values (:regnr, "
                       ":info) on conflict (mot_regnr) do update set mot_info = excluded.mot_info"),
                     {{L("regnr"), nr}, {L("info"), merknad}});
        else
            m_c.exec(L("delete from motorvogn_tillegg where mot_regnr = :regnr"), regnrParam(nr));
    }
    if (!feil.isEmpty())
        showError(feil);
    // Runs after the note is written, so the returned mark and text show the new state.
    return dbedKundensRefChange(nr);
}

// ---------------------------------------------------------------- pop-up menu

TEndreOrdreMeny TOrdreHodeKommando::pmEndreOrdreMeny(bool autoFrontalFunnet, bool nbkOk)
{
    // Computes what the menu shows and changes nothing. The entries that need a complete number
    // test fullLengde, the others just that there is one.
    TEndreOrdreMeny m;
    Query &h = *m_om.tblOrdre;
    const QString n = regnr();
    const bool fullLengde = n.length() == m_tj->RegnrLengde();
    m.EndreRegnrSynlig = !m_om.Context()->UlmaroStyrt();
    m.VerkstedtjenesterSynlig =
        m_om.Context()->StandardInstalled() && !m_om.Context()->UlmaroStyrt();
    // The number can be changed from the menu only when the header is neither being edited nor
    // inserted.
    m.EndreRegnrAktiv = h.isActive() && !h.isEmpty() && h.state() != DatasetState::Edit &&
                        h.state() != DatasetState::Insert;
    m.AutoFrontalAktiv = fullLengde && autoFrontalFunnet;
    m.NbkAktiv = fullLengde && nbkOk;
    // The outside catalogues need both a number and their own login details; if one setting is
    // missing the entry is greyed out.
    m.AutoDataPkkAktiv = !n.isEmpty() &&
                         !Innstill(&m_c).IN_AUTODATA_KU_IDENT().text().trimmed().isEmpty() &&
                         Innstill(&m_c).IN_AUTODATA_KU_PASSORD_Satt();
    m.BusPekAktiv = !n.isEmpty();
    m.EuroMekAktiv = !n.isEmpty() &&
                     !Innstill(&m_c).IN_EUROMEK_KU_ID().text().trimmed().isEmpty() &&
                     !Innstill(&m_c).IN_EUROMEK_KU_BRUKER().text().trimmed().isEmpty() &&
                     Innstill(&m_c).IN_EUROMEK_KU_PASSORD_Satt();
    m.SokBestillingerSynlig = !n.isEmpty();
    m.SokBestillingerTekst = S("Søk i bestillinger på: ") + n;
    if (h.isActive() && !h.isEmpty()) {
        const Field &ku = h.fieldByName(L("OR_KU_ID"));
        const QVariant kontant = Innstill(&m_c).IN_KONTANT_KU_ID().value();
        // A cash customer that is not set up is null, and is tested for so that it is not read as
        // customer 0.
        const bool erKontant = !kontant.isNull() && kontant.toInt() == ku.asInteger();
        // The customer's vehicles are offered when the order has a customer but no number, and not
        // for the cash customer. The query behind the list runs only when the entry is visible.
        m.RegnrKundeSynlig = !ku.isNull() && ku.asInteger() > 0 && n.isEmpty() && !erKontant;
        if (m.RegnrKundeSynlig)
            m.RegnrKunde = KundeBilregnr(ku.asInteger());
    }
    return m;
}

void TOrdreHodeKommando::RegnrKundeValgt(const QString &caption)
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        return;
    // The caption is an entry from KundeBilregnr, so the part before the first " - " is the
    // number. A caption without it is used whole.
    const int i = caption.indexOf(L(" - "));
    m_om.EnsureOrdreEdit(h);
    h.fieldByName(L("OR_BILREGNR")).setValue(i < 0 ? caption : caption.left(i));
}

// ---------------------------------------------------------------- appointments

void TOrdreHodeKommando::tbtnAvtaleClick()
{
    // Stays a null date when the order has no appointment or its start is empty, and is passed on
    // that way.
    QDate dato;
    Query &a = *m_om.qryAvtale;
    if (a.isActive() && !a.isEmpty()) {
        const Field &fra = a.fieldByName(L("AB_FRA"));
        if (!fra.isNull())
            dato = fra.asDateTime().date();
    }
    m_tj->VisAvtalebok(dato, orId());
}

QString TOrdreHodeKommando::tbtnAvtaleHint()
{
    QStringList linjer;
    QSqlQuery q = m_c.exec(L("select ab_fra, ab_til from avtalebok where ab_or_id = :or_id "
                             "order by ab_fra"),
                           {{L("or_id"), orId()}});
    // One line for each appointment, earliest first. The end is given as a time only, without its
    // date.
    while (q.next())
        linjer << L("Fra: ") + q.value(0).toDateTime().toString(L("dd.MM.yyyy hh:mm")) +
                      L(" til: ") + q.value(1).toDateTime().toString(L("hh:mm"));
    return linjer.join(QLatin1Char('\n'));
}

QStringList TOrdreHodeKommando::AlleAvtaler()
{
    QStringList out;
    QSqlQuery q = m_c.exec(L("select ab_fra, ab_til from avtalebok where ab_or_id = :or_id "
                             "order by ab_fra"),
                           {{L("or_id"), orId()}});
    // The caption must begin with the date as dd.MM.yyyy, since AvtaleDato reads it back from the
    // first ten characters.
    while (q.next())
        out << q.value(0).toDateTime().toString(L("dd.MM.yyyy hh:mm")) + L(" til ") +
                   q.value(1).toDateTime().toString(L("hh:mm"));
    return out;
}

QDate TOrdreHodeKommando::AvtaleDato(const QString &caption)
{
    const QDate d = QDate::fromString(caption.left(10), L("dd.MM.yyyy"));
    // A caption that does not start with a valid date opens the book on today's date by the shop
    // clock.
    return d.isValid() ? d : platform::ShopClock::today();
}

QDate TOrdreHodeKommando::AvtaleValgt(const QString &caption)
{
    const QDate d = AvtaleDato(caption);
    m_tj->VisAvtalebok(d, orId());
    return d;
}

QVector<TAvtaleFarge> TOrdreHodeKommando::AvtaleFarger()
{
    QVector<TAvtaleFarge> out;
    // In SQL a null description or colour name makes the joined text null, which becomes an empty
    // menu text here.
    QSqlQuery q = m_c.exec(L("select af_fargekode, af_beskrivelse || ' (' || af_fargenavn || ')' "
                             "from avtalefarger order by af_sortering desc"));
    // Each row goes to the top, so the menu runs in ascending order.
    while (q.next())
        out.prepend({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

void TOrdreHodeKommando::AvtaleFargeValgt(int fargekode)
{
    // A negative code is no colour choice and leaves the appointments alone.
    if (fargekode < 0)
        return;
    // The colour is set on all the order's appointments, not just the current one. The dataset is
    // refreshed before the panel is coloured, so that the panel does not work from the old rows.
    m_c.exec(L("update avtalebok set ab_farge = :farge where ab_or_id = :or_id"),
             {{L("farge"), fargekode}, {L("or_id"), orId()}});
    Query &a = *m_om.qryAvtale;
    if (a.isActive())
        a.refresh();
    m_om.UpdateAvtPnlColor();
}

// ---------------------------------------------------------------- history

bool TOrdreHodeKommando::visHistorikk(bool kunde)
{
    TfrmHistorikk *w = m_tj->VisHistorikk();
    if (!w)
        return false;
    Query &h = *m_om.tblOrdre;
    QString verdi;
    // The customer search uses the vehicle owner, OR_BILEIER_ID, and not OR_KU_ID. With no current
    // order the search is still made, with an empty value.
    if (h.isActive() && !h.isEmpty())
        verdi = h.fieldByName(kunde ? L("OR_BILEIER_ID") : L("OR_BILREGNR")).asString();
    SokHistorikk(*w, kunde, verdi);
    return true;
}

bool TOrdreHodeKommando::tbtnKundeClick()
{
    return visHistorikk(true);
}

bool TOrdreHodeKommando::tbtnRegNrClick()
{
    return visHistorikk(false);
}

// ---------------------------------------------------------------- switches

void TOrdreHodeKommando::cbInternfakturaClick(bool ticked)
{
    Query &h = *m_om.tblOrdre;
    // Orders with a status above 2 are left as they are, totals included.
    if (!h.isActive() || h.isEmpty() || h.fieldByName(L("OR_STATUS")).asInteger() > 2)
        return;
    if (ticked && h.state() == DatasetState::Edit) {
        m_om.UpdateVatCode(0);
        // This goes through the field's own change rule, which asks for confirmation unless
        // OR_INTERNFAKTURA already holds 1 or the customer is exempt.
        h.fieldByName(L("OR_MVABEREGNES")).setValue(0);
    }
    m_om.CalcTotals();
}

void TOrdreHodeKommando::sbStemplingClick()
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        return;
    // Pending changes are stored first, since the record is read again from the database when the
    // time clock closes.
    if (h.state() == DatasetState::Edit)
        h.post();
    // The id is kept because the current order may be another one by the time the time clock
    // closes.
    const int id = orId();
    struct Igjen
    {
        TOrdreDataModule &om;
        int id;
        ~Igjen()
        {
            // Runs on every way out of the time clock.
            try {
                // Returns to the order and reads it afresh, if it can still be found. Errors are
                // swallowed because an exception leaving a destructor during unwinding would end
                // the program.
                if (om.LocateOrder(L("OR_ID"), id))
                    om.tblOrdre->refreshRecord();
            } catch (...) {
            }
        }
    } igjen{m_om, id};
    m_tj->VisStempling();
}

void TOrdreHodeKommando::dblcOR_AN_IDDropDown()
{
    if (!Maindatamodule || !Maindatamodule->tblAnsatt)
        return;
    // The employee table is shared through Maindatamodule, so this filter affects its other users
    // until dblcOR_AN_IDCloseUp removes it. The two must be called as a pair.
    Maindatamodule->tblAnsatt->setFilter(L("AN_SLUTTET=0"));
    Maindatamodule->tblAnsatt->setFiltered(true);
}

void TOrdreHodeKommando::dblcOR_AN_IDCloseUp()
{
    if (!Maindatamodule || !Maindatamodule->tblAnsatt)
        return;
    // Filtering is switched off before the text is cleared, which puts the employees who have left
    // back in the table.
    Maindatamodule->tblAnsatt->setFiltered(false);
    Maindatamodule->tblAnsatt->setFilter(QString());
}

void TOrdreHodeKommando::dbeArbeidExit()
{
    m_om.CalcTotals();
}

void TOrdreHodeKommando::sbForKundeClick()
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        return;
    const QVariant ku = m_tj->FinnKunde();
    // Nothing chosen leaves the order untouched, and it is not put into edit mode either.
    if (ku.isNull() || !ku.isValid())
        return;
    m_om.EnsureOrdreEdit(h);
    h.fieldByName(L("OR_FOR_KUNDE_ID")).setValue(ku);
}

// ---------------------------------------------------------------- tyre hotel

int TOrdreHodeKommando::AapenDekkhotellavtale(const QString &nr)
{
    // Of several agreements with status below 3 the one with the highest dha_id wins; none gives
    // 0.
    return m_c
        .scalar(L("select dha_id from dekkhotellavtale where dha_status < 3 and dha_regnr = "
                  ":regnr order by dha_id desc limit 1"),
                regnrParam(nr))
        .toInt();
}

void TOrdreHodeKommando::btnDHClick()
{
    Query &h = *m_om.tblOrdre;
    const QString nr = regnr();
    const int aktiv = AapenDekkhotellavtale(nr);
    // Stays 0 when there is no current order, so the window can still be opened without an owner.
    int eier = 0;
    if (h.isActive() && !h.isEmpty()) {
        eier = h.fieldByName(L("OR_BILEIER_ID")).asInteger();
        const int ordrenr = h.fieldByName(L("OR_ORDRENUMMER")).asInteger();
        // The reservation made from here belongs to this order.
        if (!nr.isEmpty() && ordrenr > 0 && Maindatamodule)
            Maindatamodule->iDHOrdrenr = ordrenr;
    }
    // Opened last, after the order number has been handed over, so that a reservation made in the
    // window can pick it up.
    m_tj->VisDekkhotell(aktiv, nr, eier > 0 ? eier : 0);
}
