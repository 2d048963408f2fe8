/*
 * Builds the settings, employee, department and reference datasets of the main data module and
 * holds the rules that run when they are edited. createSettingsDatasets comes first and connects
 * the dataset events to the handlers further down. A setting is read from the open tblInnstill
 * when it has a row, otherwise from the database. Posting that row passes tblInnstillBeforePost,
 * which encrypts and validates, then tblInnstillAfterPost, which applies the time zone and emits
 * settingsChanged. Changes in the followed reference tables go out as referenceTableChanged.
 */
#include "MaindatamoduleSettings.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Sesjon.h"

#include "Credentials.h"
#include "EksportSporringer.h"
#include "Maindatamodule.h"
#include "SecretFieldBinder.h"

#include "platform/clock.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/secrets.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeZone>

using platform::Dataset;
using platform::DataSource;
using platform::Field;
using platform::Query;
using platform::Table;

namespace {

// The date the settings use for "never" (day zero of the old date arithmetic).
const QDateTime kDateZero(QDate(1899, 12, 30), QTime(0, 0));

} // namespace

// Needs dbMain, which the tables and queries are built on. Datasets come before their sources,
// masters before their details, and the handlers before FolgReferansetabell at the end, because
// that call wraps the handlers it finds and a later assignment would throw its wrapper away.
void TMaindatamodule::createSettingsDatasets()
{
    // Children, so that they move with the module from the thread that creates it; the
    // module still deletes them itself, before the connections.
    auto keep = [this](auto p) {
        // Read before the move, which leaves p empty. The list owns the object; the member
        // pointers set from this value only borrow it.
        auto *raw = p.get();
        raw->setParent(this);
        m_settingsObjects.objects.push_back(std::move(p));
        return raw;
    };
    // The index names give the sort order, with semicolons between the columns:
    // "AN_SORTERING;AN_NAVN" sorts by the first and then by the second.
    auto table = [&](const char *name, const char *tableName, const char *index = nullptr) {
        Table *t = keep(std::make_unique<Table>(dbMain.get()));
        t->setObjectName(QString::fromLatin1(name));
        t->setTableName(QString::fromLatin1(tableName));
        if (index)
            t->setIndexFieldNames(QString::fromLatin1(index));
        return t;
    };
    // The update table is given for queries that are edited; the key columns are set afterwards on
    // the query itself where they are needed.
    auto query = [&](const char *name, const QString &sql, const char *updateTable = nullptr) {
        Query *q = keep(std::make_unique<Query>(dbMain.get()));
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        if (updateTable)
            q->setUpdateTable(QString::fromLatin1(updateTable));
        return q;
    };
    auto source = [&](const char *name, Dataset *ds) {
        DataSource *s = keep(std::make_unique<DataSource>(ds));
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };

    tblInnstill = table("tblInnstill", "INNSTILL");
    dsInnstill = source("dsInnstill", tblInnstill);
    // Together with the delete handler this holds the settings to one row: an insert becomes an
    // edit of the row that is there, and a delete has no effect.
    tblInnstill->beforeInsert = [this](Dataset &ds) { tblInnstillBeforeInsert(ds); };
    tblInnstill->beforeDelete = [this](Dataset &ds) { tblInnstillBeforeDelete(ds); };
    tblInnstill->beforePost = [this](Dataset &ds) { tblInnstillBeforePost(ds); };
    tblInnstill->afterPost = [this](Dataset &ds) { tblInnstillAfterPost(ds); };

    tblBetalingsbetingelse = table("tblBetalingsbetingelse", "BETALINGSBETINGELSE", "BT_ID");
    tblBetalingsbetingelse->onNewRecord = [this](Dataset &ds) {
        tblBetalingsbetingelseNewRecord(ds);
    };
    tblBetalingsbetingelse->beforePost = [this](Dataset &ds) {
        tblBetalingsbetingelseBeforePost(ds);
    };
    // Hides terms with more credit days than the view allows. With a limit of 14, terms of 0 and
    // 14 days are shown and 30 is not. Without a view the limit is 100000 days. The limit is read
    // when a row is tested, so a new one shows after a refresh, as in
    // SettGyldigeBetalingsbetingelser.
    tblBetalingsbetingelse->filterRecord = [this](Dataset &ds) {
        const int maks = View ? View->MaksDagerKreditt() : 100000;
        return ds.fieldByName(QStringLiteral("BT_DAGERKREDITT")).asInteger() <= maks;
    };
    tblBetalingsbetingelse->setFiltered(true);
    qryBetalingsbetingelse =
        query("qryBetalingsbetingelse", QStringLiteral("select * from betalingsbetingelse"));

    tblLeveringsbetingelse = table("tblLeveringsbetingelse", "LEVERINGSBETINGELSE", "LB_ID");
    tblLeveringsbetingelse->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("LB_ID"))
            .setValue(GetID(QStringLiteral("LB_ID"), QStringLiteral("Leveringsbetingelse")));
    };
    tblBetalingsform = table("tblBetalingsform", "BETALINGSFORM", "BF_ID");
    tblBetalingsform->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("BF_ID"))
            .setValue(GetID(QStringLiteral("BF_ID"), QStringLiteral("Betalingsform")));
    };
    // Copies names and ids to slBetForm on opening, so the list can be used without moving in the
    // table.
    tblBetalingsform->afterOpen = [this](Dataset &ds) { tblBetalingsformAfterOpen(ds); };
    tblKundegruppe = table("tblKundegruppe", "KUNDEGRUPPE", "KG_ID");
    tblKundegruppe->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("KG_ID"))
            .setValue(GetID(QStringLiteral("KG_ID"), QStringLiteral("Kundegruppe")));
    };
    tblPoststed = table("tblPoststed", "POSTSTED", "PO_NAVN");
    tblLeverandor = table("tblLeverandor", "LEVERANDOR", "LE_ID");
    tblSalgskonto = table("tblSalgskonto", "SALGSKONTO", "SK_KONTO");
    tblBeskjeder = table("tblBeskjeder", "BESKJED", "BS_MOR_ID");
    // Picks the messages that start a thread: those with no bs_datter_id, or with one equal to
    // their own bs_mor_id.
    qryBeskjeder =
        query("qryBeskjeder", QStringLiteral("select * from beskjed where bs_datter_id is null or "
                                             "bs_mor_id = bs_datter_id"));
    tblAutodataLev = table("tblAutodataLev", "AUTODATA_LEVERANDOR");
    // The first half takes suppliers with a non-empty AutodataIdent. The second adds suppliers
    // known by the start of their name, in any letter case, with a null GrossistID and an empty
    // AutodataIdent, so a reader must allow for both.
    qryIntegratedSupplyers = query(
        "qryIntegratedSupplyers",
        QStringLiteral("select upper(le_navn::text) as LevNavn, adl_molvex_le_id as LevId,\n"
                       "       adl_le_id as GrossistID, adl_autodata_ku_id::text as AutodataIdent\n"
                       "  from leverandor join autodata_leverandor on adl_molvex_le_id = le_id\n"
                       " where coalesce(adl_autodata_ku_id, '') <> ''\n"
                       "union\n"
                       "select upper(le_navn::text), le_id, null::int, ''::text from leverandor\n"
                       " where lower(le_navn::text) like 'gs bildeler%'\n"
                       "    or lower(le_navn::text) like 'hellanor%'"));

    tblAnsatt = table("tblAnsatt", "ANSATT", "AN_SORTERING;AN_NAVN");
    dsAnsatt = source("dsAnsatt", tblAnsatt);
    tblAnsatt->onNewRecord = [this](Dataset &ds) { tblAnsattNewRecord(ds); };
    tblAnsatt->afterOpen = [this](Dataset &ds) { tblAnsattAfterOpen(ds); };
    tblAnsatt->afterPost = [this](Dataset &ds) { tblAnsattAfterPost(ds); };
    // Runs while the field is edited, not when the row is stored, so the tick for a departed
    // employee is tested at once.
    tblAnsatt->declareField(QStringLiteral("AN_SLUTTET")).onChange = [this](Field &f) {
        tblAnsattAN_SLUTTETChange(f);
    };
    tblArbeidstid = table("tblArbeidstid", "ARBEIDSTID", "AT_DAG");
    // Shows the hours of the current employee: AT_AN_ID follows AN_ID in tblAnsatt.
    tblArbeidstid->setMasterFields(dsAnsatt, QStringLiteral("AN_ID"), QStringLiteral("AT_AN_ID"));
    tblArbeidstid->beforeDelete = [this](Dataset &ds) { tblArbeidstidBeforeDelete(ds); };
    tblArbeidstid->onCalcFields = [this](Dataset &ds) { tblArbeidstidCalcFields(ds); };
    // Has no column in the database; tblArbeidstidCalcFields works it out from AT_DAG.
    tblArbeidstid
        ->declareField(QStringLiteral("DAGNAVN"), platform::FieldKind::Calculated,
                       QMetaType::fromType<QString>())
        .setDisplayLabel(QStringLiteral("Ukedag"));
    // The columns hold full timestamps on a fixed date, as CreateAnsattArbeidstid writes them, so
    // the format shows the time of day alone.
    for (const auto &[name, label] :
         {std::pair{"AT_START", "Start kl"}, {"AT_SLUTT", "Slutt kl"}}) {
        Field &f = tblArbeidstid->declareField(QString::fromLatin1(name));
        f.setDisplayLabel(QString::fromUtf8(label));
        f.setDisplayFormat(QStringLiteral("hh:mm"));
    }
    // A second, read-only table on ANSATT, limited to mechanics who have not left. It has its own
    // position and filter, so tblAnsatt can stand on another employee.
    tblMekaniker = table("tblMekaniker", "ANSATT", "AN_ID");
    tblMekaniker->setReadOnly(true);
    tblMekaniker->setFilter(QStringLiteral("AN_MEKANIKER = 1 and AN_SLUTTET = 0"));
    tblMekaniker->setFiltered(true);
    qryAnsatt =
        query("qryAnsatt", QStringLiteral("select * from ansatt where an_sluttet = 0 and "
                                          "an_mekaniker = 1 order by an_sortering, an_navn"));
    dsqryAnsatt = source("dsqryAnsatt", qryAnsatt);
    qryAnsattAlle = query("qryAnsattAlle", QStringLiteral("select * from ansatt where an_sluttet = "
                                                          "0 order by an_sortering, an_navn"));
    qryArbeidstid =
        query("qryArbeidstid", QStringLiteral("select * from arbeidstid where at_an_id = :an_id"));
    // The current row of qryAnsatt supplies :an_id, so these hours follow the mechanic list and
    // not tblAnsatt.
    qryArbeidstid->setMasterSource(dsqryAnsatt);
    // The messages sent by the current employee, newest first. The subquery takes max of the name,
    // so it yields one value per message, null when the recipient is not found.
    qryAnsattMeldinger =
        query("qryAnsattMeldinger",
              QStringLiteral(
                  "select (select max(an_navn::text) from ansatt where an_id = b.bsk_til_an_id)"
                  " as Mottaker,\n"
                  "       bsk_id, bsk_sendt, bsk_mottatt, bsk_melding\n"
                  "  from beskjeder b where bsk_fra_an_id = :AN_ID\n"
                  " order by bsk_sendt desc"));
    qryAnsattMeldinger->setMasterSource(dsAnsatt);
    // Left joins keep an entry without an order, customer or item in the list. The changes go to
    // STEMPLING, the joined names are there to be shown.
    qryAnsattStemplinger =
        query("qryAnsattStemplinger",
              QStringLiteral("select s.*, k.ku_navn, v.va_navn\n"
                             "  from stempling s\n"
                             "  left join ordre o on o.or_ordrenummer = s.st_or_id\n"
                             "  left join kunde k on k.ku_id = o.or_ku_id\n"
                             "  left join vare v on v.va_id = s.st_va_id\n"
                             " where s.st_an_id = :an_id\n"
                             " order by s.st_id desc"),
              "STEMPLING");
    qryAnsattStemplinger->setKeyFields(QStringLiteral("ST_ID"));
    // A post goes to the cache first; qryAnsattStemplingerAfterPost sends it to the server and
    // clears the cache.
    qryAnsattStemplinger->setCachedUpdates(true);
    qryAnsattStemplinger->setMasterSource(dsAnsatt);
    qryAnsattStemplinger->beforePost = [this](Dataset &ds) { qryAnsattStemplingerBeforePost(ds); };
    qryAnsattStemplinger->afterPost = [this](Dataset &ds) { qryAnsattStemplingerAfterPost(ds); };

    // An inner join: a department whose AV_KU_ID has no customer is not listed. The customer's
    // name is joined in for display, and the changes go to AVDELING.
    qryAvdeling = query("qryAvdeling",
                        QStringLiteral("select a.*, k.ku_navn as Kundenavn\n"
                                       "  from avdeling a join kunde k on a.av_ku_id = k.ku_id"),
                        "AVDELING");
    qryAvdeling->setKeyFields(QStringLiteral("AV_KU_ID"));
    // Departments set inactive disappear from the list but remain in the table, which is how a
    // stock is taken out of use, since deleting is refused.
    qryAvdeling->setFilter(QStringLiteral("AV_AKTIV = 1"));
    qryAvdeling->setFiltered(true);
    dsAvdeling = source("dsAvdeling", qryAvdeling);
    qryAvdeling->onNewRecord = [this](Dataset &ds) { qryAvdelingNewRecord(ds); };
    qryAvdeling->beforePost = [this](Dataset &ds) { qryAvdelingBeforePost(ds); };
    qryAvdeling->afterPost = [this](Dataset &ds) { qryAvdelingAfterPost(ds); };
    qryAvdeling->beforeDelete = [this](Dataset &ds) { qryAvdelingBeforeDelete(ds); };
    // Called when a department could not be stored. In an edit the row is cancelled and the error
    // ends there; for a new row the action is left as it came in.
    qryAvdeling->onPostError = [this](Dataset &ds, const std::exception &,
                                      platform::ErrorAction &a) {
        // No stock for a department that was not stored; the next try asks again.
        LagStartbeholdning = false;
        // A failing update of a department is dropped without a word; a new one that
        // cannot be stored keeps what was typed and shows why.
        if (ds.state() == platform::DatasetState::Edit) {
            ds.cancel();
            a = platform::ErrorAction::Abort;
        }
    };
    // Both columns identify the department, so a change in either goes to the same handler.
    for (const char *key : {"AV_KU_ID", "AV_ID"})
        qryAvdeling->declareField(QString::fromLatin1(key)).onChange = [this](Field &f) {
            qryAvdelingKeyChange(f);
        };
    qryAvdeling->declareField(QStringLiteral("AV_AKTIV")).onChange = [this](Field &f) {
        qryAvdelingAV_AKTIVChange(f);
    };

    tblRegnskapsavdeling = table("tblRegnskapsavdeling", "REGNSKAPSAVDELING", "RA_ID");
    // Unlike the tables around it, this one gets no id from GetID: RA_ID is not set here.
    tblRegnskapsavdeling->onNewRecord = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("RA_NAVN")).setValue(QStringLiteral("<Ny avdeling>"));
        ds.fieldByName(QStringLiteral("RA_AKTIV")).setAsBoolean(true);
    };
    tblProsjekt = table("tblProsjekt", "PROSJEKT", "PR_ID");
    tblProsjekt->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("PR_ID"))
            .setValue(GetID(QStringLiteral("PR_ID"), QStringLiteral("Prosjektnummer")));
        ds.fieldByName(QStringLiteral("PR_BESKRIVELSE"))
            .setValue(QStringLiteral("<Nytt Prosjekt>"));
    };
    tblObjekt = table("tblObjekt", "OBJEKT", "OB_ID");
    tblObjekt->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("OB_ID"))
            .setValue(GetID(QStringLiteral("OB_ID"), QStringLiteral("Objektnummer")));
        ds.fieldByName(QStringLiteral("OB_BESKRIVELSE")).setValue(QStringLiteral("<Nytt Objekt>"));
    };

    // Sorted by MO_NR. The name comes from a left join, so a line stays visible when its item is
    // missing.
    qryMonteringsvare = query("qryMonteringsvare",
                              QStringLiteral("select m.*, v.va_navn\n"
                                             "  from monteringsvare m\n"
                                             "  left join vare v on m.mo_va_id = v.va_id\n"
                                             " order by m.mo_nr"),
                              "MONTERINGSVARE");
    qryMonteringsvare->setKeyFields(QStringLiteral("MO_VA_ID;MO_NR"));
    qryMonteringsvare->setCachedUpdates(true);
    // Gives the column a value from the start, as MO_NR is part of the key.
    qryMonteringsvare->onNewRecord = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("MO_NR")).setValue(0);
    };
    // The joined name is not looked up again while a row is typed, so the handler fills it in when
    // the item number changes.
    qryMonteringsvare->declareField(QStringLiteral("MO_VA_ID")).onChange = [this](Field &f) {
        qryMonteringsvareMO_VA_IDChange(f);
    };
    // The order matters: applyUpdates sends the cached change to the server, and commitUpdates
    // then drops it from the cache. If the first one throws, the second is not reached and the
    // change is kept.
    auto commitCache = [](Dataset &ds) {
        ds.applyUpdates();
        ds.commitUpdates();
    };
    qryMonteringsvare->afterPost = commitCache;
    // A delete is cached just like a post and would not reach the server without this.
    qryMonteringsvare->afterDelete = commitCache;

    tblDokument = table("tblDokument", "DOKUMENT", "DO_ID");
    tblDokument->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("DO_ID"))
            .setValue(GetID(QStringLiteral("DO_ID"), QStringLiteral("Dokument")));
    };
    tblDokumentKategori = table("tblDokumentKategori", "DOKUMENTKATEGORI");
    tblVerkstedmeny = table("tblVerkstedmeny", "VERKSTEDMENY");
    tblBeholdning = table("tblBeholdning", "BEHOLDNING");

    // Adds a choice for every colour in front of the stored ones. Its sort number -1 puts it first
    // as long as the others are 0 or more. It is selected from innstill, so it needs a settings
    // row to appear, and the union folds several such rows into one.
    qryAvtalefarger = query(
        "qryAvtalefarger",
        QStringLiteral("select -1 as Sortering, -1 as Fargekode, 'Alle'::text as Fargetekst from "
                       "innstill\n"
                       "union\n"
                       "select af_sortering, af_fargekode,\n"
                       "       af_beskrivelse || ' (' || af_fargenavn || ')' from avtalefarger\n"
                       "order by 1"));
    qryAvtalefargerEdit =
        query("qryAvtalefargerEdit", QStringLiteral("select * from avtalefarger"), "AVTALEFARGER");
    // The four columns together form the key, so a row is found by the full set of its old values.
    qryAvtalefargerEdit->setKeyFields(
        QStringLiteral("AF_FARGEKODE;AF_SORTERING;AF_FARGENAVN;AF_BESKRIVELSE"));
    qryAvtalefargerEdit->setCachedUpdates(true);
    qryAvtalefargerEdit->afterPost = [this](Dataset &ds) { qryAvtalefargerEditAfterPost(ds); };

    qryEkskluderPkkRegnr =
        query("qryEkskluderPkkRegnr", QStringLiteral("select * from EKSKLUDERPKKREGNR"),
              "EKSKLUDERPKKREGNR");
    qryEkskluderPkkRegnr->setKeyFields(QStringLiteral("EPR_REGNR"));
    // The table has no key: a number already listed is not stored again, and a change or
    // a delete touches one copy of a number an older version listed twice.
    qryEkskluderPkkRegnr->setInsertSql(QStringLiteral(
        "insert into ekskluderpkkregnr (epr_regnr) select cast(:EPR_REGNR as text)\n"
        " where not exists (select 1 from ekskluderpkkregnr where epr_regnr = :EPR_REGNR::citext)"));
    // The OLD_ parameter is the number before the edit and finds the row, while the other is the
    // new one. If the new number is listed already, nothing is updated.
    qryEkskluderPkkRegnr->setModifySql(QStringLiteral(
        "update ekskluderpkkregnr set epr_regnr = cast(:EPR_REGNR as text)\n"
        " where ctid = (select ctid from ekskluderpkkregnr\n"
        "                where epr_regnr = :OLD_EPR_REGNR::citext limit 1)\n"
        "   and not exists (select 1 from ekskluderpkkregnr where epr_regnr = :EPR_REGNR::citext)"));
    qryEkskluderPkkRegnr->setDeleteSql(QStringLiteral(
        "delete from ekskluderpkkregnr\n"
        " where ctid = (select ctid from ekskluderpkkregnr\n"
        "                where epr_regnr = :OLD_EPR_REGNR::citext limit 1)"));
    // The statements above may touch no row on purpose, for instance when a number is listed
    // already. That must not be taken for a failed update.
    qryEkskluderPkkRegnr->setRequireRowFound(false);
    qryEkskluderPkkRegnr->beforePost = [this](Dataset &ds) { qryEkskluderPkkRegnrBeforePost(ds); };
    qryEkskluderPkkRegnr->afterPost = [this](Dataset &ds) { qryEkskluderPkkRegnrAfterPost(ds); };

    // New links and service points get their id from the table's identity.
    qryLinker = query(
        "qryLinker",
        QStringLiteral("select li_id, li_url, li_friendlyname, li_sortorder from Link"), "LINK");
    qryLinker->setKeyFields(QStringLiteral("LI_ID"));
    qryKortutstder = query("qryKortutstder",
                           QStringLiteral("select kortutsteder.*, bf_navn from kortutsteder left "
                                          "join betalingsform on ko_bf_id = bf_id"),
                           "KORTUTSTEDER");
    qryEfaktura = query("qryEfaktura", EfakturaSporring());
    qryServicer = query("qryServicer", QStringLiteral("select * from servicer"), "SERVICER");
    dsServicer = source("dsServicer", qryServicer);
    // The id is fetched and a placeholder name set before qryServicerAfterInsert stores the row.
    qryServicer->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("SE_ID"))
            .setValue(GetID(QStringLiteral("SE_ID"), QStringLiteral("Servicer")));
        ds.fieldByName(QStringLiteral("SE_NAVN"))
            .setValue(QStringLiteral("<gi navn til ny servicemal>"));
    };
    qryServicer->afterInsert = [this](Dataset &ds) { qryServicerAfterInsert(ds); };
    qryServicePunkter =
        query("qryServicePunkter",
              QStringLiteral(
                  "select * from service_punkter where sp_se_id = :se_id order by sp_sortering"),
              "SERVICE_PUNKTER");
    qryServicePunkter->setKeyFields(QStringLiteral("SP_ID"));
    // The points follow the service template that is current in qryServicer, through :se_id.
    qryServicePunkter->setMasterSource(dsServicer);
    // Reads the rows again after a post, which brings in the id the server gave and puts the point
    // in its place by sp_sortering.
    qryServicePunkter->afterPost = [](Dataset &ds) { ds.refresh(); };

    // Loads one customer at a time by parameter, not the whole register.
    tblKunde =
        query("tblKunde", QStringLiteral("select * from kunde where ku_id = :ku_id"), "KUNDE");
    tblKunde->setKeyFields(QStringLiteral("KU_ID"));
    // Lists the databases the current login may connect to, with the templates left out.
    qryDatabases =
        query("qryDatabases", QStringLiteral("select datname as name from pg_database\n"
                                             " where not datistemplate\n"
                                             "   and has_database_privilege(datname, 'CONNECT')\n"
                                             " order by datname"));
    qryDefLang =
        query("qryDefLang", QStringLiteral("select * from molvexlang.language where la_id = 1"));
    qryDefLangTekst =
        query("qryDefLangTekst",
              QStringLiteral("select * from molvexlang.language_text where lat_la_id = :la_id"));
    // The texts follow the language row through :la_id. The source is kept in the module's list
    // like the others, though no member points to it.
    qryDefLangTekst->setMasterSource(source("dsDefLang", qryDefLang));
    qryVare = query("qryVare", QStringLiteral("SELECT * FROM vare"), "VARE");
    qryMotorvognimport = query(
        "qryMotorvognimport", QStringLiteral("select * from motorvogn_import"), "MOTORVOGN_IMPORT");
    qryOrdrelinjeTmp =
        query("qryOrdrelinjeTmp", QStringLiteral("select * from ordrelinje_tmp"), "ORDRELINJE_TMP");
    qryOrdrelinjeTmp->setCachedUpdates(true);
    // Collects the lines for collective invoices, for customers that have them and terms with
    // credit days, up to order id :maks. {{kunde}} is not SQL and has to be filled in before the
    // query can run. The sort order keeps the lines of one customer, department and order
    // together, which a reader that breaks on these columns depends on.
    qrySamlefaktura = query(
        "qrySamlefaktura",
        QStringLiteral(
            "select or_id, or_ku_id, or_ordrenummer, or_faktfritekst, or_bilregnr, or_kunderef,\n"
            "  or_kmstand, or_arbeid, or_ra_id, OR_FRA_AV_KU_ID, ordrelinje.*\n"
            "from ordre, ordrelinje, kunde, BETALINGSBETINGELSE\n"
            "where or_ku_id = ku_id and ol_or_id = or_id and OR_BT_ID = BT_ID and\n"
            "  BT_DAGERKREDITT > 0 and ku_samlefaktura = 1 and or_status = 3 and\n"
            "  or_id <= :maks {{kunde}}\n"
            "order by or_ku_id asc, OR_FRA_AV_KU_ID asc, or_ra_id asc, or_ordrenummer asc,\n"
            "  ol_linjenr asc, ol_id asc"));
    qrySentralfakturaer = query("qrySentralfakturaer", EksportSporringer::Sentralfakturaer());
    qryOcolusKundeBil = query("qryOcolusKundeBil", EksportSporringer::OcolusKundeBil());
    qryOcolusOrdre = query("qryOcolusOrdre", EksportSporringer::OcolusOrdre());
    qryDirektMedia = query("qryDirektMedia", EksportSporringer::DirektMedia());
    EksportSporringer::Forbered(*this);

    // The reference tables other windows keep lists of.
    for (const auto &[ds, name] :
         {std::pair<Dataset *, const char *>{tblBetalingsbetingelse, "BETALINGSBETINGELSE"},
          {tblLeveringsbetingelse, "LEVERINGSBETINGELSE"},
          {tblBetalingsform, "BETALINGSFORM"},
          {tblKundegruppe, "KUNDEGRUPPE"},
          {tblPoststed, "POSTSTED"},
          {tblLeverandor, "LEVERANDOR"},
          {tblSalgskonto, "SALGSKONTO"},
          {qryAvdeling, "AVDELING"},
          {tblAnsatt, "ANSATT"}})
        FolgReferansetabell(ds, QString::fromLatin1(name));
}

// ---- settings row values ----------------------------------------------------------------

namespace {

// Column names are the program's; checked so that no text can widen the statement.
QString checkedColumn(const QString &column, bool secretAllowed)
{
    // A column name cannot be a bind parameter, so it becomes part of the SQL text and has to be
    // checked. IN_TIDSSONE passes; "in_id, 1" throws because of the comma and the space.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name.match(column).hasMatch())
        throw platform::Error(QStringLiteral("%1 er ikke en kolonne i innstillingene").arg(column));
    // Secret columns are refused unless the caller asks for them, which keeps encrypted text out
    // of the ordinary settings. They are read through GetCredential.
    if (!secretAllowed && Credentials::IsSecretColumn(column))
        throw platform::Error(QStringLiteral("%1 er et passordfelt").arg(column));
    return column;
}

} // namespace

// Reads one setting, first from the open settings table and then from the database. The connection
// c matters only when the table is closed, empty or without the column; null means dbMain. With no
// open connection the result is an empty value and not an error.
TInnstillingVerdi TMaindatamodule::Innstilling(const QString &column, platform::Connection *c) const
{
    checkedColumn(column, false);
    // The table goes first, so a value being edited there can be seen before it is stored.
    // LagretInnstilling is for callers who need the stored one.
    if (tblInnstill && tblInnstill->isActive() && !tblInnstill->isEmpty())
        if (Field *f = tblInnstill->findField(column))
            return TInnstillingVerdi(f->value());
    if (!c)
        c = dbMain.get();
    if (!c || !c->isOpen())
        return {};
    return LagretInnstilling(*c, column);
}

// Skips the settings table and reads what is stored. Without a connection object it throws, where
// Innstilling would return an empty value.
TInnstillingVerdi TMaindatamodule::LagretInnstilling(const QString &column) const
{
    if (!dbMain)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen"));
    return LagretInnstilling(*dbMain, column);
}

TInnstillingVerdi TMaindatamodule::LagretInnstilling(platform::Connection &c, const QString &column)
{
    checkedColumn(column, false);
    // Sorting by in_id makes the choice of row the same each time, should the table hold more than
    // one.
    return TInnstillingVerdi(
        c.scalar(QStringLiteral("select %1 from innstill order by in_id limit 1").arg(column)));
}

// Tells whether a setting has a value without handing the value out. Secret columns cannot go
// through Innstilling, which throws on them, so they are read here in the same order: table first,
// then database. The stored text is not decrypted; anything but blanks counts as set.
bool TMaindatamodule::InnstillingSatt(const QString &column, platform::Connection *c) const
{
    if (!Credentials::IsSecretColumn(checkedColumn(column, true)))
        return !Innstilling(column, c).text().trimmed().isEmpty();
    if (!c)
        c = dbMain.get();
    QString stored;
    if (tblInnstill && tblInnstill->isActive() && !tblInnstill->isEmpty() &&
        tblInnstill->findField(column))
        stored = tblInnstill->findField(column)->asString();
    else if (c && c->isOpen())
        stored =
            c->scalar(QStringLiteral("select %1 from innstill order by in_id limit 1").arg(column))
                .toString();
    return !stored.trimmed().isEmpty();
}

void TMaindatamodule::LesInnstill()
{
    // Refreshes only in Browse, so that text typed in the settings form is not lost.
    if (tblInnstill && tblInnstill->state() == platform::DatasetState::Browse)
        tblInnstill->refresh();
    // Comes before the signal, as does the time zone, so that whoever reacts to settingsChanged
    // finds the new secrets and the new zone in place.
    MeldHemmeligheter();
    if (const Field *f = tblInnstill && tblInnstill->isActive() && !tblInnstill->isEmpty()
                             ? tblInnstill->findField(QStringLiteral("IN_TIDSSONE"))
                             : nullptr)
        BrukTidssone(f->asString());
    Q_EMIT settingsChanged();
}

void TMaindatamodule::MeldReferansetabellEndret(const QString &table)
{
    // Upper case gives listeners one spelling to compare with, whatever the caller wrote.
    Q_EMIT referenceTableChanged(table.toUpper());
}

// Adds a report of changes to a dataset's afterPost and afterDelete while keeping the handlers it
// had. Each call wraps once more, so following the same dataset twice would report each change
// twice.
void TMaindatamodule::FolgReferansetabell(Dataset *ds, const QString &table, bool egneSkriver)
{
    if (!ds)
        return;
    // After the dataset's own handlers, so that a holder reads what they completed.
    for (platform::Dataset::Event *e : {&ds->afterPost, &ds->afterDelete}) {
        // The dataset may belong to a module that outlives this one.
        *e = [own = *e, self = QPointer<TMaindatamodule>(this), table, egneSkriver](Dataset &d) {
            // The dataset's own handler goes first. If it throws, nothing is reported, since the
            // change may not be stored.
            if (own)
                own(d);
            // With cached updates a post has only reached the cache, so it is not reported unless
            // egneSkriver says that the dataset's own handlers write it to the server. The guard
            // pointer turns null when the module is gone.
            if (self && (egneSkriver || !d.cachedUpdates()))
                self->MeldReferansetabellEndret(table);
        };
    }
}

// An empty text is valid and means the default zone. "Europe/Oslo" passes if Qt knows it; "Oslo"
// is refused for want of a slash, and "UTC+01:00" likewise.
bool TMaindatamodule::GyldigTidssone(const QString &ianaId)
{
    const QString id = ianaId.trimmed();
    if (id.isEmpty())
        return true;
    // Region names only ("Europe/Oslo", "UTC"): an offset such as "UTC+01:00" means the
    // opposite sign to the server (POSIX), so it is no shop time zone.
    if (id != QLatin1String("UTC") && !id.contains(QLatin1Char('/')))
        return false;
    return QTimeZone::isTimeZoneIdAvailable(id.toLatin1());
}

// Sets the zone for the shop clock and for the open database connections. False means that the
// name was refused and the connections were left as they were.
bool TMaindatamodule::BrukTidssone(const QString &ianaId)
{
    if (!GyldigTidssone(ianaId))
        return false;
    // An empty setting falls back to the clock's default zone, so clearing the field undoes an
    // earlier choice.
    const QString id = ianaId.trimmed().isEmpty()
                           ? QString::fromLatin1(platform::ShopClock::defaultZoneId())
                           : ianaId.trimmed();
    if (!platform::ShopClock::setZone(id.toLatin1()))
        return false;
    // The server's timestamps follow at once, not only from the next login.
    for (platform::Connection *c : {dbMain.get(), dbUlmaro.get()}) {
        if (!c || !c->isOpen())
            continue;
        try {
            // The last argument, false, makes the setting last for the session and not just for
            // the current transaction.
            c->scalar(QStringLiteral("select set_config('TimeZone', :zone, false)"),
                      {{QStringLiteral("zone"), id}});
        } catch (const std::exception &) {
            // The connection keeps its zone until it is opened again (beforeConnect).
        }
    }
    // True also when a server refused the zone: the shop clock has changed by then.
    return true;
}

// Hands the decrypted secrets to the view. It runs after the settings are read and after they are
// stored, so the view learns of a new password both times. Without a view or an open connection it
// does nothing.
void TMaindatamodule::MeldHemmeligheter()
{
    if (!View || !dbMain || !dbMain->isOpen())
        return;
    for (const QString &col : Credentials::SecretColumns()) {
        const QString clear = GetCredential(col);
        // An empty secret is skipped, as there would be nothing to mask.
        if (!clear.isEmpty())
            View->InnstillLest(clear);
    }
}

// ---- credentials ---------------------------------------------------------------------

QString TMaindatamodule::GetCredential(const QString &column)
{
    // Returns one secret in clear. Other columns throw, the reverse of Innstilling, so a column
    // can be read by one of the two ways and not by both.
    if (!Credentials::IsSecretColumn(column))
        throw platform::Error(QStringLiteral("%1 er ikke et passordfelt").arg(column));
    QString stored;
    if (tblInnstill->isActive() && !tblInnstill->isEmpty())
        stored = tblInnstill->fieldByName(column).asString();
    else // the name is one of the fixed list above, never the caller's text
        stored =
            dbMain
                ->scalar(
                    QStringLiteral("select %1 from innstill order by in_id limit 1").arg(column))
                .toString();
    // A value that cannot be decrypted gives an empty string, so to the caller it looks the same
    // as a secret that is not set.
    return Credentials::Decrypt(column, stored).value_or(QString());
}

void TMaindatamodule::SetCredential(const QString &column, const QString &clear)
{
    // Puts the encrypted value in the settings row and leaves the rest to the caller: the row must
    // be open for editing beforehand and posted afterwards, or nothing is stored.
    if (!Credentials::IsSecretColumn(column))
        throw platform::Error(QStringLiteral("%1 er ikke et passordfelt").arg(column));
    tblInnstill->fieldByName(column).setValue(Credentials::Encrypt(column, clear));
}

TLeverandorkonto TMaindatamodule::Leverandorkonto(TLeverandorportal portal)
{
    // The employee row's columns and the settings row's of each web shop.
    struct Kolonner
    {
        // A null customer number means that the shop has no such column; the query then selects a
        // null in its place, so the result keeps three columns.
        const char *bruker, *passord, *kundenummer;
        const char *innstBruker, *innstPassord, *innstKundenummer;
    };
    // Indexed by the value of TLeverandorportal, so the rows must stand in the order of the enum.
    // A new portal needs its row at the matching place, or another shop's columns would be used.
    static const Kolonner kolonner[] = {
        {"an_nbk_ident", "an_nbk_passord", nullptr, "IN_NBK_BRUKER", "IN_NBK_PASSORD", nullptr},
        {"an_romnes_bruker", "an_romnes_passord", "an_romnes_kundenr", "IN_ROMNES_BRUKER",
         "IN_ROMNES_PASSORD", "IN_ROMNES_KUNDENR"},
        {"an_meca_bruker", "an_meca_passord", nullptr, "IN_MECA_USER", "IN_MECA_PASSWORD", nullptr},
        {"an_nds_bruker", "an_nds_passord", nullptr, "IN_AUTOSHOP_BRUKER", "IN_AUTOSHOP_PASSORD",
         nullptr},
    };
    const Kolonner &k = kolonner[int(portal)];
    const auto tekst = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    TLeverandorkonto konto;
    // Without a connection the account comes back empty, which callers see as no user and no
    // password.
    if (!dbMain || !dbMain->isOpen())
        return konto;
    // The employee's own account is looked up first, by the logged-in an_id. Under UlmaroStyrt
    // this step is left out, and the shop's settings are the one remaining source.
    if (!Driftsmodus().UlmaroStyrt) {
        // The names are the fixed ones above, never the caller's text.
        QSqlQuery q =
            dbMain->exec(QStringLiteral("select %1, %2, %3 from ansatt where an_id = :id")
                             .arg(QString::fromLatin1(k.bruker), QString::fromLatin1(k.passord),
                                  k.kundenummer ? QString::fromLatin1(k.kundenummer)
                                                : QStringLiteral("null::text")),
                         {{QStringLiteral("id"), Sesjon().LoginAnId}});
        if (q.next()) {
            konto.bruker = tekst(q.value(0));
            // Stored encrypted (older rows in clear).
            konto.passord = Credentials::EmployeeSecret(QString::fromLatin1(k.passord), q.value(1));
            konto.kundenummer = tekst(q.value(2));
        }
    }
    if (Driftsmodus().StandardInstalled || Driftsmodus().TovrikInstalled) {
        const auto innstilling = [this](const char *kolonne) {
            // Passwords and plain settings are read by different methods, each of which throws on
            // the other's columns, so the column decides which one is called.
            const QString c = QString::fromLatin1(kolonne);
            return Credentials::IsSecretColumn(c) ? GetCredential(c) : Innstilling(c).text();
        };
        // For these two portals the gaps are filled one by one. An employee with a user but no
        // password gets the shop's password with it, and the shop's customer number if the portal
        // has one.
        if (portal == TLeverandorportal::NBK || portal == TLeverandorportal::Romnes) {
            // Each value of its own: the employee's user may go with the shop's password.
            if (konto.bruker.isEmpty())
                konto.bruker = innstilling(k.innstBruker);
            if (konto.passord.isEmpty())
                konto.passord = innstilling(k.innstPassord);
            if (k.innstKundenummer && konto.kundenummer.isEmpty())
                konto.kundenummer = innstilling(k.innstKundenummer);
        } else if (konto.bruker.isEmpty()) {
            // The shop's account whole, or the employee's.
            konto.bruker = innstilling(k.innstBruker);
            // Reached when the employee has no user. The password is replaced along with it, so an
            // employee's password is not paired with the shop's user. An employee with a user but
            // no password keeps the password empty.
            konto.passord = innstilling(k.innstPassord);
        }
    }
    // Registered before the account is returned, so the password is known as a secret before a
    // caller can use it.
    platform::registerSecret(konto.passord);
    return konto;
}

// True when the installation is of the right kind, the catalogue setting has a value and both user
// and password are found. The simple tests come first, so the account is not looked up, nor a
// password decrypted, when they already say no.
bool TMaindatamodule::NBKKatalogKlar()
{
    if ((!Driftsmodus().StandardInstalled && !Driftsmodus().TovrikInstalled))
        return false;
    if (Innstilling(QStringLiteral("IN_NBK_KATALOG")).text().isEmpty())
        return false;
    const TLeverandorkonto k = Leverandorkonto(TLeverandorportal::NBK);
    return !k.bruker.isEmpty() && !k.passord.isEmpty();
}

// ---- settings row --------------------------------------------------------------------

void TMaindatamodule::tblInnstillBeforeInsert(Dataset &ds)
{
    // The one row: another workstation may have made it since the table opened.
    if (ds.isEmpty() && dbMain->scalar(QStringLiteral("select count(*) from innstill")).toInt() > 0)
        ds.refresh();
    // With a row present, the user's insert turns into an edit of that row. The silent abort stops
    // the insert without a message and leaves the row open for typing.
    if (!ds.isEmpty()) {
        ds.first();
        ds.edit();
        throw platform::SilentAbort();
    }
}

void TMaindatamodule::tblInnstillBeforeDelete(Dataset &)
{
    // The settings row must stay, as the program reads its settings from it. The delete stops here
    // without a message.
    throw platform::SilentAbort();
}

void TMaindatamodule::tblInnstillBeforePost(Dataset &ds)
{
    // Done first, while the row is still open for changes, so that the path is stored with the
    // same post.
    if (View && View->SettingsFormOpen())
        View->TakeImagePathFromSettingsForm();
    // A changed setup sets the last date back to "never". The flag is cleared in
    // tblInnstillAfterPost, so it survives a post that fails.
    if (bDMFtpChanged)
        ds.fieldByName(QStringLiteral("IN_DM_FTP_SISTEDATO")).setValue(kDateZero);
    // Secrets typed in, and clear values of older installations, go to the row encrypted.
    for (const QString &column : Credentials::SecretColumns()) {
        Field *f = ds.findField(column);
        // A null secret stays null and is not turned into an encrypted empty text.
        if (!f || f->isNull())
            continue;
        const QString v = f->asString();
        // The test keeps a value from being encrypted again at each post, after which one
        // decryption would no longer give the password. Setting it silently keeps the field's
        // change handler from running.
        if (!v.isEmpty() && !Credentials::IsEncrypted(v))
            f->setValueSilently(Credentials::Encrypt(column, v));
    }
    // Throwing stops the post, so an unknown zone does not reach the table, nor BrukTidssone after
    // it. An empty zone is accepted.
    if (Field *f = ds.findField(QStringLiteral("IN_TIDSSONE")); f && !GyldigTidssone(f->asString()))
        throw platform::Error(
            QStringLiteral("Tidssonen \"%1\" er ukjent. Skriv navnet på en tidssone, for eksempel "
                           "\"Europe/Oslo\".")
                .arg(f->asString().trimmed()));
    if (Field *f = ds.findField(Credentials::AdminPasswordColumn)) {
        const QString v = f->asString();
        // The administrator password is stored as a hash and not encrypted, so it can be checked
        // but not read back. As above, a value that is hashed already is left alone, or the
        // password would stop matching.
        if (!v.isEmpty() && !Credentials::IsAdminPasswordHash(v))
            f->setValueSilently(Credentials::HashAdminPassword(v));
    }
}

void TMaindatamodule::tblInnstillAfterPost(Dataset &ds)
{
    // Runs after the row is stored, so the steps here may rely on the new values. The view is told
    // first.
    if (View)
        View->InnstillPosted(ds.fieldByName(QStringLiteral("IN_DIVERSE_VA_ID")).asString());
    // A changed secret is masked in the error log from now on.
    MeldHemmeligheter();
    // Cleared here and not before the post: if storing fails, the next try still resets the date.
    bDMFtpChanged = false;
    if (View && View->SettingsFormOpen())
        View->DoSaveAllTables();
    if (const Field *f = ds.findField(QStringLiteral("IN_TIDSSONE")))
        BrukTidssone(f->asString());
    // Comes last, when secrets, other tables and time zone are in place for whoever listens.
    Q_EMIT settingsChanged();
}

// ---- payment terms and forms ------------------------------------------------------------

void TMaindatamodule::tblBetalingsbetingelseNewRecord(Dataset &ds)
{
    // A new term starts as cash: 0 days of credit. Every column set here has a value before the
    // user types, so the filter on BT_DAGERKREDITT has a number to compare.
    ds.fieldByName(QStringLiteral("BT_ID"))
        .setValue(GetID(QStringLiteral("BT_ID"), QStringLiteral("Betallingsbetingelse")));
    ds.fieldByName(QStringLiteral("BT_DAGERKREDITT")).setValue(0);
    ds.fieldByName(QStringLiteral("BT_OPPKRAV")).setValue(0);
    ds.fieldByName(QStringLiteral("BT_FRI_MND")).setAsBoolean(false);
}

void TMaindatamodule::tblBetalingsbetingelseBeforePost(Dataset &ds)
{
    // A notice for new terms only; the post goes on afterwards. An existing term changed to 0 days
    // gives no message.
    if (ds.state() == platform::DatasetState::Insert &&
        ds.fieldByName(QStringLiteral("BT_DAGERKREDITT")).asInteger() == 0)
        platform::showMessage(QStringLiteral("Denne betalingsbetingelsen blir betraktet som "
                                             "kontant betaling, fordi antall dager kreditt er 0."));
}

void TMaindatamodule::SettGyldigeBetalingsbetingelser()
{
    // Limits the payment terms to the credit of the order's customer. If that customer's term has
    // 30 days, terms of up to 30 days remain. Outside UlmaroStyrt nothing is limited.
    if (!View || !View->UlmaroStyrt())
        return;
    int maks = 100000;
    // The hook may be unset, and the order may have no customer term. Both leave the limit at
    // 100000, while a term id that is not found gives 0 and so leaves the cash terms.
    const QVariant btId = OrdreKundeBtId ? OrdreKundeBtId() : QVariant();
    if (!btId.isNull() && !btId.toString().isEmpty())
        maks = dbMain
                   ->scalar(QStringLiteral("select bt_dagerkreditt from betalingsbetingelse "
                                           "where bt_id = :id"),
                            {{QStringLiteral("id"), btId}})
                   .toInt(); // 0 when not found
    // The limit has to be set before the refresh, because the table's filter reads it for each
    // row.
    View->SetMaksDagerKreditt(maks);
    tblBetalingsbetingelse->refresh();
}

void TMaindatamodule::tblBetalingsformAfterOpen(Dataset &ds)
{
    // Emptied first, since the table can be opened several times and the names would pile up.
    slBetForm.clear();
    const Field &navn = ds.fieldByName(QStringLiteral("Bf_Navn"));
    const Field &id = ds.fieldByName(QStringLiteral("Bf_Id"));
    // Starts at the current row, which is the first one after opening, and reads the rows by
    // number without moving the cursor. A negative row number is raised to 0, and an empty table
    // gives an empty list.
    for (int row = std::max(ds.recNo(), 0); row < ds.rowCount(); ++row)
        slBetForm.append({ds.valueAt(row, navn).toString(), ds.valueAt(row, id).toInt()});
}

// ---- employees and working hours ----------------------------------------------------------

void TMaindatamodule::tblAnsattNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("AN_ID"))
        .setValue(GetID(QStringLiteral("AN_ID"), QStringLiteral("Ansatt")));
    // New employees start as mechanics who clock in and out, with the other roles off. The values
    // are set silently, so the handler on AN_SLUTTET does not query the appointment book for an
    // employee who has just been created.
    for (const auto &[name, value] : {std::pair{"AN_MEKANIKER", 1},
                                      {"AN_SELGER", 0},
                                      {"AN_ADMINISTRASJON", 0},
                                      {"AN_SLUTTET", 0},
                                      {"AN_WEB", 0},
                                      {"AN_STEMPLING", 1},
                                      {"AN_DAGLIGLEDER", 0}})
        ds.fieldByName(QString::fromLatin1(name)).setValueSilently(value);
    ds.fieldByName(QStringLiteral("AN_ANSATTDATO")).setValue(platform::ShopClock::today());
}

void TMaindatamodule::tblAnsattAfterOpen(Dataset &)
{
    // Closed and opened again, so the hours belong to the employees just loaded.
    tblArbeidstid->close();
    tblArbeidstid->open();
}

void TMaindatamodule::tblAnsattAfterPost(Dataset &ds)
{
    // Runs after each post, also for existing employees, as it only adds the days that are
    // missing. The employee must be stored first, so that the hours have a row to belong to.
    CreateAnsattArbeidstid(ds.fieldByName(QStringLiteral("AN_ID")).asInteger());
    if (tblArbeidstid->isActive())
        tblArbeidstid->refresh();
}

// Gives an employee a row for each of the seven days. Day 1 gets 1899-12-30 00:00 for both start
// and end, day 2 gets 08:00 and 16:00 on the same date; the date is fixed and the time of day is
// what counts. Days that exist are skipped, so changed hours are kept.
void TMaindatamodule::CreateAnsattArbeidstid(int AnId)
{
    // Day 1 is Sunday; the weekend days start and end at midnight, the others 08:00-16:00.
    dbMain->exec(
        QStringLiteral("insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt)\n"
                       "select :an_id, d,\n"
                       "       timestamp '1899-12-30' + case when d in (1, 7) then interval '0' "
                       "else interval '8 hours' end,\n"
                       "       timestamp '1899-12-30' + case when d in (1, 7) then interval '0' "
                       "else interval '16 hours' end\n"
                       "  from generate_series(1, 7) as d\n"
                       " where not exists (select 1 from arbeidstid where at_an_id = :an_id and "
                       "at_dag = d)"),
        {{QStringLiteral("an_id"), AnId}});
}

void TMaindatamodule::tblAnsattAN_SLUTTETChange(Field &f)
{
    // Only ticking the box is tested; taking the tick away is free.
    if (!f.asBoolean())
        return;
    Dataset &ds = f.dataset();
    // One appointment later than the server's current time is enough to refuse, so the query stops
    // at the first.
    const QVariant future = dbMain->scalar(
        QStringLiteral("select ab_id from avtalebok where ab_fra > "
                       "statement_timestamp()::timestamp and ab_an_id = :an_id limit 1"),
        {{QStringLiteral("an_id"), ds.fieldByName(QStringLiteral("AN_ID")).value()}});
    if (future.isNull())
        return;
    platform::showMessage(QStringLiteral(
        "Det ligger avtaler i avtaleboken på den ansatte frem i tid! Disse må enten fjernes eller "
        "flyttes før du får markert den ansatte som sluttet!"));
    // Cancels the whole edit, so other unsaved changes in the employee's row go too.
    ds.cancel();
}

void TMaindatamodule::tblArbeidstidBeforeDelete(Dataset &)
{
    throw platform::Error(QStringLiteral("Du kan ikke slette arbeidstid. Sett arbeidstiden til "
                                         "00:00 hvis vedkommende ikke er på arbeid"));
}

void TMaindatamodule::tblArbeidstidCalcFields(Dataset &ds)
{
    // The table counts from Sunday as 1 and Qt from Monday as 1: 1 becomes 7 (Sunday), 2 becomes 1
    // (Monday) and 7 becomes 6 (Saturday). Other numbers are shown as unknown.
    const int dag = ds.fieldByName(QStringLiteral("AT_DAG")).asInteger();
    // Sunday first, as the day numbers of the table; Qt counts from Monday.
    const QString navn = dag >= 1 && dag <= 7
                             ? QLocale(QLocale::NorwegianBokmal).dayName(dag == 1 ? 7 : dag - 1)
                             : QStringLiteral("Ukjent");
    ds.fieldByName(QStringLiteral("DAGNAVN")).setValue(navn);
}

// ---- departments ------------------------------------------------------------------------

void TMaindatamodule::qryAvdelingNewRecord(Dataset &ds)
{
    // Set silently, so that the handlers on AV_ID and AV_AKTIV do not run for values the program
    // fills in itself.
    ds.fieldByName(QStringLiteral("AV_ID"))
        .setValueSilently(GetID(QStringLiteral("AV_ID"), QStringLiteral("Avdeling")));
    ds.fieldByName(QStringLiteral("AV_AKTIV")).setValueSilently(1);
}

void TMaindatamodule::qryAvdelingBeforePost(Dataset &ds)
{
    // Changes to an existing department go straight through; the question concerns the stock rows
    // that a new one brings.
    if (ds.state() != platform::DatasetState::Insert)
        return;
    if (!platform::askYesNo(QStringLiteral(
            "Vil du opprette et nytt lager? Dersom du gjør dette vil Molvex legge inn en "
            "grunnbeholdning på 0 for alle varer i varearkivet for det nye lageret! Dette kan ta "
            "litt tid. Ikke avbryt operasjonen!"))) {
        // A no drops the new row and then aborts, so neither the post nor qryAvdelingAfterPost
        // runs.
        ds.cancel();
        throw platform::SilentAbort();
    }
    // Carries the answer over to qryAvdelingAfterPost, as the stock rows can be made once the
    // department is stored. The post error handler takes it back if storing fails.
    LagStartbeholdning = true;
}

void TMaindatamodule::qryAvdelingAfterPost(Dataset &ds)
{
    if (LagStartbeholdning) {
        // Clears the flag however the block is left, also by an exception. A flag left standing
        // would create stock rows at the next change of any department.
        struct Clear
        {
            bool &flag;
            ~Clear() { flag = false; }
        } clear{LagStartbeholdning};
        try {
            // Gives each item a stock row of 0 in the new department. Rows that exist are skipped,
            // so quantities already there are not overwritten.
            dbMain->exec(
                QStringLiteral("insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall, "
                               "bh_lokasjon, bh_siste_beholdning, bh_siste_beholdning_dato)\n"
                               "select va_id, :ku_id, 0, null, 0, statement_timestamp()::timestamp "
                               "from vare\n"
                               " where not exists (select 1 from beholdning where bh_va_id = "
                               "va_id and bh_av_ku_id = :ku_id)"),
                {{QStringLiteral("ku_id"), ds.fieldByName(QStringLiteral("AV_KU_ID")).value()}});
        } catch (const platform::DatabaseError &e) {
            // As PerformSQL: the server's text, and the department stays stored.
            platform::showError(e.message());
        }
    }
    // Reads the list again, which brings in the joined customer name and leaves out a department
    // that has become inactive.
    ds.close();
    ds.open();
}

void TMaindatamodule::qryAvdelingBeforeDelete(Dataset &)
{
    throw platform::Error(QStringLiteral(
        "Du kan ikke slette et lager, du kan fjerne krysset for \"Aktiv\" dersom du vil at "
        "lageret ikke skal vise i systemet!"));
}

void TMaindatamodule::qryAvdelingKeyChange(Field &f)
{
    Dataset &ds = f.dataset();
    // In a new department the keys may be filled in freely; the refusal applies to one that is
    // stored already.
    if (ds.state() != platform::DatasetState::Edit)
        return;
    // Cancelled before the error is thrown, so the old key is back when the message is shown.
    ds.cancel();
    throw platform::Error(QStringLiteral("Du kan ikke endre på et lager, bortsett fra å sette det "
                                         "inaktivt eller gå i kundebilde og endre navn osv.!"));
}

void TMaindatamodule::qryAvdelingAV_AKTIVChange(Field &f)
{
    // Only a switch to inactive is tested. A null, as in a row not filled in yet, passes.
    if (f.isNull() || f.asBoolean())
        return;
    Dataset &ds = f.dataset();
    // A single employee who belongs to the department is enough to refuse. The query does not ask
    // whether the employee has left.
    const QVariant employee = dbMain->scalar(
        QStringLiteral("select an_id from ansatt where an_av_ku_id = :ku_id limit 1"),
        {{QStringLiteral("ku_id"), ds.fieldByName(QStringLiteral("AV_KU_ID")).value()}});
    if (employee.isNull())
        return;
    ds.cancel();
    throw platform::Error(QStringLiteral(
        "Du kan ikke de-aktivere et lager når det fortsatt er ansatte knyttet mot dette lageret. "
        "Flytt de ansatte til et annet lager først!"));
}

// ---- other lookups ----------------------------------------------------------------------

void TMaindatamodule::qryMonteringsvareMO_VA_IDChange(Field &f)
{
    // An item number that is not found gives null, which becomes an empty name, so the name of the
    // item typed before does not stay behind.
    const QVariant navn =
        dbMain->scalar(QStringLiteral("select va_navn from vare where va_id = :va_id"),
                       {{QStringLiteral("va_id"), f.asString()}});
    f.dataset().fieldByName(QStringLiteral("va_navn")).setValueSilently(navn.toString());
}

void TMaindatamodule::qryAvtalefargerEditAfterPost(Dataset &ds)
{
    try {
        ds.applyUpdates();
    } catch (const platform::DatabaseError &) {
        // The change stays in the cache, so nothing typed is lost.
        platform::showMessage(QStringLiteral("Alle felt må være fyllt ut før du kan lagre!"));
        // Leaves before the cache is cleared and the rows are read again. Going on would throw
        // away the typed values that the message asks the user to complete.
        throw platform::SilentAbort();
    }
    // Reached when the server has accepted the change. The cache is cleared before the rows are
    // read again, so the change is not sent twice.
    ds.commitUpdates();
    ds.close();
    ds.open();
}

void TMaindatamodule::qryEkskluderPkkRegnrBeforePost(Dataset &ds)
{
    Field &f = ds.fieldByName(QStringLiteral("EPR_REGNR"));
    // Stored in one form, so that the same number is recognised as a duplicate: " ab12345 "
    // becomes "AB12345". The length below is counted after this.
    const QString regnr = f.asString().trimmed().toUpper();
    if (regnr.isEmpty())
        throw platform::Error(QString::fromUtf8("Skriv inn et regnr, eller trykk Esc for å angre."));
    if (regnr.size() > 30)
        throw platform::Error(
            QString::fromUtf8("Regnr kan ha høyst 30 tegn: %1 har %2.").arg(regnr).arg(regnr.size()));
    // Replaces what was typed with the trimmed upper-case form, silently so that no change handler
    // runs during the post.
    f.setValueSilently(regnr);
}

void TMaindatamodule::qryEkskluderPkkRegnrAfterPost(Dataset &ds)
{
    // Taken before closing, when the row can still be read, and used afterwards to find the way
    // back to it in the new list.
    const QString regnr = ds.fieldByName(QStringLiteral("EPR_REGNR")).asString();
    ds.close();
    ds.open();
    ds.locate(QStringLiteral("EPR_REGNR"), regnr);
}

void TMaindatamodule::qryAnsattStemplingerBeforePost(Dataset &ds)
{
    // Prepares a corrected time entry. It keeps the original times, notes who made the change and
    // when, and marks an entry that has a stop time.
    const QVariant id = ds.fieldByName(QStringLiteral("ST_ID")).value();
    // The originals are the values from before the first correction: an entry that was
    // corrected before keeps them, even where the original stop was empty (an open entry).
    QSqlQuery q =
        dbMain->exec(QStringLiteral("select st_start, st_stopp from stempling\n"
                                    " where st_id = :st_id and st_endret_av_tidspunkt is null"),
                     {{QStringLiteral("st_id"), id}});
    // A row is found only before the first correction, since the change time set further down ends
    // it. Take an open entry from 08:00 that is given a stop at 16:00: the originals become 08:00
    // and empty. At the next correction nothing is found, so 16:00 is not stored as an original
    // stop.
    if (q.next()) {
        Field &stoppOrg = ds.fieldByName(QStringLiteral("ST_STOPP_ORG"));
        // The values come from the database and not from the dataset, which already holds the
        // corrected times.
        if (stoppOrg.isNull())
            stoppOrg.setValueSilently(q.value(1));
        Field &startOrg = ds.fieldByName(QStringLiteral("ST_START_ORG"));
        if (startOrg.isNull())
            startOrg.setValueSilently(q.value(0));
    }
    QString endretAv = View ? View->LoginAnNavn() : QString();
    // Without a view or a login name the database user is recorded, so the change is not left
    // without a name.
    if (endretAv.isEmpty())
        endretAv = dbMain->scalar(QStringLiteral("select session_user::text")).toString();
    ds.fieldByName(QStringLiteral("ST_ENDRET_AV")).setValueSilently(endretAv);
    // Holds the shop's date at midnight and not the time of day. It must be set at each
    // correction, as the query above reads an empty value as "not corrected before".
    ds.fieldByName(QStringLiteral("ST_ENDRET_AV_TIDSPUNKT"))
        .setValueSilently(QDateTime(platform::ShopClock::today(), QTime(0, 0)));
    if (!ds.fieldByName(QStringLiteral("ST_STOPP")).isNull())
        ds.fieldByName(QStringLiteral("ST_OPPDATERT")).setValueSilently(1);
}

void TMaindatamodule::qryAnsattStemplingerAfterPost(Dataset &ds)
{
    // Remembered before the dataset is closed, so the cursor can return to the same entry in the
    // new list.
    const QVariant id = ds.fieldByName(QStringLiteral("ST_ID")).value();
    // Sends the cached correction to the server before the cache is cleared and the rows are read
    // again. If the server refuses, the exception leaves the change in the cache.
    ds.applyUpdates();
    ds.commitUpdates();
    ds.close();
    ds.open();
    ds.locate(QStringLiteral("ST_ID"), id);
}

void TMaindatamodule::qryServicerAfterInsert(Dataset &ds)
{
    // Stores the new service template at once with the id and name from onNewRecord, so that
    // service points can refer to a template that exists in the table.
    ds.post();
}
