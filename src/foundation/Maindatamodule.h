#pragma once

#include "foundation/InnstillingVerdi.h"

#include "platform/connection.h"
#include "platform/httpsettings.h"
#include "foundation/Installasjon.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Query;
class Table;
class Dataset;
class DataSource;
class Field;
class MemoryTable;
} // namespace platform
class QColor;
class QDate;
class QIODevice;

class TMaindatamoduleView;
class TDekkhotellView;
class TDekkhotellUtvalgView;

// One payment form of slBetForm: its name and, in the integer cell, its id.
struct TBetFormItem
{
    QString Navn;
    int Id = 0;
};

// The suppliers' web shops where an employee may have an account of his own.
enum class TLeverandorportal { NBK, Romnes, Meca, AutoShop };

// An account at such a web shop (the customer number only at Romnes).
struct TLeverandorkonto
{
    QString bruker, passord, kundenummer;
};

// The process-wide main data module: the shop database connection `dbMain`, the
// central database connection `dbUlmaro`, the scratch queries of PerformSQL and its
// variants, the script runner, the counters, and the settings row and lookups.
class TMaindatamodule : public QObject
{
    Q_OBJECT
public:
    explicit TMaindatamodule(QObject *parent = nullptr);
    ~TMaindatamodule() override;

    // Set by the login before dbMain connects.
    QString sServer;
    QString sDatabase;
    QString sUserName; // empty: the operating-system user (in place of Windows authentication)
    QString sPassword;

    bool EndretAvbruker = true;
    bool LagStartbeholdning = false;
    bool bDMFtpChanged = false;
    bool bDoFindFromLocation = false;
    // The tyre-hotel window shows closed agreements until it is next activated.
    bool bVisAvsluttedeDekkhotell = false;
    int iDHOrdrenr = 0;
    bool bNewSearchEngineRomnes = false;

    std::unique_ptr<platform::Connection> dbMain;
    std::unique_ptr<platform::Connection> dbUlmaro;

    // The shared HTTP client of the vehicle-register and supplier-gateway requests.
    // Callers copy the main window's proxy into it before each use (applyProxy).
    platform::HttpClientSettings HTTP;

    // Scratch queries; each keeps its own rows until its next statement.
    platform::Query *qryGeneral = nullptr;
    platform::Query *qryGeneral2 = nullptr;
    platform::Query *qryGeneral3 = nullptr;
    platform::Query *qryGeneral4 = nullptr;
    platform::Query *qryGeneral5 = nullptr;
    platform::Query *qryGeneral6 = nullptr;
    platform::Query *qryGeneralDuell = nullptr;
    platform::Query *qryGeneralUlmaro = nullptr;

    // One statement, sent unchanged; never raises. With ReturnCursor the rows stay in
    // qryGeneral and the result is their count; otherwise 0. A failure shows the
    // server's text, pauses 1000 ms and gives 0 for a query, -1 for a statement.
    int PerformSQL(const QString &sSql, bool ReturnCursor);
    // As PerformSQL on their own queries, but a failing statement gives 0.
    int PerformSQL2(const QString &sSql, bool ReturnCursor);
    int PerformSQL3(const QString &sSql, bool ReturnCursor);
    int PerformSQL4(const QString &sSql, bool ReturnCursor);
    int PerformSQL5(const QString &sSql, bool ReturnCursor);
    int PerformSQL6(const QString &sSql, bool ReturnCursor);
    int PerformSQLDuell(const QString &sSql, bool ReturnCursor);
    // As PerformSQL on the central database; parameters are parsed there.
    int PerformSQLUlmaro(const QString &sSql, bool ReturnCursor);

    // Runs a script given as lines; a line reading "GO" ends a batch. Raises on the
    // first failing batch (earlier batches stay done); always true otherwise.
    bool ExecuteMultipleSQL(const QStringList &AStringList);
    // The batches ExecuteMultipleSQL sends, in order.
    static QStringList SplitSqlBatches(const QStringList &lines);

    // Explicit ids need no switch on PostgreSQL; switching off sets the table's id
    // sequence past the ids written meanwhile.
    void SetIdentityInsert(const QString &TableName, bool SetOn);

    // The next number of a counter (LEDIGID); usable inside an open transaction. A new
    // counter is created with sDisplayname as its description.
    int GetID(const QString &sName, const QString &sDisplayname = QString());
    // The first of `nAntall` consecutive numbers of a counter, taken in one statement.
    int GetIDs(const QString &sName, const QString &sDisplayname, int nAntall);
    // Centrally managed: the number from the head office's counters. Counters whose rows
    // only the head office creates are refused; raises when no number comes.
    int GetIDUlmaro(const QString &IdName);

    // ---- the head office's database (MaindatamoduleUlmaro.cpp)

    // Opens dbUlmaro from the settings IN_SENTRAL_*; without a server or a database it
    // stays closed, silently. A failure is shown and leaves it closed.
    void ConnectUlmaro();
    // ConnectUlmaro has tried to open the connection since the program started.
    bool UlmaroForsokt() const { return m_ulmaroForsokt; }

    // One argument of a call to the head office: the value and the type it goes as.
    struct TUlmaroArgument
    {
        QVariant verdi;
        QMetaType type;
    };
    // A whole number; any other text (empty, "null", a fraction) goes as null.
    static TUlmaroArgument UlmaroHeltall(const QString &s);
    static TUlmaroArgument UlmaroTekst(const QString &s);
    // A number; a text that is not one goes as null.
    static TUlmaroArgument UlmaroTall(const QString &s);
    // "select * from <funksjon>(…)" on dbUlmaro with the arguments bound in order; the
    // rows stay in q and their count is the result. A failure (also a closed
    // connection) gives -1: with feil its text is handed back, otherwise it is shown.
    // The function name is the program's, never input.
    int KallUlmaro(platform::Query &q, const QString &funksjon,
                   const QVector<TUlmaroArgument> &argumenter, QString *feil = nullptr);

    // The head office's answers: one customer's agreements (KG_ID, KG_NAVN, KG_BT_ID,
    // KG_LB_ID), the price of one article, and the articles of one agreement (SKU).
    platform::MemoryTable *tblRabattavtaler = nullptr;
    platform::MemoryTable *tblVarePris = nullptr;
    platform::Query *qryCustAgreeProduct = nullptr;

    // The customer price of an article into tblVarePris; false, with tblVarePris empty,
    // when the head office gives no price.
    bool FinnKundePris(const QString &Avdeling, const QString &Bruker, const QString &KundeNr,
                       const QString &KundeAvtale, const QString &Varenr,
                       const QString &AntallEnh);
    // The agreements open to a customer into tblRabattavtaler; false when the call
    // failed or the head office refused (the table is then empty).
    bool FinnKundeAvtaler(const QString &Avdeling, const QString &Bruker, const QString &KundeNr);
    // Opens qryCustAgreeProduct on the agreement's articles; closed without an answer.
    void GetCustAgreeProductList(int Dep, int AgrId, const QString &UId);
    // The article is in the agreement list that is open.
    bool AvtaleproduktHarVare(const QString &vaId);
    // The credit check before an order is stored: false with sMessage when the amount
    // passes the available credit or the head office could not be asked.
    bool SjekkKredittgrense(const QString &Avdeling, const QString &Bruker,
                            const QString &KundeNr, double BelopReservert, int OrStatus,
                            QString &sMessage);
    // The available credit; Balance and OldestOpenInvoice are set only from an answer.
    double SjekkTilgjengeligKreditt(const QString &Avdeling, const QString &Bruker,
                                    const QString &KundeNr, double &Balance,
                                    QDateTime &OldestOpenInvoice);
    // The head office's answer on a purchase order another shop can supply; empty: none.
    QString SjekkOmKanLeveresInternt(const QString &Avdeling, const QString &Bruker,
                                     const QString &BestNr);
    // The quantity delivered on a line of the head office's orders; 0 without the line.
    double GetDeliveredUlmaro(int BlId);

    // The server as the login names it: empty or "(lokal)" is the workstation's own
    // cluster (started as needed); a folder is a Unix socket folder; "host:port" and
    // "host,port" name a port. Fills host and port.
    static void ApplyServerName(const QString &server, platform::ConnectionParameters &p);

    // Text functions.
    static QString FloatToSqlStr(double d);
    static QString FiksFnutt(const QString &s);
    static QString FiksDesSym(const QString &s, const QString &fraDesSym, const QString &tilDesSym);
    static QString GetLocalDesSymbole();
    static QString FiksOE(const QString &s);

    // ---- settings row and lookup tables (MaindatamoduleSettings.cpp)
    platform::Table *tblInnstill = nullptr;
    platform::DataSource *dsInnstill = nullptr;
    platform::Table *tblBetalingsbetingelse = nullptr;
    platform::Query *qryBetalingsbetingelse = nullptr;
    platform::Table *tblLeveringsbetingelse = nullptr;
    platform::Table *tblBetalingsform = nullptr;
    platform::Table *tblKundegruppe = nullptr;
    platform::Table *tblPoststed = nullptr;
    platform::Table *tblLeverandor = nullptr;
    platform::Table *tblSalgskonto = nullptr;
    platform::Table *tblBeskjeder = nullptr;
    platform::Query *qryBeskjeder = nullptr;
    platform::Table *tblAutodataLev = nullptr;
    platform::Query *qryIntegratedSupplyers = nullptr;
    platform::Table *tblAnsatt = nullptr;
    platform::DataSource *dsAnsatt = nullptr;
    platform::Table *tblArbeidstid = nullptr;
    platform::Table *tblMekaniker = nullptr;
    platform::Query *qryAnsatt = nullptr;
    platform::DataSource *dsqryAnsatt = nullptr;
    platform::Query *qryAnsattAlle = nullptr;
    platform::Query *qryArbeidstid = nullptr;
    platform::Query *qryAnsattMeldinger = nullptr;
    platform::Query *qryAnsattStemplinger = nullptr;
    platform::Query *qryAvdeling = nullptr;
    platform::DataSource *dsAvdeling = nullptr;
    platform::Table *tblRegnskapsavdeling = nullptr;
    platform::Table *tblProsjekt = nullptr;
    platform::Table *tblObjekt = nullptr;
    platform::Query *qryMonteringsvare = nullptr;
    platform::Table *tblDokument = nullptr;
    platform::Table *tblDokumentKategori = nullptr;
    platform::Table *tblVerkstedmeny = nullptr;
    platform::Table *tblBeholdning = nullptr;
    platform::Query *qryAvtalefarger = nullptr;
    platform::Query *qryAvtalefargerEdit = nullptr;
    platform::Query *qryEkskluderPkkRegnr = nullptr;
    platform::Query *qryLinker = nullptr;
    platform::Query *qryKortutstder = nullptr;
    platform::Query *qryServicer = nullptr;
    platform::DataSource *dsServicer = nullptr;
    platform::Query *qryServicePunkter = nullptr;
    platform::Query *tblKunde = nullptr;
    platform::Query *qryDatabases = nullptr;
    platform::Query *qryDefLang = nullptr;
    platform::Query *qryDefLangTekst = nullptr;
    platform::Query *qryVare = nullptr;
    platform::Query *qryMotorvognimport = nullptr;
    platform::Query *qryOrdrelinjeTmp = nullptr;
    // The lines of effectuated credit orders of collective-invoice customers up to an
    // order key (parameter maks); the slot "kunde" narrows it to the customer :ku.
    platform::Query *qrySamlefaktura = nullptr;
    // The invoice data set of one order (parameter or_id), for the e-invoice and cash
    // receipt files.
    platform::Query *qryEfaktura = nullptr;
    static QString EfakturaSporring();
    // The files for the central invoice receiver and the direct-marketing partner.
    platform::Query *qrySentralfakturaer = nullptr;
    platform::Query *qryOcolusKundeBil = nullptr;
    platform::Query *qryOcolusOrdre = nullptr;
    platform::Query *qryDirektMedia = nullptr;

    // Filled each time tblBetalingsform opens.
    QVector<TBetFormItem> slBetForm;

    // What the rules need of the running program and its windows; registered by the
    // main window, null in headless runs.
    TMaindatamoduleView *View = nullptr;
    // The order module's customer row: refreshed when browsing, gives its KU_BT_ID
    // (null when empty). Set by the order module; without it no customer limits.
    std::function<QVariant()> OrdreKundeBtId;

    // A column of the settings row (the column name is the program's, never input; the
    // secret columns only through GetCredential): the open row tblInnstill when there is
    // one, else the stored row (read on c when given, else dbMain); null without a row
    // or an open connection.
    TInnstillingVerdi Innstilling(const QString &column, platform::Connection *c = nullptr) const;
    // The stored row, read now: for a value another workstation or the start-up may have
    // changed since tblInnstill opened. On the given connection, or dbMain.
    TInnstillingVerdi LagretInnstilling(const QString &column) const;
    static TInnstillingVerdi LagretInnstilling(platform::Connection &c, const QString &column);
    // Whether the column holds more than blanks; a credential column is looked at
    // without being opened.
    bool InnstillingSatt(const QString &column, platform::Connection *c = nullptr) const;
    // Reads the settings row again when another part of the program (the start-up, a
    // service answer) has stored it: the open row follows unless it is being edited, and
    // the clear secrets are handed to the view (for the error log's mask).
    void LesInnstill();

    // The one notice of changed settings and reference tables: the windows and modules
    // that keep a copy (lists, flags, choices) re-read it when told, so that a change
    // takes effect without a restart. `table` is the table's name in upper case.
    void MeldReferansetabellEndret(const QString &table);
    // Every row `ds` stores or deletes counts as a change of the reference table `table`
    // (set after the dataset's own afterPost and afterDelete handlers). A dataset with
    // cached updates counts only when its own handlers write them (`egneSkriver`).
    void FolgReferansetabell(platform::Dataset *ds, const QString &table, bool egneSkriver = false);
    // The shop's time zone (an IANA name; empty: Europe/Oslo) put into the one clock and
    // the session of every open connection. An unknown zone keeps the current one and
    // gives false.
    bool BrukTidssone(const QString &ianaId);
    // The setting's zone is known (an empty one means the default).
    static bool GyldigTidssone(const QString &ianaId);

    // The clear value of a credential column of the settings row (an older clear value
    // as it stands); empty when this workstation's key cannot open it. Never logged.
    QString GetCredential(const QString &column);
    // Puts the secret into the settings row encrypted (the row goes into edit; the
    // caller posts).
    void SetCredential(const QString &column, const QString &clear);
    // The signed-in employee's account at a supplier's web shop, read when it is used:
    // the employee row's (not in a centrally managed shop), and in the workshop and lorry
    // installations the settings row's where the employee has none. The password is
    // opened here, handed to the error log's mask and kept by no one.
    TLeverandorkonto Leverandorkonto(TLeverandorportal portal);
    // NBK's catalogue is offered: the workshop or lorry installation names it and the
    // employee's NBK account has a user and a password.
    bool NBKKatalogKlar();

    // In a centrally managed installation, limits the payment terms to the credit
    // days of the order's customer.
    void SettGyldigeBetalingsbetingelser();
    // Adds the missing working-hour rows of an employee in one statement; raises.
    void CreateAnsattArbeidstid(int AnId);

    // ---- vehicle register lookups and vehicle notes (MaindatamoduleMotorvogn.cpp)
    // The notes and the hand-entered data of one vehicle at a time (the number bound).
    platform::Query *tblMotorvognInfo = nullptr;
    platform::DataSource *dsMotorvognInfo = nullptr;
    platform::Query *tblMotorvognManuell = nullptr;
    platform::DataSource *dsMotorvognManuell = nullptr;
    platform::Query *qryBilmerke = nullptr;
    platform::DataSource *dsBilmerke = nullptr;
    platform::Query *qryBilmodell = nullptr; // detail of qryBilmerke by BM_ID
    platform::DataSource *dsBilmodell = nullptr;
    platform::MemoryTable *memDataBilmodeller = nullptr;
    platform::DataSource *dsBilmodeller = nullptr;

    // Fetches a vehicle from the vehicle web service into the register; unless
    // bDoUpdate, a vehicle already there is left as it is. A failed request changes
    // nothing and is only written to the error log.
    void LastNedOgOpprettMV(const QString &sRegnr, bool bDoUpdate);
    // Refreshes the inspection dates of the vehicles of orders and agreements whose
    // next inspection is unknown or near, with the progress window.
    void OppdaterEuAlleRegnr();
    // The next periodic inspection as "dd.mm.yyyy?" (empty when unknown); farge is navy,
    // or red once the inspection month has begun (on idag; null: the shop's today).
    QString FinnPkk(const QString &regnr, QColor &farge, const QDate &idag);
    QString FinnPkk(const QString &regnr, QColor &farge);
    // Shows which car models an article fits ("Bilmodeller denne delen passer til").
    void GetAndShowCarModelsByItem(const QString &sItemNo);
    // The free-text notes of a vehicle, with or without their dialog.
    void Motorvogn_Tillegg(const QString &sRegnr, bool ShowDialog);
    // The hand-entered data of a vehicle the register lacks, in its dialog.
    void Motorvogn_Manuell(const QString &sRegnr);

    // The body of a GET of IN_TECDOC_URL + page and query (the vehicle and
    // catalogue gateway, through the main window's proxy); raises on a failure.
    QString HentMotorvognTjeneste(const QString &pageAndQuery);
    // A value for the vehicle service's query: Latin-1 escapes for blanks and the
    // Norwegian letters, and "&", "#", "%" and "+" escaped, so nothing adds a parameter.
    static QString FiksOEUrl(const QString &s);
    // A vehicle answer made ready and split: quotes removed, apostrophes as "-", the
    // line end dropped, split at ";" with blanks kept.
    static QStringList LesMotorvognSvar(const QString &answer);

    // Event handlers of the settings row and the lookups.
    void tblInnstillBeforeInsert(platform::Dataset &ds);
    void tblInnstillBeforeDelete(platform::Dataset &ds);
    void tblInnstillBeforePost(platform::Dataset &ds);
    void tblInnstillAfterPost(platform::Dataset &ds);
    void tblBetalingsbetingelseNewRecord(platform::Dataset &ds);
    void tblBetalingsbetingelseBeforePost(platform::Dataset &ds);
    void tblBetalingsformAfterOpen(platform::Dataset &ds);
    void tblAnsattNewRecord(platform::Dataset &ds);
    void tblAnsattAfterOpen(platform::Dataset &ds);
    void tblAnsattAfterPost(platform::Dataset &ds);
    void tblAnsattAN_SLUTTETChange(platform::Field &f);
    void tblArbeidstidBeforeDelete(platform::Dataset &ds);
    void tblArbeidstidCalcFields(platform::Dataset &ds);
    void qryAvdelingNewRecord(platform::Dataset &ds);
    void qryAvdelingBeforePost(platform::Dataset &ds);
    void qryAvdelingAfterPost(platform::Dataset &ds);
    void qryAvdelingBeforeDelete(platform::Dataset &ds);
    void qryAvdelingKeyChange(platform::Field &f);
    void qryAvdelingAV_AKTIVChange(platform::Field &f);
    void qryMonteringsvareMO_VA_IDChange(platform::Field &f);
    void qryAvtalefargerEditAfterPost(platform::Dataset &ds);
    void qryEkskluderPkkRegnrBeforePost(platform::Dataset &ds);
    void qryEkskluderPkkRegnrAfterPost(platform::Dataset &ds);
    void qryAnsattStemplingerBeforePost(platform::Dataset &ds);
    void qryAnsattStemplingerAfterPost(platform::Dataset &ds);
    void qryServicerAfterInsert(platform::Dataset &ds);

    // ---- time clock, article information and wheel sizes (MaindatamoduleStempling.cpp)
    // Carries the hours AnId clocked on order number OrdreNr into the order's line of
    // the employee's labour article (OlId; -1: add that line). The line and the marks
    // of the entries are written together; a failure writes nothing and tells the user.
    void UpdateStemplingTotals(int OlId, int OrdreNr, const QString &AnId);
    // The sales price of an article plus the sales prices of its sub-items.
    double Getsum(const QString &VaId);
    // One article for a customer and department: price, stock and reservations.
    // Parameters ku_id, or_fra_av_ku_id and va_id.
    platform::Query *qryVareInfo = nullptr;
    platform::MemoryTable *memWheelSizeMake = nullptr;
    platform::MemoryTable *memWheelSizeModels = nullptr;
    platform::MemoryTable *memWheelSizeTrim = nullptr;
    platform::MemoryTable *memWheelSizeRim = nullptr;
    platform::DataSource *dsWheelSizeMake = nullptr;
    platform::DataSource *dsWheelSizeModels = nullptr;
    platform::DataSource *dsWheelSizeTrim = nullptr;
    platform::DataSource *dsWheelSizeRim = nullptr;
    void memWheelSizeRimCalcFields(platform::Dataset &ds);

    // ---- supplier stock and price checks, the service-job import (MaindatamoduleLeverandor.cpp)
    // The imported service job: one row per part and generic part number.
    platform::MemoryTable *mAutofrontalService = nullptr;
    platform::DataSource *dsAutofrontalService = nullptr;
    // The job as the shop's articles; a new VareNr reads the article's name and price.
    platform::MemoryTable *mRomnesDeler = nullptr;
    platform::DataSource *dsRomnesDeler = nullptr;

    // The wholesaler's stock and price of an article for a quantity, in a message box.
    // Nothing happens for an article without a gateway link; a failed request raises.
    void SjekkBeholdningPris(const QString &va_id, double Antall);
    // The short stock and price text of the catalogue list (quantity 1, time-outs of
    // 1000 ms); empty without a gateway link; raises when the request fails.
    QString HentBeholdningPris(const QString &va_id);
    // The gateway's query for an article and a quantity ("vare01=…&rader=01&merknad="),
    // with the wholesaler's link; false without one.
    struct TAutodataLink
    {
        QString kundeId; // adl_autodata_ku_id
        QString leId;    // adl_le_id
        QString navn;    // adl_navn
    };
    bool FinnAutodataLink(const QString &va_id, TAutodataLink &link);
    static QByteArray AutodataSporring(const QString &va_id, const TAutodataLink &link,
                                       double Antall);
    // Imports "AutofrontalTilMolvex.txt" of the temporary folder into
    // mAutofrontalService; false when there is no file, when nothing was read, or when
    // a value is no number (then nothing is imported, the file stays and the user is
    // told which line).
    bool HentAutoFrontalService();
    // The file HentAutoFrontalService reads.
    static QString AutofrontalFil();
    // Turns the imported job into mRomnesDeler (labour row, one row per part found in
    // the vehicle service's catalogue links); raises when the service cannot be asked.
    void KonverterTilRomnesDelenr();
    // Takes a supplier basket's prices into the article; false, with the article and
    // the reason in the error log, when the database refuses.
    bool OppdaterVarePris(const QString &sVarenr, const QString &sPris, const QString &sNettopris);
    void mRomnesDelerVareNrChange(platform::Field &f);
    void mRomnesDelerCalcFields(platform::Dataset &ds);

    // ---- the chain master database (MaindatamoduleKjede.cpp)
    // Copies reference data between the shop and the chain master (the working mode's
    // MasterDatabase, a schema of the shop database). Failures of the master's own
    // steps raise; the discount and article-group steps of a shop each run in one
    // transaction and report their own failure.
    void SynkroniserDatabase(bool bAll);
    // With the synchronisation switched on and its date more than a day old, moves the
    // date to today in one statement: true for the one workstation that moved it.
    bool TaDagensSynkronisering();
    // Writes "TilVisma.txt" in Installasjon().VismaFilePath; raises on a failure.
    void MakeVismaFiles();
    // The file MakeVismaFiles writes, with its contents streamed to `out`.
    void SkrivVismaFil(QIODevice &out);

    // ---- text-message reminder queues (MaindatamoduleSms.cpp)
    // Each open hands out the next pending reminder once (its flag goes from 1 to 0) or
    // gives no row. Parameter nu: the present moment, null for the server's.
    platform::Query *qryNesteAvtaleSms = nullptr;
    platform::Query *qryNesteDekkhotellSms = nullptr;
    platform::Query *qryNesteServiceSMS = nullptr;
    // Puts a reminder handed out by `queue` (one of the three above) back in it, for a
    // message that did not go out. False when it is pending already or gone; raises on
    // a database error.
    bool FrigiSmsPaaminnelse(platform::Query *queue, int id);

    // ---- the tyre hotel (MaindatamoduleDekkhotell.cpp)
    // The open agreement (parameters sDhaStatus: agreements below this status, 3
    // normally and 99 with closed ones; sCurrentId: the agreement), written through its
    // cached updates; its periods, their tyres and order lines; the shelf locations with
    // their use; all periods of the agreement; the tyres of the previous season.
    platform::Query *tblDHAvtale = nullptr;
    platform::DataSource *dsDHAvtale = nullptr;
    platform::Table *tblDHReservasjon = nullptr;
    platform::DataSource *dsDHReservasjon = nullptr;
    platform::Table *tblDHDekk = nullptr;
    platform::DataSource *dsDHDekk = nullptr;
    platform::Table *tblDHOrdrelinje = nullptr;
    platform::DataSource *dsDHordrelinje = nullptr;
    platform::Query *tblDHLokasjon = nullptr;
    platform::DataSource *dsDHLokasjon = nullptr;
    platform::Query *qryReservasjoner = nullptr;
    platform::Query *qryForrigeSesong = nullptr;
    // Print sources of the agreement and of the receipt and delivery documents: one row
    // of agreement, customer, vehicle and the whole settings row, following the current
    // agreement (qryDHAvtale) and the current period (qryDHMottak).
    platform::Query *qryDHAvtale = nullptr;
    platform::Query *qryDHMottak = nullptr;
    // The tyre-hotel window, while it is open.
    TDekkhotellView *DekkhotellView = nullptr;
    // The tyre hotel's selection for the customer mail-out, while its window is open.
    TDekkhotellUtvalgView *DekkhotellUtvalgView = nullptr;
    // The current agreement: set when one is made or scrolled to, and the agreement the
    // dataset opens on (sCurrentId).
    int DhaCurrentId = 0;
    // The period being posted.
    int DHR_Id = 0;

    // Opens tblDHAvtale on one agreement; with closed ones when bMedAvsluttede.
    void ApneDekkhotellAvtale(int dhaId, bool bMedAvsluttede = false);
    // Stores every order line of the current period with its article set again, so that
    // each is priced anew.
    void OppdterDekkhotellOrdrelinjer();
    // The previous season's wheels of the agreement read again.
    void ApneForrigeSesong();
    // After a customer's mobile number was stored: offers it to the customer's open
    // agreements (tyre installations only).
    void SjekkOmMobilSkalOppdateresDekkhotell(int KuId, const QString &Mobilnr);
    // The text of an agreement's and a period's status, and of a car type.
    static QString DhaStatusTekst(const QVariant &status);
    static QString DhrStatusTekst(const QVariant &status);
    static QString BiltypeTekst(const QVariant &biltype);
    // "Sommer" or "Vinter" by the month a set was received; empty without a date.
    static QString Dekktype(const QDateTime &mottatt);
    // Width "/" aspect ratio "-" diameter, each with one decimal only when it has one.
    static QString Dimensjon(double bredde, double profil, double hoyde);

    void tblDHAvtaleNewRecord(platform::Dataset &ds);
    void tblDHAvtaleBeforeEdit(platform::Dataset &ds);
    void tblDHAvtaleBeforePost(platform::Dataset &ds);
    void tblDHAvtaleAfterPost(platform::Dataset &ds);
    void tblDHAvtaleBeforeDelete(platform::Dataset &ds);
    void tblDHAvtaleAfterDelete(platform::Dataset &ds);
    void tblDHAvtaleAfterCancel(platform::Dataset &ds);
    void tblDHAvtaleAfterOpen(platform::Dataset &ds);
    void tblDHAvtaleAfterScroll(platform::Dataset &ds);
    void tblDHAvtaleCalcFields(platform::Dataset &ds);
    void tblDHAvtaledha_ku_idChange(platform::Field &f);
    void tblDHAvtaledha_regnrChange(platform::Field &f);
    void tblDHReservasjonBeforeInsert(platform::Dataset &ds);
    void tblDHReservasjonNewRecord(platform::Dataset &ds);
    void tblDHReservasjonBeforeEdit(platform::Dataset &ds);
    void tblDHReservasjonBeforePost(platform::Dataset &ds);
    void tblDHReservasjonAfterPost(platform::Dataset &ds);
    void tblDHReservasjonAfterScroll(platform::Dataset &ds);
    void tblDHReservasjonBeforeDelete(platform::Dataset &ds);
    void tblDHReservasjonAfterCancel(platform::Dataset &ds);
    void tblDHReservasjonCalcFields(platform::Dataset &ds);
    void dsDHReservasjonDataChange(platform::DataSource &src, platform::Field *f);
    void tblDHDekkBeforeInsert(platform::Dataset &ds);
    void tblDHDekkBeforeEdit(platform::Dataset &ds);
    void tblDHDekkBeforeDelete(platform::Dataset &ds);
    void tblDHDekkNewRecord(platform::Dataset &ds);
    void tblDHDekkBeforePost(platform::Dataset &ds);
    void tblDHDekkAfterPost(platform::Dataset &ds);
    void tblDHDekkCalcFields(platform::Dataset &ds);
    void qryForrigeSesongBeforePost(platform::Dataset &ds);
    void tblDHOrdrelinjeBeforeInsert(platform::Dataset &ds);
    void tblDHOrdrelinjeBeforeEdit(platform::Dataset &ds);
    void tblDHOrdrelinjeBeforeDelete(platform::Dataset &ds);
    void tblDHOrdrelinjeNewRecord(platform::Dataset &ds);
    void tblDHOrdrelinjeCalcFields(platform::Dataset &ds);
    void tblDHOrdrelinjeDHO_VA_IDChange(platform::Field &f);
    void tblDHLokasjonBeforeDelete(platform::Dataset &ds);
    void tblDHLokasjonAfterPost(platform::Dataset &ds);
    void tblDHLokasjonAfterDelete(platform::Dataset &ds);
    void tblDHLokasjonAfterCancel(platform::Dataset &ds);
    void tblDHLokasjonCalcFields(platform::Dataset &ds);
    // After one of the four tyre-hotel datasets was refreshed: the others follow.
    void DekkhotellRefreshKjede(platform::Dataset &origin);

Q_SIGNALS:
    // After the settings row was stored, or read again after another part stored it.
    void settingsChanged();
    // After rows of a reference table (article groups, suppliers, payment forms, ...;
    // "ORDRE" for an order stored) were stored or deleted anywhere in the program.
    void referenceTableChanged(const QString &table);

private:
    // Hands the clear secrets of the settings row to the view (the error log's mask).
    void MeldHemmeligheter();
    int perform(platform::Query *q, platform::Connection &c, const QString &sql, bool cursor,
                int failedStatementResult);
    void dbMainBeforeConnect(platform::Connection &c);
    void dbMainAfterConnect(platform::Connection &c);
    void dbUlmaroBeforeConnect(platform::Connection &c);
    void createUlmaroDatasets();
    bool m_ulmaroForsokt = false;

    bool IsSQL2000 = false;

    void createSettingsDatasets();
    void createMotorvognDatasets();
    // The article search's hook goes with the module that set it.
    void ClearMotorvognHooks();
    // HTTP with the main window's proxy, as every outside call of the module goes.
    platform::HttpClientSettings HttpMedProxy() const;
    void createLeverandorDatasets();
    void createStemplingDatasets();
    void createSmsQueues();
    void createDekkhotellDatasets();
    // The tyre-hotel parts of the events above.
    void DekkhotellFrigiInnkalling(platform::Dataset &ds, bool lagre);
    void DekkhotellVisPeriode();
    void DekkhotellDekkEndret(platform::Dataset &ds);
    void DekkhotellVisAvtale();
    void FiltrerReservasjoner();
    void ApneLokasjonerPaa(const QVariant &dhlId);
    void ApplyDHAvtale(platform::Dataset &ds);
    int DekkhotellPeriodeStatus();
    // Owns the settings datasets; declared after the connections, so they go first,
    // and in the reverse order of their creation (details before masters).
    struct OwnedObjects
    {
        std::vector<std::unique_ptr<QObject>> objects;
        ~OwnedObjects()
        {
            while (!objects.empty())
                objects.pop_back();
        }
    };
    OwnedObjects m_settingsObjects;
};

extern TMaindatamodule *Maindatamodule;
