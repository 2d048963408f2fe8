// The start-up routine of the main window: FormShow, InitierOppstart and
// GjenopprettVinduOgLayout.
#include "StartupRoutine.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"

#include "articles/VareDatamodule.h"
#include "articles/frmVareSok.h"
#include "customers/KundeDataModule.h"
#include "documents/DokumentEpost.h"
#include "documents/StandardForms.h"
#include "foundation/Endringsliste.h"
#include "foundation/Filserver.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/InnstillKommandoer.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Misc.h"
#include "foundation/SelfUpdate.h"
#include "foundation/frmLogin.h"
#include "frmMain.h"
#include "platform/Conversions.h"
#include "shared/ErrorLog.h"
#include "shared/Helligdager.h"
#include "shared/BUSpekApi.h"
#include "platform/Conversions.h"
#include "shared/Helligdager.h"
#include "mainwindow/MainTimers.h"
#include "mainwindow/MainDatamoduleView.h"
#include "shared/Nedlasting.h"
#include "shared/SharedDialogs.h"
#include "orders/DirektMarkedsforing.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreFakturaAksjoner.h"
#include "orders/OrdreHusket.h"
#include "payments/frmOrdrebetaling.h"
#include "payments/terminal/OrdrebetalingTerminal.h"
#include "platform/clock.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/net/fileclient.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/LeverandorDataModule.h"
#include "services/AutoDataGateway.h"
#include "services/DuellKasse.h"
#include "services/KundeSamtykke.h"
#include "services/SmsKlient.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLabel>
#include <QListWidget>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

using platform::Registry;

namespace {

// Gives a folder path that a file name can be appended to directly. On Windows "C:\Molvex" becomes
// "C:/Molvex/"; a path that already ends in a slash gets no second one.
QString withSlash(QString path)
{
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Creates the folder with every missing parent; a folder that cannot be made is an
// error of the start-up.
void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw platform::Error(
            QStringLiteral("Kan ikke opprette katalogen %1.").arg(QDir::toNativeSeparators(path)));
}

// A setting that holds only blanks counts as empty, so it cannot switch central management on.
bool filled(const QString &s)
{
    return !s.trimmed().isEmpty();
}

// Called once by InitierOppstart before the first step. The steps use Maindatamodule without
// testing it themselves, so this check is what protects them. The connection still belongs to the
// data module.
platform::Connection &db()
{
    if (!Maindatamodule || !Maindatamodule->dbMain || !Maindatamodule->dbMain->isOpen())
        throw platform::Error(QStringLiteral("Molvex har ingen forbindelse med databasen."));
    return *Maindatamodule->dbMain;
}

} // namespace

// Empty unless somebody sets it; FetchChangeList then makes an ordinary FileClient. Setting it
// lets another client take the download.
std::function<std::unique_ptr<platform::net::FileClient>()> StartupRoutine::fileClientFactory;

// Opens the named datasets of one module in the order of the list. A name is looked up in known
// first and, when it is missing or null there, among the module's children by object name.
// Datasets already active are left alone, so a repeated call does no harm. An error from open() is
// not caught here and goes on to the calling step.
void StartupRoutine::openDatasets(TfrmMain &w, QObject *module, const QStringList &names,
                                  const std::map<QString, platform::Dataset *> &known)
{
    (void)w;
    if (!module)
        return;
    for (const QString &name : names) {
        platform::Dataset *ds = nullptr;
        if (auto it = known.find(name); it != known.end())
            ds = it->second;
        if (!ds)
            ds = module->findChild<platform::Dataset *>(name);
        // A dataset whose subsystem is not built yet is not there to open.
        if (ds && !ds->isActive())
            ds->open();
    }
}

// Fills three parallel lists from groups of three lines: row n of FeltList, VerdiList and AntList
// belongs together, so the lists must always grow by one each. Seven lines give three rows, the
// last with only its first column filled. Lists and flag are reset before the file is looked for,
// so a missing or unreadable file leaves empty lists and KidEgenDef false.
void StartupRoutine::ReadKid(TfrmMain &w, const QString &fileName)
{
    w.FeltList->clear();
    w.VerdiList->clear();
    w.AntList->clear();
    Installasjon().KidEgenDef = false;
    QFile f(fileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    while (!in.atEnd()) {
        // A short last group reads its missing lines as empty.
        const QString felt = in.readLine();
        const QString verdi = in.atEnd() ? QString() : in.readLine();
        const QString ant = in.atEnd() ? QString() : in.readLine();
        w.FeltList->addItem(felt);
        w.VerdiList->addItem(verdi);
        w.AntList->addItem(ant);
        Installasjon().KidEgenDef = true;
    }
}

// Downloads the list into ImportPath and notes where the fresh and the local copy lie, for
// ChangeListNotice to compare. Both folders must be set with a closing slash, which
// OppstartProgramkatalog sees to, so that step has to run earlier.
void StartupRoutine::FetchChangeList(TfrmMain &w, const QString &name)
{
    const QString target = Installasjon().ImportPath + name;
    try {
        std::unique_ptr<platform::net::FileClient> client =
            fileClientFactory ? fileClientFactory() : std::make_unique<platform::net::FileClient>();
        const platform::net::FileServer server = Filserver::FraInnstillinger();
        // The callbacks hold the window by reference. That is sound because the client is local to
        // this block and is gone before the function returns.
        client->onBegin = [&w](qint64 max) { w.ftpServerWorkBegin(max); };
        client->onWork = [&w](qint64 count) { w.ftpServerWork(count); };
        client->onEnd = [&w] { w.ftpServerWorkEnd(); };
        client->download(server, QStringLiteral("/wwwroot/molvex2000/grossist/") + name, target);
    } catch (...) {
        // The change list is a courtesy: without it the start goes on.
    }
    // The names are set even when the download failed. ChangeListNotice tests for the file itself,
    // so a list still lying there from an earlier start is compared as usual.
    Endringsliste().UpdateFile = target;
    Endringsliste().UpdateFileLocal = Installasjon().ProgramPath + name;
}

// Compares the downloaded list with the local copy, which stands for what the user has already
// been told. Without a local copy the new list becomes it and nothing is asked. Yes leaves the
// local copy as it is, so the question returns at the next start; No replaces it, so the same list
// is not announced again.
void StartupRoutine::ChangeListNotice(const QString &question)
{
    TEndringsliste &liste = Endringsliste();
    // Also ends the call when OppstartEndringslister left the name empty, because an empty name
    // never exists as a file.
    if (!QFile::exists(liste.UpdateFile))
        return;
    if (!QFile::exists(liste.UpdateFileLocal)) {
        QFile::copy(liste.UpdateFile, liste.UpdateFileLocal);
        return;
    }
    if (!Nedlasting::AreNewerItemsAvailable(liste.UpdateFileLocal, liste.UpdateFile,
                                            liste.Change))
        return;
    // A question with %s gets the changes in its middle, as the StandardInstalled text does; a
    // question without it gets them on a line of their own at the end.
    const QString text = question.contains(QLatin1String("%s"))
                             ? QString(question).replace(QLatin1String("%s"), liste.Change)
                             : question + QLatin1Char('\n') + liste.Change;
    if (platform::messageDlg(text, platform::MessageKind::Confirmation,
                             platform::Button::Yes | platform::Button::No) ==
        platform::Button::No) {
        // QFile::copy does not overwrite an existing file, so the old copy must be removed first.
        QFile::remove(liste.UpdateFileLocal);
        QFile::copy(liste.UpdateFile, liste.UpdateFileLocal);
    }
}

// ---------------------------------------------------------------- TfrmMain

void TfrmMain::UpdateProgress()
{
    // Does nothing while the login window is hidden or after GjenopprettVinduOgLayout has let go
    // of it, so the steps can call it freely without checking.
    if (frmLogin && frmLogin->isVisible())
        frmLogin->UpdateProgress();
}

// The three transfer handlers share one callback with a count and a size. The start sends 0 and
// the size, each progress call sends its count with -1 in place of the size, and the end sends 0
// and 0. A negative size is raised to 0 here, so that it cannot be mistaken for the -1 of a
// progress call.
void TfrmMain::ftpServerWorkBegin(qint64 maxCount)
{
    if (onTransferProgress)
        onTransferProgress(0, std::max<qint64>(maxCount, 0));
}

void TfrmMain::ftpServerWork(qint64 count)
{
    if (onTransferProgress)
        onTransferProgress(count, -1);
}

void TfrmMain::ftpServerWorkEnd()
{
    if (onTransferProgress)
        onTransferProgress(0, 0);
}

// Runs the numbered steps, restores window and layout, and then does what needs both: module
// options, the vehicle button, the time clock modes, the bank terminal and KID.txt. An early
// return leaves m_terminateRequested set, and createMainWindow reads it after show() to delete the
// window and report that the start failed.
void TfrmMain::FormShow()
{
    setAttribute(Qt::WA_AlwaysShowToolTips, true);
    UpdateProgress();
    // A terminal server draws the File menu plainly: Qt's menus have no painted bar.

    InitierOppstart();
    UpdateProgress();
    GjenopprettVinduOgLayout();
    // The request may come from OppstartProgramoppdatering or from GjenopprettVinduOgLayout. Both
    // only set a flag, so this test is what keeps the rest from running.
    if (TerminateRequested())
        return;
    SetModuleOptions();

    if (auto *clock = findChild<QLabel *>(QStringLiteral("dxbbClock")))
        clock->setText(platform::ShopClock::time().toString(QStringLiteral("hh:mm")));
    // Pending events are handled here, paint events as well as timer ticks. The timers already
    // run, so their handlers may be called before the rest of this method is done.
    QCoreApplication::processEvents();

    // StandardInstalled goes before DekkInstalled, and the third action is used when neither is
    // set. GjenopprettVinduOgLayout ranks the modes the same way when no mode is stored.
    QAction *velgBil = Driftsmodus().StandardInstalled ? action(QStringLiteral("actiVelgRomes"))
                       : Driftsmodus().DekkInstalled   ? action(QStringLiteral("actiVelgDekk"))
                                                     : action(QStringLiteral("actiVelgTovrik"));
    ui->dxbVelgBil->setDefaultAction(velgBil);

    // The full-screen start modes (intranet, time clock) open windows of later parts of
    // the system; until they exist the program starts as usual.
    // The time clock's start modes: each window full screen, the job buttons first when
    // the mode word holds both; the program ends when they are closed.
    if (Driftsmodus().IsStempling || Driftsmodus().IsStemplingTouch) {
        // Each window has its own guard(), so an error in the first neither skips the second nor
        // the ending of the program below.
        if (Driftsmodus().IsStempling)
            guard([this] { actiStemplingNyExecute(); });
        if (Driftsmodus().IsStemplingTouch)
            guard([this] { actiStemplingNyTouchExecute(); });
        // The flag is for createMainWindow, which looks at it once show() returns; onTerminate is
        // an optional extra notice to whoever has set it.
        m_terminateRequested = true;
        if (onTerminate)
            onTerminate();
        return;
    }

    LesInnstillingsflagg();
    // "Avstem bankterminal" of the settings window runs on the payment dialog's drivers.
    InstallerBankterminalZOppgjor();
    // A BAXI terminal is opened now, so that it is ready before the first sale; its driver
    // stays with the payment dialog to the end.
    if (const int terminal = Innstill().IN_BANKTERMINAL().intOr(0);
        terminal == 3 || terminal == 4) {
        // A terminal that cannot be opened gives a warning and the program goes on. Only
        // platform::Error is caught; any other exception leaves FormShow.
        try {
            TfrmOrdrebetaling &dlg = TfrmOrdrebetaling::Felles(HovedvinduWidget());
            if (terminal == 3)
                dlg.CreateBaxiBankTerminal();
            else
                dlg.CreateBaxiDotNetBankTerminal();
        } catch (const platform::Error &e) {
            platform::showWarning(e.message());
        }
    }

    // The support button is shown only when support.exe lies in the program folder. If the check
    // itself fails, the button keeps the visibility it had.
    try {
        ui->dxbbFjernsupport->setVisible(
            QFile::exists(Installasjon().ProgramPath + QStringLiteral("support.exe")));
    } catch (...) {
    }

    // Reads from ProgramPath, which OppstartProgramkatalog has set by now.
    StartupRoutine::ReadKid(*this, Installasjon().ProgramPath + QStringLiteral("KID.txt"));
}

// The start-up's steps, run in this order; a step that must survive a failure catches it
// itself, any other error ends the start-up where it happens.
void TfrmMain::InitierOppstart()
{
    // kjor is a member pointer, so each step runs on this window and gets the same open
    // connection; steps that have no use for it leave the parameter unnamed.
    struct Steg {
        int nr;
        const char *navn;
        void (TfrmMain::*kjor)(platform::Connection &c);
    };
    // The order carries dependencies. Step 1 loads the settings the others read; 3 decides
    // UlmaroStyrt before 4, 9, 10 and 36 ask for it; 7 fetches the login that names the private
    // folder in 14; 12 sets ProgramPath for 14, 15, 17, 19 and 20; 13 sets the cash system type
    // for 35 and 36; 14 sets PrivPath for 33; 19 fetches the list that 24 announces. Check these
    // before moving or inserting a step.
    static const Steg steg[] = {
        {1, "visningsformater", &TfrmMain::OppstartFormater},
        {2, "hoveddatamodulen", &TfrmMain::OppstartHoveddatasett},
        {3, "sentralstyring", &TfrmMain::OppstartSentralstyring},
        {4, "region", &TfrmMain::OppstartRegion},
        {5, "dekkhotellet", &TfrmMain::OppstartDekkhotell},
        {6, "purreparametre", &TfrmMain::OppstartPurreparameter},
        {7, "forbindelsen", &TfrmMain::OppstartForbindelse},
        {8, "salgskanal", &TfrmMain::OppstartSalgskanal},
        {9, "ansatt", &TfrmMain::OppstartAnsatt},
        {10, "datamodulene", &TfrmMain::OppstartDatamoduler},
        {11, "spesialvarer", &TfrmMain::OppstartSpesialvarer},
        {12, "programkatalogen", &TfrmMain::OppstartProgramkatalog},
        {13, "master og e-faktura", &TfrmMain::OppstartMasterOgEfaktura},
        {14, "arbeidskataloger", &TfrmMain::OppstartArbeidskataloger},
        {15, "bildekatalogen", &TfrmMain::OppstartBildekatalog},
        {16, "nedlastingskataloger", &TfrmMain::OppstartNedlastingskataloger},
        {17, "EDI-filer", &TfrmMain::OppstartEdiFiler},
        {18, "motorvognregisteret", &TfrmMain::OppstartMotorvognDb},
        {19, "endringslister", &TfrmMain::OppstartEndringslister},
        {20, "håndterminal", &TfrmMain::OppstartTerminal},
        {21, "bruker", &TfrmMain::OppstartBruker},
        {22, "husket", &TfrmMain::OppstartHusket},
        {23, "programoppdatering", &TfrmMain::OppstartProgramoppdatering},
        {24, "endringsmeldinger", &TfrmMain::OppstartEndringsmeldinger},
        {25, "vindu", &TfrmMain::OppstartVindu},
        {26, "SMS", &TfrmMain::OppstartSms},
        {27, "diverse-vare", &TfrmMain::OppstartDiverseVare},
        {28, "synkronisering", &TfrmMain::OppstartSynkronisering},
        {29, "pakkefaktor og AutoData", &TfrmMain::OppstartPakkefaktorOgAutoData},
        {30, "Norgesdekk", &TfrmMain::OppstartNorgesdekk},
        {31, "lunsj", &TfrmMain::OppstartLunsj},
        {32, "DM-eksport", &TfrmMain::OppstartDmEksport},
        {33, "siste ordrer", &TfrmMain::OppstartSisteOrdrer},
        {34, "helligdager", &TfrmMain::OppstartHelligdager},
        {35, "kontaktkunde", &TfrmMain::OppstartKontaktkunde},
        {36, "tjenestene", &TfrmMain::OppstartTjenester},
        {37, "tidtakere", &TfrmMain::OppstartTidtakere},
    };
    // Fetched before the loop, so without an open database the error comes before any step has
    // changed anything.
    platform::Connection &c = db();
    for (const Steg &s : steg)
        (this->*s.kjor)(c);
}

// Reads the settings again and turns the shop's date and number formats into the forms kept in
// Formater(). The next step and OppstartDatamoduler put these on the datasets, so this has to come
// first.
void TfrmMain::OppstartFormater(platform::Connection &)
{
    Driftsmodus().GlobalDebugFlag = false;
    Maindatamodule->LesInnstill();
    const Conversions::TDisplayFormats formats = Conversions::SetFormats(
        Innstill().IN_DATOFORMAT().value(), Innstill().IN_FLYTTALLFORMAT().value());
    Formater().sDateFormat = formats.sDateFormat;
    Formater().sFloatFormat = formats.sFloatFormat;
    // Date and time format are joined with one blank to a single format for SQL text.
    Formater().DateTimeFormatSql =
        formats.DateFormatSql + QLatin1Char(' ') + formats.LongTimeFormatSql;
    OrdreHusket().iMaksDagerKreditt = 100000;
}

void TfrmMain::OppstartHoveddatasett(platform::Connection &)
{
    TMaindatamodule &m = *Maindatamodule;
    // Maps names to the module's own members. Four of the names opened below are not in it:
    // tblMotorvognInfo, tblMotorvognManuell, qryBilmerke and qryBilmodell. openDatasets looks for
    // them among the module's children and passes over those it does not find.
    const std::map<QString, platform::Dataset *> mainSets = {
        {QStringLiteral("tblBetalingsbetingelse"), m.tblBetalingsbetingelse},
        {QStringLiteral("qryBetalingsbetingelse"), m.qryBetalingsbetingelse},
        {QStringLiteral("tblInnstill"), m.tblInnstill},
        {QStringLiteral("tblLeveringsbetingelse"), m.tblLeveringsbetingelse},
        {QStringLiteral("tblPoststed"), m.tblPoststed},
        {QStringLiteral("tblDokument"), m.tblDokument},
        {QStringLiteral("tblDokumentKategori"), m.tblDokumentKategori},
        {QStringLiteral("tblProsjekt"), m.tblProsjekt},
        {QStringLiteral("tblObjekt"), m.tblObjekt},
        {QStringLiteral("tblKunde"), m.tblKunde},
        {QStringLiteral("tblMekaniker"), m.tblMekaniker},
        {QStringLiteral("tblRegnskapsavdeling"), m.tblRegnskapsavdeling},
        {QStringLiteral("tblAutodataLev"), m.tblAutodataLev},
        {QStringLiteral("tblLeverandor"), m.tblLeverandor},
        {QStringLiteral("tblBeskjeder"), m.tblBeskjeder},
        {QStringLiteral("tblSalgskonto"), m.tblSalgskonto},
        {QStringLiteral("tblAnsatt"), m.tblAnsatt},
        {QStringLiteral("qryAvdeling"), m.qryAvdeling},
        {QStringLiteral("qryAvtalefarger"), m.qryAvtalefarger},
        {QStringLiteral("qryAnsatt"), m.qryAnsatt},
        {QStringLiteral("qryAnsattAlle"), m.qryAnsattAlle},
        {QStringLiteral("qryArbeidstid"), m.qryArbeidstid},
        {QStringLiteral("qryServicer"), m.qryServicer},
        {QStringLiteral("qryServicePunkter"), m.qryServicePunkter},
        {QStringLiteral("qryLinker"), m.qryLinker},
        {QStringLiteral("qryKortutstder"), m.qryKortutstder},
    };
    auto openMain = [&](const QStringList &names) {
        StartupRoutine::openDatasets(*this, &m, names, mainSets);
    };

    // The formats are set before the datasets open; OppstartDatamoduler keeps the same order for
    // the other modules.
    Misc::SettVisningsformater(m, Formater().sFloatFormat, Formater().sDateFormat);
    UpdateProgress();
    // The datasets are opened in several groups only to let the login window's progress move
    // between them.
    openMain({QStringLiteral("tblBetalingsbetingelse"), QStringLiteral("qryBetalingsbetingelse")});
    UpdateProgress();
    openMain({QStringLiteral("tblInnstill")});
    UpdateProgress();
    openMain({QStringLiteral("tblLeveringsbetingelse")});
    UpdateProgress();
    openMain({QStringLiteral("tblPoststed"),         QStringLiteral("tblDokument"),
              QStringLiteral("tblDokumentKategori"), QStringLiteral("tblProsjekt"),
              QStringLiteral("tblObjekt"),           QStringLiteral("tblKunde"),
              QStringLiteral("tblMekaniker"),        QStringLiteral("tblRegnskapsavdeling"),
              QStringLiteral("tblMotorvognInfo"),    QStringLiteral("tblMotorvognManuell"),
              QStringLiteral("qryBilmerke"),         QStringLiteral("qryBilmodell"),
              QStringLiteral("tblAutodataLev"),      QStringLiteral("tblLeverandor"),
              QStringLiteral("tblBeskjeder"),        QStringLiteral("tblSalgskonto"),
              QStringLiteral("tblAnsatt"),           QStringLiteral("qryAvdeling"),
              QStringLiteral("qryAvtalefarger"),     QStringLiteral("qryAnsatt"),
              QStringLiteral("qryAnsattAlle"),       QStringLiteral("qryArbeidstid"),
              QStringLiteral("qryServicer"),         QStringLiteral("qryServicePunkter"),
              QStringLiteral("qryLinker"),           QStringLiteral("qryKortutstder")});
}

// The shop is centrally managed only when all three settings hold more than blanks: a database and
// a server without IN_SENTRAL_IK_KU_ID leave it unmanaged. Much of the later start-up branches on
// the two flags set here, which get the same value.
void TfrmMain::OppstartSentralstyring(platform::Connection &)
{
    // Central management.
    Driftsmodus().UlmaroStyrt = filled(Innstill().IN_SENTRAL_DATABASE().text()) &&
                              filled(Innstill().IN_SENTRAL_SERVER().text()) &&
                              filled(Innstill().IN_SENTRAL_IK_KU_ID().text());
    Driftsmodus().SentralstyrtDekkInstalled = Driftsmodus().UlmaroStyrt;
    Driftsmodus().sSentralDatabase = Innstill().IN_SENTRAL_DATABASE().text().trimmed();
    // The dots let a table name follow directly: "hoved" becomes "hoved..". An empty name stays
    // empty, so nothing is put in front of the table.
    if (!Driftsmodus().sSentralDatabase.isEmpty())
        Driftsmodus().sSentralDatabase += QStringLiteral("..");
    Driftsmodus().sSentralKuId = Innstill().IN_SENTRAL_IK_KU_ID().text().trimmed();
}

void TfrmMain::OppstartRegion(platform::Connection &)
{
    TMaindatamodule &m = *Maindatamodule;
    // The region lives in the head office's database, which is another database here:
    // read through the central connection, made now.
    if (Driftsmodus().UlmaroStyrt)
        m.ConnectUlmaro();
    // -1 means no region. It is set before the query, so a closed connection, a failed query and
    // an answer without rows all leave it standing.
    Driftsmodus().iRegion = -1;
    if (Driftsmodus().UlmaroStyrt && m.dbUlmaro && m.dbUlmaro->isOpen()) {
        // Without an answer the shop has no region; the start goes on.
        try {
            QSqlQuery q = m.dbUlmaro->exec(
                QStringLiteral("select regionid from mvx_v_region where departmentid = :dep"),
                {{QStringLiteral("dep"), Innstill().IN_AV_KU_ID().value()}});
            if (q.next())
                Driftsmodus().iRegion = q.value(0).toInt();
        } catch (const platform::DatabaseError &e) {
            platform::showMessage(e.message());
        }
    }
}

void TfrmMain::OppstartDekkhotell(platform::Connection &)
{
    TMaindatamodule &m = *Maindatamodule;
    // The tyre-hotel datasets come with the tyre hotel.
    if (Driftsmodus().DekkInstalled || Driftsmodus().StandardInstalled)
        StartupRoutine::openDatasets(
            *this, &m,
            {QStringLiteral("tblDHAvtale"), QStringLiteral("tblDHLokasjon"),
             QStringLiteral("tblDHReservasjon"), QStringLiteral("tblDHOrdrelinje"),
             QStringLiteral("tblDHDekk"), QStringLiteral("qryReservasjoner")},
            {});
}

void TfrmMain::OppstartPurreparameter(platform::Connection &c)
{
    // Adds row 1 only when the table is empty, so the statement can run at every start without
    // touching the parameters a shop has stored.
    c.exec(QStringLiteral("insert into purreparameter (pu_id) select 1 where not exists "
                          "(select * from purreparameter)"));
}

void TfrmMain::OppstartForbindelse(platform::Connection &c)
{
    {
        // Asks PostgreSQL who is signed in and which server process serves the connection. The
        // login is used again by OppstartArbeidskataloger as a folder name.
        QSqlQuery q = c.exec(QStringLiteral("select session_user, pg_backend_pid()"));
        if (q.next()) {
            Sesjon().CurrentSqlLogin = q.value(0).toString().trimmed();
            Sesjon().CurrentSqlSpId = q.value(1).toString().trimmed();
        }
    }
}

void TfrmMain::OppstartSalgskanal(platform::Connection &)
{
    Driftsmodus().bConectoSalg = false;
}

// Finds out who is working, in one of two ways. A centrally managed shop asks for an employee
// code; otherwise the employee is the one registered with the database login. Later code then
// reads the Login fields of Sesjon().
void TfrmMain::OppstartAnsatt(platform::Connection &c)
{
    if (Driftsmodus().UlmaroStyrt) {
        // The unlock dialog is modal, so the login window steps aside for it. It is shown again
        // afterwards because UpdateProgress moves only a visible login window.
        if (frmLogin)
            frmLogin->hide();
        LoggInnMedAnsattkode(
            QStringLiteral("Scan eller skriv inn ansattkode for å låse opp Molvex"));
        if (frmLogin)
            frmLogin->show();
    } else {
        // 0 means not known. All three are reset first, so an employee of an earlier login cannot
        // linger when the query finds nobody.
        Sesjon().LoginAnId = Sesjon().LoginRaId = Sesjon().LoginAvKuId = 0;
        {
            // Several employees may share one database login; the lowest an_id is then chosen, so
            // the result is the same at every start.
            QSqlQuery q = c.exec(QStringLiteral(
                "select an_id, an_ra_id, an_av_ku_id from ansatt where an_sql_login = session_user "
                "order by an_id limit 1"));
            if (q.next()) {
                Sesjon().LoginAnId = q.value(0).toInt();
                Sesjon().LoginRaId = q.value(1).toInt();
                // The employee's department counts only when it is listed.
                const QVariant dep = q.value(2);
                if (!dep.isNull() &&
                    c.scalar(QStringLiteral("select 1 from avdeling where av_ku_id = :d"),
                             {{QStringLiteral("d"), dep}})
                        .isValid())
                    Sesjon().LoginAvKuId = dep.toInt();
            }
        }
        // Reached with 0 when no employee was found, or when the department is null or not in
        // avdeling. With an unlisted department 7 and IN_AV_KU_ID 3, LoginAvKuId becomes 3.
        // Without that setting it stays 0.
        if (Sesjon().LoginAvKuId == 0) {
            const QVariant dep = InnstillLagret(&c).IN_AV_KU_ID().value();
            if (dep.isValid())
                Sesjon().LoginAvKuId = dep.toInt();
        }
        // Cleared before the lookup, so an id without a row in ansatt leaves the name empty.
        Sesjon().LoginAnNavn.clear();
        // The employee's accounts at the suppliers' web shops are read where they are
        // used (Maindatamodule->Leverandorkonto).
        QSqlQuery q = c.exec(QStringLiteral("select an_navn from ansatt where an_id = :id"),
                             {{QStringLiteral("id"), Sesjon().LoginAnId}});
        if (q.next())
            Sesjon().LoginAnNavn = q.value(0).isNull() ? QString() : q.value(0).toString();
    }
}

void TfrmMain::OppstartDatamoduler(platform::Connection &)
{
    // The other data modules: their datasets open as they are built.
    auto module = [&](QObject *mod, const QStringList &names) {
        // A module that was not created is skipped, so the start-up also works when one of them is
        // missing.
        if (!mod)
            return;
        Misc::SettVisningsformater(*mod, Formater().sFloatFormat, Formater().sDateFormat);
        UpdateProgress();
        StartupRoutine::openDatasets(*this, mod, names, {});
    };
    // Centrally managed rows may be changed by the head office meanwhile: an update that
    // finds no row or several is then no error.
    auto lenient = [&](QObject *mod, std::initializer_list<const char *> names) {
        // Only managed shops get the tolerance. Elsewhere an update that misses its row is still
        // reported, since it means the row was changed or deleted by somebody else.
        if (!mod || !Driftsmodus().UlmaroStyrt)
            return;
        // Only children of type Query are matched, so a name that belongs to another kind of
        // dataset, or to none, is passed over.
        for (const char *n : names)
            if (auto *q = mod->findChild<platform::Query *>(QString::fromLatin1(n)))
                q->setRequireRowFound(false);
    };
    // Done before module() opens the datasets, so the tolerance is in place before the first row
    // can be edited.
    lenient(OrdreDataModule, {"qryOrdreKunde", "tblOrdre", "qryOrdrelinje"});
    lenient(KundeDataModule, {"tblKunde", "qryKundeOrdre"});
    module(OrdreDataModule,
           {QStringLiteral("tblOrdre"), QStringLiteral("qryOrdrelinje"),
            QStringLiteral("qryDekkhotell"), QStringLiteral("qryBileierKunde"),
            QStringLiteral("qryMotorvogn"), QStringLiteral("qryOrdreTotal"),
            QStringLiteral("qryADLev"), QStringLiteral("qryStemplinger"),
            QStringLiteral("qryTotStemplingOrdre"), QStringLiteral("qryKundeBilregnr"),
            QStringLiteral("qryDekkmerking"), QStringLiteral("qryServiceSvendsen"),
            QStringLiteral("qryServicehode"), QStringLiteral("qryServiceLinjer")});
    module(KundeDataModule,
           {QStringLiteral("tblKunde"), QStringLiteral("tblKundegruppe"),
            QStringLiteral("qryKundegruppe"), QStringLiteral("qryDokument"),
            QStringLiteral("tblKundePrisGruppe"), QStringLiteral("tblVareprisKunde"),
            QStringLiteral("tblVareprisKundegruppe"), QStringLiteral("qryVaregrupper"),
            QStringLiteral("tblRabattmatrise"), QStringLiteral("qryKundeTyper"),
            QStringLiteral("qryKundeKundetyper")});
    module(LeverandorDataModule,
           {QStringLiteral("tblLeverandor"), QStringLiteral("qryLeverandor")});
    module(VareDatamodule, {QStringLiteral("tblVare"), QStringLiteral("tblLeverandor"),
                            QStringLiteral("tblVaregruppe"), QStringLiteral("qryBeholdning"),
                            QStringLiteral("tblVarePrisKunde"), QStringLiteral("tblVarePrisGruppe"),
                            QStringLiteral("qryVaregruppeSok"), QStringLiteral("qryVarealias")});
    // Opens no dataset; the call only sets the display formats and moves the progress.
    module(BestillingDataModule, {});
}

void TfrmMain::OppstartSpesialvarer(platform::Connection &)
{
    // The special items the orders rely on; a failure is shown and the start goes on.
    platform::guarded([] {
        // Both calls share one guard, so when the first fails the second is not tried in this
        // start.
        OpprettFritekstVare();
        OpprettVerkstedmateriellVare();
    });
}

// Sets ProgramPath, the root that the later folder steps build on, and makes the folders directly
// below it. StartFolderOverride takes the place of the installation folder when it is filled. A
// folder that cannot be made throws and ends the start-up.
void TfrmMain::OppstartProgramkatalog(platform::Connection &)
{
    // The program folder is the installation folder: the program's own on Windows.
    Installasjon().ProgramPath = withSlash(
        StartFolderOverride.isEmpty() ? platform::installationFolder() : StartFolderOverride);
    makeFolder(Installasjon().ProgramPath);
    // The field gets its path before the folder is made. Each relative path must end in a slash,
    // because the fields are used by appending a file name directly.
    auto below = [&](QString *field, const char *rel) {
        *field = Installasjon().ProgramPath + QString::fromUtf8(rel);
        makeFolder(*field);
    };
    // Made before the standard forms, which are installed into this folder.
    below(&Installasjon().FormularPath, "Formular/");
    // The print forms shipped with the program, where the shop has none of its own.
    platform::guarded([&] { StandardForms::install(Installasjon().FormularPath); });
    below(&Installasjon().RapportPath, "Rapport/");
    below(&Installasjon().SmsMalPath, "SmsMaler/");
    below(&Installasjon().DokMalPath, "Maler/");
    below(&Installasjon().ImportPath, "Importfiler/");
    below(&Installasjon().OcrFilPathNew, "OcrFiler/");
    below(&Installasjon().OcrFilPathOld, "OcrFiler/Eksporterte/");
}

void TfrmMain::OppstartMasterOgEfaktura(platform::Connection &)
{
    Driftsmodus().IsMasterDatabase = Innstill().IN_IS_MASTER().intOr(0) != 0;
    Driftsmodus().MasterDatabase = Innstill().IN_MASTER().text();
    // Checks only that address, user and password are filled in; no connection is tried here.
    Driftsmodus().bEInvoceSettingsOk =
        !Innstill().IN_EFAKTURA_FTP_ADR().text().isEmpty() &&
        !Innstill().IN_EFAKTURA_FTP_BRUKER().text().isEmpty() &&
        !Innstill().IN_EFAKTURA_FTP_PASSORD().isEmpty();
    // The vehicle-inspection token comes with its service.
    buspek::GlemToken();
    // A missing or negative setting becomes 0. OppstartKontaktkunde and OppstartTjenester test for
    // 0 and 1, so the value must be settled before them.
    Driftsmodus().EksternKasseType = std::max(0, Innstill().IN_KASSASYSTEM().intOr(0));
}

void TfrmMain::OppstartArbeidskataloger(platform::Connection &)
{
    // The same condition under which OppstartSynkronisering calls MakeVismaFiles, so the folder
    // exists by then. IsMasterDatabase comes from the step before. Each database gets a subfolder
    // of its own, named by sDatabase.
    if (Driftsmodus().SentralstyrtDekkInstalled && Driftsmodus().IsMasterDatabase) {
        Installasjon().VismaFilePath = Installasjon().ProgramPath + QStringLiteral("Til_Visma/") +
                                    Maindatamodule->sDatabase + QLatin1Char('/');
        makeFolder(Installasjon().VismaFilePath);
    }
    // A start in 2025 gives "Dokumenter/2025/". The year is read once, from the shop's clock, when
    // the start-up runs.
    Installasjon().DokPath = Installasjon().ProgramPath + QStringLiteral("Dokumenter/") +
                          QString::number(platform::ShopClock::today().year()) + QLatin1Char('/');
    makeFolder(Installasjon().DokPath);
    Installasjon().DokHotellPath = Installasjon().ProgramPath + QStringLiteral("Dekkhotell/");
    makeFolder(Installasjon().DokHotellPath);
    // The login names a folder: keep it one path element.
    QString login = Sesjon().CurrentSqlLogin;
    // "FIRMA\ola" becomes "FIRMA_ola", one folder instead of two levels. An empty login, "." and
    // ".." become "_", because they would otherwise mean the Users folder itself or the one above
    // it.
    login.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (login.isEmpty() || login == QLatin1String(".") || login == QLatin1String(".."))
        login = QStringLiteral("_");
    Installasjon().PrivPath =
        Installasjon().ProgramPath + QStringLiteral("Users/") + login + QLatin1Char('/');
    makeFolder(Installasjon().PrivPath);
}

void TfrmMain::OppstartBildekatalog(platform::Connection &c)
{
    // Picture folder.
    try {
        const QVariant bildesti = Innstill().IN_BILDESTI().value();
        if (bildesti.isNull()) {
            Installasjon().RomnesImagePath = Installasjon().ProgramPath + QStringLiteral("Bilder/");
            // The default is written back in the system's own notation, so the next start takes
            // the other branch, where withSlash turns it into the program's form again.
            c.exec(QStringLiteral("update innstill set in_bildesti = :p"),
                   {{QStringLiteral("p"), QDir::toNativeSeparators(Installasjon().RomnesImagePath)}});
        } else {
            Installasjon().RomnesImagePath = withSlash(platform::nativePath(bildesti.toString()));
        }
        Installasjon().RomnesImageThumbPath = Installasjon().RomnesImagePath + QStringLiteral("Thumbs/");
        makeFolder(Installasjon().RomnesImagePath);
        makeFolder(Installasjon().RomnesImageThumbPath);
        Installasjon().setImagePath(Installasjon().RomnesImagePath);
    } catch (...) {
        // Whatever failed above, a folder that cannot be reached included, the pictures are taken
        // from "Bilder/" below the program folder. Nothing is stored here, so the next start tries
        // the configured folder again. If this folder cannot be made either, the error is not
        // caught and the start-up ends.
        Installasjon().RomnesImagePath = Installasjon().ProgramPath + QStringLiteral("Bilder/");
        Installasjon().RomnesImageThumbPath = Installasjon().RomnesImagePath + QStringLiteral("Thumbs/");
        makeFolder(Installasjon().RomnesImagePath);
        makeFolder(Installasjon().RomnesImageThumbPath);
        Installasjon().setImagePath(Installasjon().RomnesImagePath);
    }
}

void TfrmMain::OppstartNedlastingskataloger(platform::Connection &c)
{
    Installasjon().FtpFormularPath = QStringLiteral("/wwwroot/molvex2000/formular/sdac");
    Installasjon().FtpRapportPath = QStringLiteral("/wwwroot/molvex2000/rapporter/sdac");
    Installasjon().FtpMalerPath = QStringLiteral("/wwwroot/molvex2000/maler");
    Installasjon().FtpSmsMalPath = QStringLiteral("/wwwroot/molvex2000/smsmaler");
    {
        const QVariant code = InnstillLagret(&c).IN_LANDKODE().value();
        const QString land = code.isValid() ? code.toString().trimmed().toUpper() : QString();
        // Norway, and a shop without a country code, use the base folders set above. The code is
        // trimmed and put in capitals, so " se " gives ".../formular/sdac/SE". The SMS templates
        // have no folder per country and keep their base path.
        if (code.isValid() && land != QLatin1String("NO")) {
            Installasjon().FtpFormularPath =
                QStringLiteral("/wwwroot/molvex2000/formular/sdac/") + land;
            Installasjon().FtpRapportPath =
                QStringLiteral("/wwwroot/molvex2000/rapporter/sdac/") + land;
            Installasjon().FtpMalerPath = QStringLiteral("/wwwroot/molvex2000/maler/") + land;
        }
    }
}

void TfrmMain::OppstartEdiFiler(platform::Connection &)
{
    // This step only puts paths together; it neither makes the folders nor tests whether the files
    // are there.
    const QString edi = Installasjon().ProgramPath + QStringLiteral("AdHocEdiA2/");
    Installasjon().JAVA_PATH = edi + QStringLiteral("jre/bin/");
    Installasjon().ERPEDI_PATH = edi + QStringLiteral("simulateur.jar");
    Installasjon().INI_INQUIRY_PATH = edi + QStringLiteral("config/Params_Inquiry.ini");
    Installasjon().INI_ORDER_PATH = edi + QStringLiteral("config/Params_Order.ini");
    Installasjon().INI_PARAMS = edi + QStringLiteral("config/Params.ini");
    // These two are bare file names, unlike the other fields here, which hold full paths; whoever
    // uses them has to supply the folder.
    Installasjon().FILE_INQUIRY = QStringLiteral("ItemInquiry.req");
    Installasjon().FILE_ORDER = QStringLiteral("ItemOrder.req");
    Installasjon().FILE_EXPORT_IN = edi + QStringLiteral("export/ItemInquiry.res");
    Installasjon().FILE_EXPORT_OR = edi + QStringLiteral("export/ItemOrder.res");
}

void TfrmMain::OppstartMotorvognDb(platform::Connection &)
{
    Driftsmodus().sMotorvognDB = Innstill().IN_MOTORVOGNDB().text();
}

void TfrmMain::OppstartEndringslister(platform::Connection &)
{
    // Both names are emptied first, so a shop that matches neither branch gets no notice. A
    // DekkInstalled shop outside central management has a list per country, such as
    // "updatedMD_NO.txt"; a StandardInstalled shop gets the common one. The conditions must stay
    // the same as in OppstartEndringsmeldinger, or a list is announced with the wrong text.
    Endringsliste().UpdateFile.clear();
    Endringsliste().UpdateFileLocal.clear();
    if (Driftsmodus().DekkInstalled && !Driftsmodus().SentralstyrtDekkInstalled)
        StartupRoutine::FetchChangeList(*this,
                                        QStringLiteral("updatedMD_") +
                                            Innstill().IN_LANDKODE().text().trimmed() +
                                            QStringLiteral(".txt"));
    else if (Driftsmodus().StandardInstalled)
        StartupRoutine::FetchChangeList(*this, QStringLiteral("updated_ro.txt"));
}

void TfrmMain::OppstartTerminal(platform::Connection &)
{
    const QString stiTerminal = Innstill().IN_STI_TERMINAL().text();
    const QString filTerminal = Innstill().IN_FIL_TERMINAL().text();
    // The configured file is used only when both folder and name are set. They are joined as they
    // stand, so the folder setting must bring its own closing slash. With "C:/term/" and no file
    // name, this path becomes the default file in the program folder, while
    // DataFraTerminalOnlyPath still becomes "C:/term/".
    Installasjon().DataFraTerminalPath =
        (!stiTerminal.isEmpty() && !filTerminal.isEmpty())
            ? stiTerminal + filTerminal
            : Installasjon().ProgramPath + QStringLiteral("Datafraterminal.txt");
    Installasjon().DataFraTerminalOnlyPath =
        !stiTerminal.isEmpty() ? stiTerminal : Installasjon().ProgramPath;
}

void TfrmMain::OppstartBruker(platform::Connection &)
{
    Sesjon().CurrentUser = Maindatamodule->sUserName;
    // The dividing line of the start-up. GjenopprettVinduOgLayout refuses to go on until this is
    // set, so whatever the program cannot do without belongs in this step or an earlier one.
    OppstartFullfort = true;
}

void TfrmMain::OppstartHusket(platform::Connection &)
{
    // These values live outside the window, so they are put back to their starting point at every
    // start.
    TDokumentEpostGrunnlag::sIsBestilling = false;
    OrdreHusket().bNyKundeFraOrdre = true;
    TfrmVareSok::Husket().bVaresokBestilling = false;
}

void TfrmMain::OppstartProgramoppdatering(platform::Connection &)
{
    // The login told the user that the database is newer than the program: the update
    // is offered, and the program ends however it went. The start has not reached the
    // message loop yet, so the request is a flag the program start reads.
    if (Driftsmodus().AskForDownload) {
        {
            // The inner block destroys the dialog before the end of the program is requested.
            TfrmHentMolvexFraNett dlg(this);
            platform::prompts().execDialog(dlg);
        }
        // The flag does not stop the loop in InitierOppstart: the remaining steps still run, and
        // FormShow returns after GjenopprettVinduOgLayout.
        m_terminateRequested = true;
        if (onTerminate)
            onTerminate();
    }
}

void TfrmMain::OppstartEndringsmeldinger(platform::Connection &)
{
    if (Driftsmodus().DekkInstalled && !Driftsmodus().SentralstyrtDekkInstalled)
        StartupRoutine::ChangeListNotice(
            QStringLiteral("Det er lagt ut nye vare-/prisfiler fra Trevask! Oppdater via "
                           "vanlig oppdateringsrutine under "
                           "Hjelp menyen i Molvex! \n\nNB!! husk å sjekke under "
                           "Innstillinger - Varegrupper om det er "
                           "kommet inn nye varegrupper som må plasseres i strukturen, og "
                           "sjekk rabattmatriser som går på "
                           "varegrupper etter oppdatering!\n\nTrykk Nei dersom du ikke vil "
                           "se denne meldingen neste gang "
                           "du logger inn!\n"));
    else if (Driftsmodus().StandardInstalled)
        StartupRoutine::ChangeListNotice(
            QStringLiteral("Det er lagt ut nye vare-/prisfiler fra Trevask! Oppdater via "
                           "vanlig oppdateringsrutine under "
                           "Hjelp menyen i Molvex! \n\n%s\n\nTrykk Nei dersom du ikke vil "
                           "se denne meldingen neste gang "
                           "du logger inn!\n"));
}

void TfrmMain::OppstartVindu(platform::Connection &)
{
    if (Driftsmodus().IsAsp)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::OppstartSms(platform::Connection &c)
{
    // The SMS service's account was built into older versions: it is a setting now.
    try {
        // When the standard account was written, the settings are loaded again so that the tests
        // below see it. A failure goes to the error log only, and the tests then use the settings
        // already in memory.
        if (TSmsKlient::SkrivStandardInnlogging(c))
            Maindatamodule->LesInnstill();
    } catch (const std::exception &e) {
        SharedDialogs::WriteToErrorLog(platform::errorText(e));
    }
    // All four parts of the account must be filled in; whether the service accepts them is not
    // tried here.
    Driftsmodus().bSMSAccount = !Innstill().IN_SMSURL().text().isEmpty() &&
                              !Innstill().IN_SMSKUNDENR().text().isEmpty() &&
                              !Innstill().IN_SMSBRUKERNAVN().text().isEmpty() &&
                              !Innstill().IN_SMSPASSORD().isEmpty();
    Driftsmodus().AutoSms = Innstill().IN_AUTO_SMS().intOr(0);
    {
        const QDateTime start = Innstill().IN_AUTO_SMS_START().value().toDateTime();
        // The time of day is kept as a fraction of a day: 06:00 is 21600000 ms and gives 0.25. A
        // missing time gives 0, the same value as midnight.
        Driftsmodus().AutoSmsTid =
            start.isValid() ? start.time().msecsSinceStartOfDay() / 86400000.0 : 0;
    }
    // Set a second time after OppstartMasterOgEfaktura because the settings may have been loaded
    // anew just above.
    Driftsmodus().IsMasterDatabase = Innstill().IN_IS_MASTER().intOr(0) != 0;
    Driftsmodus().MasterDatabase = Innstill().IN_MASTER().text();
    // Started after the account flag, AutoSms and AutoSmsTid are set, so the first tick of
    // tSmsTimer finds them ready.
    tSms->start();
}

void TfrmMain::OppstartDiverseVare(platform::Connection &)
{
    Driftsmodus().sDivVaId = Innstill().IN_DIVERSE_VA_ID().text();
}

void TfrmMain::OppstartSynkronisering(platform::Connection &)
{
    // Daily synchronisation with the chain master, by the one workstation a day that
    // moves its date. The master writes its price file at every start. A failure is shown;
    // the start goes on.
    if (Driftsmodus().SentralstyrtDekkInstalled) {
        try {
            // TaDagensSynkronisering answers true for the one workstation that takes the day; the
            // others skip the synchronisation.
            if (Maindatamodule->TaDagensSynkronisering())
                Maindatamodule->SynkroniserDatabase(true);
        } catch (const std::exception &e) {
            platform::showMessage(platform::errorText(e));
        }
        if (Driftsmodus().IsMasterDatabase) {
            // Has a try of its own, so a failed synchronisation does not keep the master from
            // writing its files.
            try {
                Maindatamodule->MakeVismaFiles();
            } catch (const std::exception &e) {
                platform::showMessage(platform::errorText(e));
            }
        }
    }
}

void TfrmMain::OppstartPakkefaktorOgAutoData(platform::Connection &c)
{
    {
        const QVariant f = c.scalar(QStringLiteral("select max(vg_pakkefaktor) from varegruppe"));
        // max() over an empty table still returns a row, but with null; the factor is then 1.0
        // instead of the 0 that null would convert to.
        Driftsmodus().fPakkefaktor = (f.isValid() && !f.isNull()) ? f.toDouble() : 1.0;
    }
    Installasjon().sAutoFrontalExeFile.clear();
    // An address in the registry goes before the built-in server, so a workstation can be pointed
    // elsewhere without a change to the program.
    Installasjon().sAutoDataUrl = Registry().stringOr(
        QString::fromLatin1(AutoDataGateway::RegistryKey),
        QString::fromLatin1(AutoDataGateway::RegistryValue),
        QString::fromLatin1(AutoDataGateway::DefaultServer));
}

void TfrmMain::OppstartNorgesdekk(platform::Connection &)
{
    if (QAction *a = action(QStringLiteral("actiNorgesdekk")))
        a->setVisible(Driftsmodus().DekkInstalled);
}

void TfrmMain::OppstartLunsj(platform::Connection &c)
{
    sADLeId.clear();
    sADBeId.clear();
    // Both stay 0 when no lunch is set.
    Sesjon().fLunchStart = Sesjon().fLunchSlutt = 0;
    // The lunch starts at the time of day of its setting, in minutes after midnight.
    if (const QVariant start = InnstillLagret(&c).IN_LUNCH_START().value(); !start.isNull()) {
        // 11:30 is 41400000 ms after midnight and gives 690; with 30 minutes of lunch the end is
        // 720.
        Sesjon().fLunchStart = start.toDateTime().time().msecsSinceStartOfDay() / 60000.0;
        Sesjon().fLunchSlutt =
            Sesjon().fLunchStart + InnstillLagret(&c).IN_LUNCH_MINUTTER().value().toDouble();
    }
}

void TfrmMain::OppstartDmEksport(platform::Connection &)
{
    OrdreHusket().bFraVelgBil = false;
    // Its failures are logged by the export itself; the start-up goes on whatever happens.
    try {
        EksporterDmData();
    } catch (...) {
    }
}

void TfrmMain::OppstartSisteOrdrer(platform::Connection &)
{
    // Emptied before reading, since the lines are appended. The file lies in PrivPath, so each
    // login has its own list, kept in the order of the file. A missing file just leaves the list
    // empty.
    OrdreHusket().sRecentOrderList.clear();
    {
        QFile f(Installasjon().PrivPath + QStringLiteral("RecentOrders.txt"));
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&f);
            while (!in.atEnd())
                OrdreHusket().sRecentOrderList << in.readLine();
        }
    }
    OrdreHusket().sValgteOrdrelinjer.clear();
}

void TfrmMain::OppstartHelligdager(platform::Connection &c)
{
    // The holidays only block the tyre hotel's calendar: a refusal is logged and told
    // once, and the start goes on (the step's own transaction is rolled back).
    try {
        // Only a DatabaseError is held back here; any other error leaves the step and ends the
        // start-up.
        Helligdager::LeggInnHelligdagerForDekkhotell(c, platform::ShopClock::today());
    } catch (const platform::DatabaseError &e) {
        const QString text =
            QStringLiteral("Klarte ikke å legge inn helligdagene for dekkhotellet: ") +
            platform::errorText(e);
        try {
            SharedDialogs::WriteToErrorLog(text);
        } catch (const std::exception &) {
            // The message below still tells the user.
        }
        platform::showError(text);
    }
}

void TfrmMain::OppstartKontaktkunde(platform::Connection &c)
{
    // The update has no condition and so applies to every row of innstill. It is repeated at each
    // start where no external cash system is set.
    if (Driftsmodus().EksternKasseType == 0)
        c.exec(QStringLiteral("update innstill set in_velgkontaktkunde = 0"));

    // The free-text and workshop-material articles come with the orders.
}

void TfrmMain::OppstartTjenester(platform::Connection &c)
{
    // The services' tokens belong to the database signed out of.
    KundeSamtykke().GlemToken();
    GlemSmsToken();
    DuellKasse().NullstillToken();
    // The consent request's SMS leaves by the main window's client.
    KundeSamtykke().Utsender = [this]() -> TSmsUtsender * {
        // The sender is looked up at each call, so one put in place later is used from then on,
        // with the ordinary client as the fallback. The lambda holds this window and must not be
        // called after the window is gone.
        return SmsUtsender() ? SmsUtsender() : &SmsKlient();
    };
    // Comes after Utsender is set, so that a consent message sent during this call already has its
    // way out.
    KundeSamtykke().OppdaterVedOppstart(c, Driftsmodus().UlmaroStyrt);
    // Without a token no cash order can be handed over until the settings window's
    // test succeeds.
    if (Driftsmodus().EksternKasseType == 1 && duellKasse().GetValidDuellToken().isEmpty())
        Driftsmodus().EksternKasseType = 0;
}

void TfrmMain::OppstartTidtakere(platform::Connection &)
{
    // These timers start in the last step, so their handlers meet a finished start-up.
    // InstallMainTimers must have connected them before.
    tAppOnIdle->start();
    tSjekkOmProgAktivt->start();
    StartClock(*this);
}

// Brings the window back to the state stored in the registry and ends the login window's part. It
// first checks that the start-up got far enough; if not, the user is told, the database is closed
// and the end of the program is requested.
void TfrmMain::GjenopprettVinduOgLayout()
{
    if (!OppstartFullfort) {
        platform::showInformation(
            QStringLiteral("Som en følge av tidligere feilmeldinger, kan ikke Molvex starte."));
        if (Maindatamodule && Maindatamodule->dbMain && Maindatamodule->dbMain->isOpen())
            Maindatamodule->dbMain->close();
        m_terminateRequested = true;
        if (onTerminate)
            onTerminate();
        return;
    }
    // From here on an error is shown and the program goes on.
    m_appExceptionInstalled = false;

    // Only actions whose name begins with "acti" are enabled; the mode actions such as pmiRomnes
    // keep their state. The loop takes actiFind along, so its own condition has to be applied
    // afterwards.
    for (QAction *a : findChildren<QAction *>())
        if (a->objectName().startsWith(QLatin1String("acti")))
            a->setEnabled(true);
    // Find stays with the active window: enabled from the first docked show on.
    ui->actiFind->setEnabled(ActiveGenericWindow() != nullptr);

    Sesjon().ComputerName = QHostInfo::localHostName().left(32);
    UpdateProgress();

    // The post-code source and the order-customer panel come with their windows.

    const QString key = QStringLiteral("Windows\\") + objectName();
    Registry &r = *Installasjon().TheRegistry;
    int modeIndex;
    // A stored mode wins, even if it is 0. Without one, StandardInstalled gives 0, otherwise
    // DekkInstalled gives 2, and the rest get 1.
    if (auto v = r.readInteger(key, QStringLiteral("ModeIndex")))
        modeIndex = *v;
    else
        modeIndex = Driftsmodus().StandardInstalled ? 0 : (Driftsmodus().DekkInstalled ? 2 : 1);
    QString skin = r.stringOr(key, QStringLiteral("LayOutToUseNy"), QString());
    // An empty stored name is treated like a missing one, so ApplySkin never receives an empty
    // string from here.
    if (skin.isEmpty())
        skin = QStringLiteral("ingenting");
    const int look = r.integerOr(key, QStringLiteral("LayOutToUseUtseende"), 2);
    ApplySkin(skin);
    ApplyLook(look);
    // The stored state is 0 for normal, 1 for minimised and 2 for maximised. A missing value
    // counts as normal.
    const int state = r.integerOr(key, QStringLiteral("WindowState"), 0);
    const auto left = r.readInteger(key, QStringLiteral("Left"));
    const auto width = r.readInteger(key, QStringLiteral("Width"));
    const auto height = r.readInteger(key, QStringLiteral("Height"));

    // 0 and 1 have their own actions and every other number leads to pmiDekk, so an unexpected
    // value in the registry still picks a mode. One handler serves all three and is told which by
    // the action it is given.
    QAction *mode = modeIndex == 0 ? pmiRomnes : (modeIndex == 1 ? pmiTovrik : pmiDekk);
    pmiRomnesClick(mode);

    // A maximised window does not take over the stored edge and size; they matter only in the
    // other states.
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowState(state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
        // The top edge is not restored: the window keeps the top it was given.
        QRect g = geometry();
        // moveLeft shifts the whole rectangle and keeps its width, whereas setLeft would stretch
        // it. A missing value leaves the window's own edge.
        if (left)
            g.moveLeft(*left);
        // Zero and negative sizes are ignored, so a damaged entry cannot make the window vanish;
        // the same goes for the height.
        if (width && *width > 0)
            g.setWidth(*width);
        if (height && *height > 0)
            g.setHeight(*height);
        setGeometry(g);
    }

    UpdateProgress();
    UpdateProgress();
    // Done last, because the login window shows the progress up to this point.
    if (frmLogin) {
        frmLogin->hide();
        // The object is deleted only when control is back in the event loop, so code still running
        // in it can finish. Clearing the pointer makes later calls of UpdateProgress do nothing.
        frmLogin->deleteLater();
        frmLogin = nullptr;
    }
}
