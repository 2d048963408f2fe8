/*
 * Brings a shop's database from the version stored in its settings row up to the one this program
 * expects, and does the work that each login repeats. UpgradeDatabase reads the version, then
 * walks a table of numbered steps in one transaction, handing each due step to RunStep and writing
 * its number back. RunLoginScripts follows outside that transaction, unless the database is newer
 * than the program, in which case it is refused. The outcome reaches the caller through
 * ResetMenues, AskForDownload and TerminateRequested, and through an exception when the upgrade
 * fails. The order of the table is part of its meaning.
 */
#include "DatabaseUpgrade.h"

#include "Maindatamodule.h"
#include "foundation/Innstill.h"
#include "foundation/LokalInnlogging.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>

namespace {

using K = TDatabaseUpgrade::StepKind;
// Marks a table row that has no say in ResetMenues. Any other value in that place, -1 and 0
// included, is copied to ResetMenues by RunStep.
constexpr int NoReset = TDatabaseUpgrade::NoReset;

// Number, script, kind, text, ResetMenues. A step runs only on a database whose version
// read at login is below its number, and is followed by its version write.
const std::vector<TDatabaseUpgrade::Step> kSteps = {
    {33, "lbTempView", K::SingleStatement, nullptr, NoReset},
    {37, "lbTempOrdrelinjeMekaniker", K::Script, nullptr, NoReset},
    {40, "lbTempInnbetalinger", K::Script, nullptr, NoReset},
    {41, "lbNyeRomnes", K::Script, nullptr, NoReset},
    {42, nullptr, K::Statement,
     "alter table purreparameter add column if not exists PU_PURREGEBYR double precision not null "
     "default 50",
     NoReset},
    {43, "lbVarenummerUtv", K::Script, nullptr, NoReset},
    {44, "lbDokument", K::Script, nullptr, -1},
    {45, "lbOrdretotaler", K::Script, nullptr, -1},
    {46, "lbKundeDmPkk", K::Script, nullptr, -1},
    {47, nullptr, K::Statement,
     "alter table innstill add column if not exists IN_KU_BT_ID int null", NoReset},
    {56, nullptr, K::VersionOnly, nullptr, NoReset},
    {57, "lbOcrKid", K::Script, nullptr, NoReset},
    {59, "lbKundeimport", K::Script, nullptr, NoReset},
    {60, nullptr, K::VersionOnly, nullptr, -1},
    {61, "lbHurtigknappvisning", K::Script, nullptr, NoReset},
    {63, "lbBestillingslinjer", K::Script, nullptr, NoReset},
    {64, "lbInnstillingerMotorvognDB", K::Script, nullptr, NoReset},
    {65, "lbRegnskapsavdeling", K::Script, nullptr, NoReset},
    {66, "lbModellregister", K::Script, nullptr, NoReset},
    {67, "lbTypegodtilleggImport", K::Script, nullptr, NoReset},
    {68, "lbMotorvognimport", K::Script, nullptr, NoReset},
    {69, "lbBilmerkeimport", K::Script, nullptr, NoReset},
    {82, "lbMotorvognkoder", K::ScriptThenView, nullptr, NoReset},
    {85, "lbVaremottak", K::Script, nullptr, -1},
    {86, nullptr, K::Counter, "OR_INTERNFAKTURANR", NoReset},
    {87, "lbLonnRente", K::Script, nullptr, -1},
    {88, "lbMotorvognTillegg", K::Script, nullptr, NoReset},
    {90, "lbInnstillMail", K::Script, nullptr, NoReset},
    {91, "lbInnstillSMS", K::Script, nullptr, NoReset},
    {92, "lbVaretelling", K::Script, nullptr, NoReset},
    {93, "lbVerkstedmateriell", K::Script, nullptr, NoReset},
    {94, "lbRegnrBilmodell", K::Script, nullptr, NoReset},
    {95, "lbVarenummerNytt", K::Script, nullptr, NoReset},
    {96, "lbKundeBruker", K::Script, nullptr, NoReset},
    {97, "lbMotorvognManuell", K::Script, nullptr, -1},
    {98, "lbKundepriser", K::Script, nullptr, NoReset},
    {99, "lbvKundepriser", K::Script, nullptr, NoReset},
    {100, "lbDokKategoriSMS", K::Script, nullptr, NoReset},
    {101, "lbAutodata", K::Script, nullptr, -1},
    {102, "lbSmsAuto", K::Script, nullptr, -1},
    {103, "lbOstrivek", K::Script, nullptr, NoReset},
    {104, "lbSmsAuto2", K::Script, nullptr, NoReset},
    {105, "lbAutodata_lev_ku_id", K::Script, nullptr, NoReset},
    {106, "lbModellimportFiks", K::Script, nullptr, NoReset},
    {107, "lbSMSAvtaleFiks", K::Script, nullptr, NoReset},
    {108, "lbFiksLagerstyring", K::Script, nullptr, NoReset},
    {109, "lbAutoDatapassord", K::Script, nullptr, NoReset},
    {110, "lbDekkFiks", K::Script, nullptr, NoReset},
    {111, "lbKalkyleimport", K::Script, nullptr, NoReset},
    {112, "lbAvtaleOgFasteTekster", K::Script, nullptr, NoReset},
    {113, "lbDiverseEndringer", K::Script, nullptr, NoReset},
    {114, "lbVaretellingHode", K::Script, nullptr, NoReset},
    {115, "lbTypegodTilleggBruktimport", K::Script, nullptr, NoReset},
    {116, "lbOrdreVarekost", K::Script, nullptr, NoReset},
    {117, "lbLagVaregruppeFunksjon", K::Script, nullptr, NoReset},
    {118, "lbFiksBeholdningRecord", K::Script, nullptr, NoReset},
    {119, "lbVarekostFiks", K::Script, nullptr, NoReset},
    {120, "lbKunderabattVaregruppe", K::Script, nullptr, NoReset},
    {121, "lbInnstillLagerstyrInternFaktura", K::Script, nullptr, NoReset},
    {122, "lbKundeBileier", K::Script, nullptr, NoReset},
    {123, "lbIkkeRabatt", K::Script, nullptr, NoReset},
    {124, "lbOstrivekKunde", K::Script, nullptr, NoReset},
    {126, "lbDekkHotell", K::Script, nullptr, NoReset},
    {127, "lbDekkHotellDekk", K::Script, nullptr, NoReset},
    {128, "lbDekkHotellRes", K::Script, nullptr, NoReset},
    {129, "lbFriMnd", K::Script, nullptr, NoReset},
    {130, "lbVaregruppeBeskyttet", K::Script, nullptr, NoReset},
    {131, "lbOppdaterKundenummer", K::Script, nullptr, NoReset},
    {132, "lbSamlefaktura", K::Script, nullptr, NoReset},
    {133, "lbOrdreVareAlltidMed", K::Script, nullptr, NoReset},
    {134, "lbVareNavn", K::Script, nullptr, NoReset},
    {135, "lbKundeimportNy", K::Script, nullptr, NoReset},
    {136, "lbAvdelingAktiv", K::Script, nullptr, NoReset},
    {137, "lbFiksBeholdningTrigger", K::Script, nullptr, NoReset},
    {138, "lbAnsattAvdeling", K::Script, nullptr, NoReset},
    {139, "lbVaremottakKundeLev", K::Script, nullptr, NoReset},
    {140, nullptr, K::Registry, "Windows\\frmVareSok\\dbgResults", NoReset},
    {141, "lbBestillingDagsoppgLeverand", K::Script, nullptr, NoReset},
    {142, "lbInnstillFactoring", K::Script, nullptr, NoReset},
    {143, "lbNavisionBestilling", K::Script, nullptr, NoReset},
    {144, "lbDekkhotellDeresRef", K::Script, nullptr, NoReset},
    {145, "lbOrdreReferanser", K::Script, nullptr, NoReset},
    {146, "lbAutoDataKuId", K::Script, nullptr, NoReset},
    {147, "lbBeskjeder", K::Script, nullptr, NoReset},
    {148, "lbLagKundeFunksjon", K::Script, nullptr, NoReset},
    {149, nullptr, K::VersionOnly, nullptr, 3},
    {150, "lbVaretellUniMicro", K::Script, nullptr, NoReset},
    {151, "lbFnMakeLI", K::Script, nullptr, NoReset},
    {152, "lbVaregruppeAvgift", K::Script, nullptr, NoReset},
    {153, "lbStoreBokstaver", K::Script, nullptr, NoReset},
    {154, "lbProsjektObjekt", K::Script, nullptr, NoReset},
    {155, "lbNBK", K::Script, nullptr, NoReset},
    {156, "lbObjektFiks", K::RegistryThenScript, "Windows\\frmOrdre\\dbgOrdrelinje", NoReset},
    {157, "lbOrdreImport", K::Script, nullptr, NoReset},
    {158, "lbNBK_Ny", K::Script, nullptr, NoReset},
    {159, "lbOrdreimportEndring1", K::Script, nullptr, NoReset},
    {160, "lbLandkode", K::Script, nullptr, NoReset},
    {161, "lbMvaKoder", K::Script, nullptr, NoReset},
    {162, "lbKundeNyEndret", K::Script, nullptr, NoReset},
    {163, "lbHuskVaresok", K::Script, nullptr, NoReset},
    {164, "lbMamutFormat", K::Script, nullptr, NoReset},
    {165, nullptr, K::VersionOnly, nullptr, 0},
    {166, nullptr, K::Registry, "Windows\\frmStdUtvalg", NoReset},
    {167, "lbBareStoreBokstaver", K::Script, nullptr, NoReset},
    {168, "lbBilmerkeNy", K::Script, nullptr, NoReset},
    {169, "lbStiImportMaxVerksted", K::Script, nullptr, NoReset},
    {170, "lbOppdaterStatuser", K::Script, nullptr, NoReset},
    {171, "lbIkkeOppdaterVare", K::Script, nullptr, NoReset},
    {172, "lbVareimportNy", K::Script, nullptr, NoReset},
    {173, "lbVareindeks", K::Script, nullptr, NoReset},
    {174, "lbFiks2085", K::Script, nullptr, NoReset},
    {175, "lbIndeksAvdeling", K::Script, nullptr, NoReset},
    {176, "lbMasterDatabase", K::Script, nullptr, NoReset},
    {177, "lbOrdrelinjeimportUpdate", K::Script, nullptr, NoReset},
    {178, "lbMamutMvaKode", K::Script, nullptr, NoReset},
    {179, "lbMaxSentralVgId", K::Script, nullptr, NoReset},
    {180, "lbStoppPurringMekanikerFaktisk", K::Script, nullptr, NoReset},
    {181, nullptr, K::Registry, "Windows\\frmOrdre\\dbgOrdrelinje", NoReset},
    {182, nullptr, K::ProgramFolderPaths, nullptr, NoReset},
    {183, "lbAutoDataOgHttpPort", K::Script, nullptr, NoReset},
    {184, "lbHandterminal", K::Script, nullptr, NoReset},
    {185, "lbLagerDekkhotellKredittgrense", K::Script, nullptr, NoReset},
    {186, "lbFelleskatalog", K::Script, nullptr, NoReset},
    {187, "lbDekkimportEAN", K::Script, nullptr, NoReset},
    {188, "lbVarelagerstatus", K::Script, nullptr, NoReset},
    {189, "lbVareTrigger", K::Script, nullptr, NoReset},
    {190, "lbBilvision", K::Script, nullptr, NoReset},
    {191, "lbMichelinBest", K::Script, nullptr, NoReset},
    {192, "lbMichelinBest2", K::Script, nullptr, NoReset},
    {193, "lbKundeProsjekt", K::Script, nullptr, NoReset},
    {194, "lbSynkFraSentral", K::Script, nullptr, NoReset},
    {195, "lbOppdaterKundeEier", K::Script, nullptr, NoReset},
    {196, "lbAutodatafiks", K::Script, nullptr, NoReset},
    {197, "lbKundeRef", K::Script, nullptr, NoReset},
    {198, "lbFaktAdvarselEtc", K::Script, nullptr, NoReset},
    {199, "lbBetalingTekst", K::Script, nullptr, NoReset},
    {200, "lbOppgjorId", K::Script, nullptr, NoReset},
    {201, "lbBiltypeInnkalling", K::Script, nullptr, NoReset},
    {202, "lbEuroMek", K::Script, nullptr, NoReset},
    {203, "lbMakeDelvareFunction", K::Script, nullptr, NoReset},
    {204, "lbBildeRef", K::Script, nullptr, NoReset},
    {205, "lbStemplingAdmPassord", K::Script, nullptr, NoReset},
    {206, "lbDagplanlegger", K::Script, nullptr, NoReset},
    {207, "lbBrukTecDoc", K::Script, nullptr, NoReset},
    {208, "lbInnkalletOgLoseDekk", K::Script, nullptr, NoReset},
    {209, nullptr, K::Registry, "Windows\\frmDagsoppgjorDialog", NoReset},
    {210, "lbSetPrimaryKeyImport", K::Script, nullptr, NoReset},
    {211, "lbPrisimportVaregruppe", K::Script, nullptr, NoReset},
    {212, "lbInnstillAnsattSluttet", K::Script, nullptr, NoReset},
    {213, "lbAutodataBehRomnes", K::Script, nullptr, NoReset},
    {214, "lbVareFarge", K::Script, nullptr, NoReset},
    {215, "lbADPasord", K::Script, nullptr, NoReset},
    {216, "lbFiksSmsUrl", K::Script, nullptr, NoReset},
    {217, "lbPrisavtale", K::Script, nullptr, NoReset},
    {218, "lbSkjulLevVaregr", K::Script, nullptr, NoReset},
    {219, "lbLeverandorUrl", K::Script, nullptr, NoReset},
    {220, "lbBankterminal", K::Script, nullptr, NoReset},
    {221, "lbSmsPaminnelseTid_VareKartongAntall", K::Script, nullptr, NoReset},
    {222, "lbDHInnkallingTypeEtc", K::Script, nullptr, NoReset},
    {223, "lbPlukket", K::Script, nullptr, NoReset},
    {224, "lbMiljoavgift", K::Script, nullptr, NoReset},
    {225, "lbUparts", K::Script, nullptr, NoReset},
    {226, "lbVaretellingOppdatert", K::Script, nullptr, NoReset},
    {227, "lbFakturaFritekstAdvarsel", K::Script, nullptr, NoReset},
    {228, "lbBeskjederTre", K::Script, nullptr, NoReset},
    {229, "lbDokKatEpostOgStempling", K::Script, nullptr, NoReset},
    {230, "lbHafnor", K::Script, nullptr, NoReset},
    {231, "lbStemplingVaId", K::Script, nullptr, NoReset},
    {232, "lbFiksStemplingTypeId", K::Script, nullptr, NoReset},
    {233, "lbFelg", K::Script, nullptr, NoReset},
    {234, "lbMonteringMedPaaStempling", K::Script, nullptr, NoReset},
    {235, "lbFelgNy", K::Script, nullptr, NoReset},
    {236, "lbOrdrelinjerTmp", K::Script, nullptr, NoReset},
    {237, "lbEkskluderPKKRegnr", K::Script, nullptr, NoReset},
    {238, "lbAvtaleFarger", K::Script, nullptr, NoReset},
    {239, nullptr, K::Registry, "Windows\\frmRomnesImport", NoReset},
    {240, "lbVaregruppeSistDato", K::Script, nullptr, NoReset},
    {241, "lbMekonomen", K::Script, nullptr, NoReset},
    {242, "lbAnsattSortering", K::Script, nullptr, NoReset},
    {243, "lbMeca", K::Script, nullptr, NoReset},
    {244, "lbEniro", K::Script, nullptr, NoReset},
    {245, "lbGSBildeler", K::Script, nullptr, NoReset},
    {246, "lbOrdrelineDeleteTrigger", K::Script, nullptr, NoReset},
    {247, "lbOrdrelineDeleteTriggerFiks", K::Script, nullptr, NoReset},
    {248, "lbVenteordreAnsatt", K::Script, nullptr, NoReset},
    {249, "lbEniroFornavnEtternavn", K::Script, nullptr, NoReset},
    {250, "lbLunch", K::Script, nullptr, NoReset},
    {251, "lbVareEnhetIndeks", K::Script, nullptr, NoReset},
    {252, "lbElektroniskKopi", K::Script, nullptr, NoReset},
    {253, "lbWebOgSms", K::Script, nullptr, NoReset},
    {254, "lbFlexIP", K::Script, nullptr, NoReset},
    {255, "lbFlexIP_ip_port", K::Script, nullptr, NoReset},
    {256, "lbAutoutstyrBilutstyrLogin", K::Script, nullptr, NoReset},
    {257, "lbBetalingOpId", K::Script, nullptr, NoReset},
    {258, "lbSentralfakturasending", K::Script, nullptr, NoReset},
    {259, "lbAvtaleFargeEndreAlle", K::Script, nullptr, NoReset},
    {260, "lbKnappenavn", K::Script, nullptr, NoReset},
    {261, "lbOriLink", K::Script, nullptr, NoReset},
    {262, "lbAnsattStempling", K::Script, nullptr, NoReset},
    {263, "lbNySmsWeb", K::Script, nullptr, NoReset},
    {264, "lbBilmodellNy", K::Script, nullptr, NoReset},
    {265, "lbISOWeek", K::Script, nullptr, NoReset},
    {266, "lbDokumentOrdre", K::Script, nullptr, NoReset},
    {267, "lbSendSMSAlleAvtaler", K::Script, nullptr, NoReset},
    {268, "lbVareimportAutodata", K::Script, nullptr, NoReset},
    {269, "lbDelvarePris", K::Script, nullptr, NoReset},
    {270, "lbDirectMediaFtp", K::Script, nullptr, NoReset},
    {271, "lbDirectMediaFtpSisteDato", K::Script, nullptr, NoReset},
    {272, "lbToleranceData", K::Script, nullptr, NoReset},
    {273, "lbFakturagebyr", K::Script, nullptr, NoReset},
    {274, "lbSletteOrdrer", K::Script, nullptr, NoReset},
    {275, "lbAvtaleFargeSMS", K::Script, nullptr, NoReset},
    {276, nullptr, K::VersionOnly, nullptr, NoReset},
    {277, "lbAutoShop", K::Script, nullptr, NoReset},
    {279, "lbSqlServerVersjon", K::Script, nullptr, NoReset},
    {280, "lbDekkImportLabel", K::Script, nullptr, NoReset},
    {281, "lbAvtaleBokInnstillinger", K::Script, nullptr, NoReset},
    {282, "lbDekkhotellDekkKommentarOgUtvidEpost", K::Script, nullptr, NoReset},
    {283, "lbPrisimport_ny", K::Script, nullptr, NoReset},
    {284, "lbAnsattKode", K::Script, nullptr, NoReset},
    {285, "lbFiksMotorvognGrpOgEttRegnr", K::Script, nullptr, NoReset},
    {286, "lbFjernAvgP", K::Script, nullptr, NoReset},
    {287, "lbOppfolgingAnsatt", K::Script, nullptr, NoReset},
    {288, "lbKundeFakturaEpost", K::Script, nullptr, NoReset},
    {289, "lbDMFormat", K::Script, nullptr, NoReset},
    {290, "lbAnsattFodselsnr", K::Script, nullptr, NoReset},
    {291, "lbKontoKort", K::Script, nullptr, NoReset},
    {292, "lbSjekkPunktBruker", K::Script, nullptr, NoReset},
    {293, "lbServiceSvendsen", K::Script, nullptr, NoReset},
    {294, "lbServiceSvendsenNy", K::Script, nullptr, NoReset},
    {295, "lbResursbankBruker", K::Script, nullptr, NoReset},
    {296, "lbNyLinjeEnter", K::Script, nullptr, NoReset},
    {297, "lbServiceMolvex", K::Script, nullptr, NoReset},
    {298, "lbDekkhotellEpost", K::Script, nullptr, NoReset},
    {299, "lbDekkhotellInnkallingTidspunkt", K::Script, nullptr, NoReset},
    {300, "lbInternfritekst", K::Script, nullptr, NoReset},
    {301, "lbAnsattDagligLeder", K::Script, nullptr, NoReset},
    {302, "lbImportPath", K::Script, nullptr, NoReset},
    {303, "lbEfakturaAdr", K::Script, nullptr, NoReset},
    {304, "lbFjernAvgC", K::Script, nullptr, NoReset},
    {305, "lbMeldinger", K::Script, nullptr, NoReset},
    {306, "lbAutomatiskMiljoavgift", K::Script, nullptr, NoReset},
    {307, "lbEFakturaOppsett", K::Script, nullptr, NoReset},
    {308, "lbEFakturaMappe", K::Script, nullptr, NoReset},
    {309, "lbFelgInnpress", K::Script, nullptr, NoReset},
    {310, "lbHellanorWebservice", K::Script, nullptr, NoReset},
    {311, "lbSMS_Servicetilbud", K::Script, nullptr, NoReset},
    {312, "lbDekkhotellOrdrelinjeKopiering", K::Script, nullptr, NoReset},
    {313, "lbIkkeBilerierOppdatering", K::Script, nullptr, NoReset},
    {314, "lbOppdaterBeholdningDirekte", K::Script, nullptr, NoReset},
    {315, "lbSentralstyringUlmaro", K::Script, nullptr, NoReset},
    {316, "lbTilEksterne", K::Script, nullptr, NoReset},
    {317, "lbSendAvtaleEpost", K::Script, nullptr, NoReset},
    {318, "lbSmorekatalog", K::Script, nullptr, NoReset},
    {319, "lbDH_TPMS_Plass_Prod", K::Script, nullptr, NoReset},
    {320, "lbDHRunFlat", K::Script, nullptr, NoReset},
    {321, "lbUlmaro1", K::Script, nullptr, NoReset},
    {322, "lbDekkhotellAnsattInst", K::Script, nullptr, NoReset},
    {323, "lbRabattavtaleOrdre", K::Script, nullptr, NoReset},
    {324, "lbKundegruppeNavn", K::Script, nullptr, NoReset},
    {325, "lbKundeType", K::Script, nullptr, NoReset},
    {326, "lbOrdreKundegruppeConstraint", K::Script, nullptr, NoReset},
    {327, "lbInnloggetAnsattSpId", K::Script, nullptr, NoReset},
    {328, "lbOrdreOrdrelinjeGrunn", K::Script, nullptr, NoReset},
    {329, "lbKortutsteder", K::Script, nullptr, NoReset},
    {330, "lbBisNode", K::Script, nullptr, NoReset},
    {331, "lbDHOrdrelinjeRabatt", K::Script, nullptr, NoReset},
    {332, "lbDagsoppgjorBeholdning", K::Script, nullptr, NoReset},
    {333, "lbAnsattNBK", K::Script, nullptr, NoReset},
    {335, "lbValvolineSmorekat", K::Script, nullptr, NoReset},
    {336, "lbOrdreEpostSms", K::Script, nullptr, NoReset},
    {337, "lbMekonomenWeb", K::Script, nullptr, NoReset},
    {338, "lbNyttSAFTformat", K::Script, nullptr, NoReset},
    {339, "lbNyttDagsoppgjor", K::Script, nullptr, NoReset},
    {340, "lbMonteringMedPaaDekk", K::Script, nullptr, NoReset},
    {341, "lbVaretellinglinje", K::Script, nullptr, NoReset},
    {342, "lbSMSmeldingFaktura", K::Script, nullptr, NoReset},
    {343, "lbDHSkadePoNr", K::Script, nullptr, NoReset},
    {344, "lbLinker", K::Script, nullptr, NoReset},
    {345, "lbAvtaleOpprettetDato", K::Script, nullptr, NoReset},
    {346, "lbSMTP_Port_TLS_Delvare_Betform", K::Script, nullptr, NoReset},
    {347, "lbDekkImportFiks", K::Script, nullptr, NoReset},
    {348, "lbOreavrunding_AvvikendendeArbTid", K::Script, nullptr, NoReset},
    {349, "lbAnsattDekkhotellinnkalling", K::Script, nullptr, NoReset},
    {350, "lbFiks_spGetAvailableSlot", K::Script, nullptr, NoReset},
    {351, "lbDekkhotellVelkomst_Kapasitet", K::Script, nullptr, NoReset},
    {352, "lbDekkhotellResMerketMed", K::Script, nullptr, NoReset},
    {353, "lbDHHastOgLast", K::Script, nullptr, NoReset},
    {354, "lbDHRMonsterOpp_HokasLogin", K::Script, nullptr, NoReset},
    {355, "lbFiksVOrdreTotal", K::Script, nullptr, NoReset},
    {356, "lbDHR_DEKK_OPPDATERT", K::Script, nullptr, NoReset},
    {357, "lbVipps", K::Script, nullptr, NoReset},
    {358, "lbGetTotalWorkHours", K::Script, nullptr, NoReset},
    {359, "lbBetalingsformKonto", K::Script, nullptr, NoReset},
    {360, "lbKortutstederTbl", K::Script, nullptr, NoReset},
    {361, "lbWheelSizeAPI", K::Script, nullptr, NoReset},
    {362, "lbSjell_StemplingOppdat_Fakturagebyr", K::Script, nullptr, NoReset},
    {363, "lbSamtykkeKunde", K::Script, nullptr, NoReset},
    {364, "lbFactoringTekstSamtykkeDato", K::Script, nullptr, NoReset},
    {365, "lb_acf_types", K::Script, nullptr, NoReset},
    {366, "lbspCreateTireHotelReservationFiks", K::Script, nullptr, NoReset},
    {367, "lbMotorvognEU", K::Script, nullptr, NoReset},
    {368, "lbHurtigvareFargeOgWeb", K::Script, nullptr, NoReset},
    {369, "lbMonteringsvareWebTid", K::Script, nullptr, NoReset},
    {370, "lbVareInsertTrigger", K::Script, nullptr, NoReset},
    {371, "lbBisnodeKredittsjekk", K::Script, nullptr, NoReset},
    {372, "lbKassaIntegrasjon", K::Script, nullptr, NoReset},
    {373, "lbDuell_MekonomenUrl", K::Script, nullptr, NoReset},
    {374, "lbDuellVaregruppeNavnFunksjon", K::Script, nullptr, NoReset},
    {375, "lbDuellsAccountKey_Id", K::Script, nullptr, NoReset},
    {376, "lbStemplingEndringer", K::Script, nullptr, NoReset},
    {377, "lbvOrdreTotalSumTimerArbeid", K::Script, nullptr, NoReset},
    {378, "lbNyeDekkAttributter", K::Script, nullptr, NoReset},
    {379, "lbDigitalServicebok", K::Script, nullptr, NoReset},
    {380, "lbConecto", K::Script, nullptr, NoReset},
    {381, "lbMaksMiljogebyr", K::Script, nullptr, NoReset},
    {382, "lbImagePath", K::Script, nullptr, NoReset},
    {383, "lbAutodataAnId", K::Script, nullptr, NoReset},
    {384, "lbRomnesDelekatBruker", K::Script, nullptr, NoReset},
    {385, "lbSharebox", K::Script, nullptr, NoReset},
    {386, "lbOrdreFullforAnId", K::Script, nullptr, NoReset},
    {387, "lbMecaAnsattBruker", K::Script, nullptr, NoReset},
    {388, "lbDekkhotellIndekser", K::Script, nullptr, NoReset},
    {389, "lbRomnesKundenummer", K::Script, nullptr, NoReset},
    {390, "lbSlettFastVaId", K::Script, nullptr, NoReset},
    {391, "lbVippsBrukerPassord", K::Script, nullptr, NoReset},
    {392, "lbSMSVarselTekstMailVarselTekst", K::Script, nullptr, NoReset},
    {393, "bLeverandorEDIWheel", K::Script, nullptr, NoReset},
    {394, "lbServicer", K::Script, nullptr, NoReset},
    {395, "lbMonteringsvareWeb", K::Script, nullptr, NoReset},
    {397, "lbNyeFelgAttributter", K::Script, nullptr, NoReset},
    {398, "lbNDSBrukerPassord", K::Script, nullptr, NoReset},
    {399, "lbShareboxBetaling", K::Script, nullptr, NoReset},
    {400, "lnEndreNoiseGrade", K::Script, nullptr, NoReset},
    {401, "lbMamutBilagsnumerType", K::Script, nullptr, NoReset},
    {402, "lbLeverandorEdiWheelPartyidAgencyCode", K::Script, nullptr, NoReset},
    {403, "lbKundeEhfKundereferanseID", K::Script, nullptr, NoReset},
    {404, "lbVarerIkkeVerkstMatMiljo", K::Script, nullptr, NoReset},
    {405, "lbSlettFeilSjekkpunktUrler", K::Script, nullptr, NoReset},
    {406, "lbVareImportKalkyle", K::Script, nullptr, NoReset},
    {407, "lbMekonomenShopUrl_WarehouseCode", K::Script, nullptr, NoReset},
    {408, "lbFalck", K::Script, nullptr, NoReset},
    {409, "lbForetaksregisteret", K::Script, nullptr, NoReset},
    {410, "lbBetalingsformInstabankSharebox", K::Script, nullptr, NoReset},
    {411, "lbSMSKoIndekser", K::Script, nullptr, NoReset},
    {412, "lbTypegodkjenningNokkel", K::Script, nullptr, NoReset},
    {413, "lbSentralfakturaSendt", K::Script, nullptr, NoReset},
    {414, "lbOrdrelinjeimportForhandler", K::Script, nullptr, NoReset},
    {415, "lbVareMvakodeFritekstvare", K::Script, nullptr, NoReset},
    {416, "lbInnstillTidssoneFilserver", K::Script, nullptr, NoReset},
    {426, "lbInnstillVertsserver", K::Script, nullptr, NoReset},
    {432, "lbRapportrolle", K::Script, nullptr, NoReset},
    {435, "lbBeholdningVedVaremottak", K::Script, nullptr, NoReset},
    {445, "lbUtsendingIndekser", K::Script, nullptr, NoReset},
};

// Clears the notice on every way out of the upgrade.
struct NoticeGuard
{
    // May be null, and the upgrade then runs without a notice. The guard does not own the view,
    // which has to outlive it.
    TDatabaseUpgradeView *view;
    bool shown = false;
    void show()
    {
        if (view)
            view->showNotice();
        shown = true;
        // The steps keep this thread busy, and nothing in the step loop itself returns to the
        // event loop. Handling the waiting events once here gives the notice a chance to be
        // painted before the work begins.
        QCoreApplication::processEvents();
    }
    // Also reached when show was not called, as for a database that is already up to date, so a
    // view must accept hideNotice without a showNotice before it.
    ~NoticeGuard()
    {
        if (view)
            view->hideNotice();
    }
};

// Makes an SQL string literal by doubling each single quote: the folder C:\Ola's becomes
// 'C:\Ola''s'. Backslashes stay as they are, which fits PostgreSQL's standard strings, where a
// backslash is an ordinary character. It is meant for values and does not quote the names of
// tables or columns.
QString quoted(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

} // namespace

// Hands out the table itself and not a copy. The table is a global object built at program start,
// so the reference holds while the program runs, but another file's static initialiser must not
// call this, since the table may not have been built by then.
const std::vector<TDatabaseUpgrade::Step> &TDatabaseUpgrade::Steps()
{
    return kSteps;
}

// The number is padded with zeros to three digits, so step 33 gives
// ":/db/steps/033_lbTempView.sql" and step 445 gives ":/db/steps/445_lbUtsendingIndekser.sql". The
// script name is used exactly as the table spells it, including bLeverandorEDIWheel and
// lnEndreNoiseGrade, so the name in the table and the name of the resource have to change
// together. It is meant for steps that have a script, since the field is null for the others.
QString TDatabaseUpgrade::ScriptPath(const Step &step)
{
    return QStringLiteral(":/db/steps/%1_%2.sql")
        .arg(step.number, 3, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(step.script));
}

// There is no number in these paths because the login scripts belong to no version: what they do
// is repeated, and nothing records that they have run.
QString TDatabaseUpgrade::LoginScriptPath(const QString &name)
{
    return QStringLiteral(":/db/login/%1.sql").arg(name);
}

// Returns the script line by line, which is the form ExecuteMultipleSQL is given. Text mode turns
// CRLF into a plain line feed, so no carriage return is left at the end of a line. Blank lines are
// kept, and a file that ends in a line feed gives one empty entry at the end.
QStringList TDatabaseUpgrade::ReadScript(const QString &path)
{
    QFile f(path);
    // A script that cannot be opened stops the work and is not skipped, because the version write
    // after it would otherwise record a step that never ran. The message leaves out the leading
    // ":/" of the resource path, so ":/db/steps/033_lbTempView.sql" is shown as
    // "db/steps/033_lbTempView.sql".
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw platform::Error(
            QStringLiteral("Skriptfilen %1 finnes ikke i programmet.").arg(path.mid(2)));
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// Does no database work of its own. The version is not read until UpgradeDatabase is called, so
// the flags and lists of this object say nothing about the database before that.
TDatabaseUpgrade::TDatabaseUpgrade(TMaindatamodule &dm, TDatabaseUpgradeView *view)
    : m_dm(dm), m_view(view)
{}

// Passes the text on in one piece, where ExecuteMultipleSQL is given a list of lines.
// UpgradeDatabase uses it for the version writes as well, so these go through the same connection
// as the steps.
void TDatabaseUpgrade::RunStatement(const QString &sql)
{
    m_dm.dbMain->execScript(sql);
}

// Does the work of one step but leaves the version write to UpgradeDatabase. The kind decides
// which field of the row is read: the script kinds load the file named by script, while Statement,
// Counter and Registry use text. RegistryThenScript needs both. The field a kind does not use is
// null in the table, so a new row must fill in what its kind reads.
void TDatabaseUpgrade::RunStep(const Step &step)
{
    switch (step.kind) {
    case K::Script:
        m_dm.ExecuteMultipleSQL(ReadScript(ScriptPath(step)));
        break;
    // The lines are put together again with line feeds and not with spaces, so that an SQL comment
    // starting with -- still ends at its own line and does not swallow the rest of the statement.
    case K::SingleStatement:
        RunStatement(ReadScript(ScriptPath(step)).join(QLatin1Char('\n')));
        break;
    case K::ScriptThenView: {
        m_dm.ExecuteMultipleSQL(ReadScript(ScriptPath(step)));
        // The type approvals live in the vehicle register; the shop reads them through a
        // view of the same name unless an old database still holds its own table.
        const QVariant kind = m_dm.dbMain->scalar(QStringLiteral(
            "select c.relkind::text from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "where n.nspname = current_schema() and c.relname = 'typegodkjenning'"));
        // In pg_class an ordinary table has relkind 'r' and a view has 'v'. The view is made when
        // the name is free or already belongs to a view. With a table in its place CREATE OR
        // REPLACE VIEW would fail, and in PostgreSQL a failed statement spoils the transaction
        // that all the steps share. The lookup spells the name in lower case because PostgreSQL
        // folds the unquoted TYPEGODKJENNING to that.
        if (!kind.isValid() || kind.toString() != QLatin1String("r"))
            m_dm.PerformSQL(QStringLiteral("CREATE OR REPLACE VIEW TYPEGODKJENNING AS SELECT * "
                                           "FROM motorvogndb.typegodkjenning"),
                            false);
        break;
    }
    case K::RegistryThenScript: {
        const QString db =
            m_dm.dbMain->scalar(QStringLiteral("select current_database()")).toString().toUpper();
        // The registry key is deleted for these two databases only, while the script below runs
        // for every database. The name is upper-cased before the test because PostgreSQL folds
        // unquoted names to lower case, so a database listed as no100 counts too.
        if (db == QLatin1String("NO100") || db == QLatin1String("NO101"))
            platform::Registry().deleteKey(QString::fromLatin1(step.text));
        m_dm.ExecuteMultipleSQL(ReadScript(ScriptPath(step)));
        break;
    }
    // The statement stands in the table row itself. It is read as Latin-1, so a character outside
    // that set would not survive. The two rows of this kind add a column with "if not exists", and
    // so do no harm where the column is already there.
    case K::Statement:
        RunStatement(QString::fromLatin1(step.text));
        break;
    case K::Counter:
        m_dm.GetID(QString::fromLatin1(step.text), QStringLiteral("Internfakturanr"));
        break;
    // The database is changed only by the version write that follows. The text is the path of the
    // key, with its backslashes doubled in the table as C++ requires.
    case K::Registry:
        platform::Registry().deleteKey(QString::fromLatin1(step.text));
        break;
    // Neither update has a where clause, so a folder chosen earlier is replaced, unlike in
    // RunLoginScripts, which fills in only what is missing. The second path is written only if the
    // first update did not answer -1. Without StandardInstalled nothing is written, yet the step
    // counts as done and its number is stored.
    case K::ProgramFolderPaths:
        if (StandardInstalled &&
            m_dm.PerformSQL(QStringLiteral("update innstill set IN_STI_LOKALE_VARER = ") +
                                quoted(ProgramFolder),
                            false) != -1)
            m_dm.PerformSQL(QStringLiteral("update innstill set IN_STI_SENTRALE_VARER = ") +
                                quoted(ProgramFolder),
                            false);
        break;
    // Nothing to do here, but the row still has a purpose: the stored version moves on, and rows
    // such as 60, 149 and 165 carry a value for ResetMenues.
    case K::VersionOnly:
        break;
    }
    // The last step run with a value of its own decides. A database at version 148 gets 3 from
    // step 149 and then 0 from step 165, so the caller sees 0. One that starts at 165 or later
    // meets no such row and keeps the -2 set by UpgradeDatabase.
    if (step.resetMenues != NoReset)
        ResetMenues = step.resetMenues;
}

// All three settings must be filled in, and one holding only spaces counts as empty. With two of
// the three set the shop is still treated as running on its own. The settings are read when this
// is called, which is after the steps, so a change made by a step is taken into account.
bool TDatabaseUpgrade::CentrallyManaged()
{
    const TInnstill i = InnstillLagret(m_dm.dbMain.get());
    return !i.IN_SENTRAL_DATABASE().text().trimmed().isEmpty() &&
           !i.IN_SENTRAL_SERVER().text().trimmed().isEmpty() &&
           !i.IN_SENTRAL_IK_KU_ID().text().trimmed().isEmpty();
}

// Runs at each login that is not refused, also when no step was due, so whatever is added here
// must bear being repeated on a database that already has it. It comes after the upgrade's commit:
// an exception from here goes to the caller of UpgradeDatabase, but the finished steps and their
// version stay in place.
void TDatabaseUpgrade::RunLoginScripts()
{
    // The article search's indexes, for databases made before the base schema had them.
    m_dm.ExecuteMultipleSQL(ReadScript(LoginScriptPath(QStringLiteral("lbVaresokIndekser"))));
    // The OCR import's invoice-number index, likewise.
    m_dm.ExecuteMultipleSQL(ReadScript(LoginScriptPath(QStringLiteral("lbReskontroIndekser"))));
    // What is paid per invoice, kept by the payments' triggers: the base schema's script,
    // which makes it (and counts the payments already there) once, in a database made
    // before it.
    m_dm.ExecuteMultipleSQL(ReadScript(QStringLiteral(":/db/base/97_payment_sums.sql")));
    // The workshop-menu staging table's four fields, for databases made with two.
    m_dm.ExecuteMultipleSQL(ReadScript(LoginScriptPath(QStringLiteral("lbMenyimport"))));
    // The print forms' reading role reads no credential column, added columns included.
    LokalInnlogging::BegrensRapportrollen(*m_dm.dbMain);
    // What stands above applies to every shop. A centrally managed one then gets its own script
    // and leaves, so lbAllwaysPerform, the script for standard installations and the default
    // folders below are not applied to it. A new login task therefore has to be placed on the
    // right side of this test.
    if (CentrallyManaged()) {
        m_dm.ExecuteMultipleSQL(
            ReadScript(LoginScriptPath(QStringLiteral("lbAllwaysPerformSentral"))));
        return;
    }
    m_dm.ExecuteMultipleSQL(ReadScript(LoginScriptPath(QStringLiteral("lbAllwaysPerform"))));
    if (StandardInstalled)
        m_dm.ExecuteMultipleSQL(
            ReadScript(LoginScriptPath(QStringLiteral("lbStandardAvgiftsvarer"))));
    const QString p = ProgramFolder;
    // This choice decides both which folder is the default and what counts as missing. With
    // DekkInstalled the local path points to the importfiler folder and only a null is filled in.
    // Otherwise both paths get the program folder itself, and an empty string is filled in as well
    // as a null.
    if (DekkInstalled) {
        // The separator after importfiler is the one the program folder ends with. "/opt/prog/"
        // gives "/opt/prog/importfiler/", and "C:\Prog\" gives "C:\Prog\importfiler\". The folder
        // name is joined on directly, so ProgramFolder is expected to end in a separator already.
        const QChar sep = p.endsWith(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
        m_dm.PerformSQL(QStringLiteral("update innstill set IN_STI_LOKALE_VARER = ") +
                            quoted(p + QStringLiteral("importfiler") + sep) +
                            QStringLiteral(" where IN_STI_LOKALE_VARER is null"),
                        false);
        // This path gets the program folder without importfiler, so the two settings start out
        // pointing to different places. A path that has been set is left alone, because the where
        // clause lets through only a null.
        m_dm.PerformSQL(QStringLiteral("update innstill set IN_STI_SENTRALE_VARER = ") + quoted(p) +
                            QStringLiteral(" where IN_STI_SENTRALE_VARER is null"),
                        false);
    } else {
        // The where clause is what makes this bearable at each login: once a path is filled in, by
        // this statement or by a user, the row no longer matches and the update changes nothing.
        m_dm.PerformSQL(QStringLiteral("update innstill set IN_STI_LOKALE_VARER = ") + quoted(p) +
                            QStringLiteral(" where (IN_STI_LOKALE_VARER is null) or "
                                           "(IN_STI_LOKALE_VARER = '')"),
                        false);
        m_dm.PerformSQL(QStringLiteral("update innstill set IN_STI_SENTRALE_VARER = ") + quoted(p) +
                            QStringLiteral(" where (IN_STI_SENTRALE_VARER is null) or "
                                           "(IN_STI_SENTRALE_VARER = '')"),
                        false);
    }
}

// Everything is decided by CurrentDbVersion as it was read at the start; the loop does not move it
// on. A database that has just been upgraded therefore still compares as older than TargetVersion
// at the second test, takes the last branch and gets its login scripts in the same login. The
// caller must look at the flags after a normal return, since a refused database raises no
// exception.
void TDatabaseUpgrade::UpgradeDatabase()
{
    // Lives to the end of the method, so a notice that has been shown stays up through the login
    // scripts too and is hidden when the method returns or throws.
    NoticeGuard notice{m_view};
    // The list covers this call only. A number is added as soon as its step is done and before the
    // commit, so after an exception it tells how far the upgrade came, not what the database kept.
    m_stepsRun.clear();

    {
        // The inner block destroys the query and its result before the steps begin to alter the
        // table it reads from.
        QSqlQuery q = m_dm.dbMain->exec(QStringLiteral("select In_DbVersion from innstill"));
        // Without the settings row the version is unknown; upgrading it as version 0 would
        // run the old steps that drop and re-create tables holding data.
        if (!q.next())
            throw platform::Error(QStringLiteral(
                "Databasen mangler innstillingsraden (tabellen INNSTILL er tom), og "
                "databaseversjonen kan ikke leses. Databasen kan ikke oppgraderes."));
        CurrentDbVersion = q.value(0).toDouble();
    }
    // The value that stands when no step asks for anything. It is set before the version test, so
    // a login without an upgrade does not pass on an answer from an earlier call.
    ResetMenues = -2;

    // The loop below does not look at TargetVersion, so it must be kept equal to the highest
    // number in the table. If a row were numbered 446 while the target stayed at 445, the upgrade
    // would store 446 and the next login would refuse the database as too new. If the target were
    // above the last row, each login would come in here again, show the notice and find no step to
    // run.
    if (CurrentDbVersion < TargetVersion) {
        // One transaction holds all the steps and their version writes. If step 435 fails for a
        // database that came in at 416, the work of 426 and 432 is undone with it, and the next
        // login starts from 416 again. PostgreSQL makes this possible by letting changes to tables
        // be rolled back like any others.
        platform::Transaction tx(*m_dm.dbMain);
        notice.show();
        // The older program rewrote its triggers between steps 33 and 37 for a newer server
        // dialect; the triggers here are written once in PL/pgSQL, so there is no such branch.
        try {
            // The steps run in the order of the table, which must be by rising number. Later
            // scripts may build on what earlier ones made, and the number written last is the one
            // that stays. Gaps are harmless, since each row is only compared with the version read
            // at the start: a database at 416 skips everything up to and including that row and
            // then runs 426, 432, 435 and 445.
            for (const Step &step : kSteps) {
                if (CurrentDbVersion >= step.number)
                    continue;
                RunStep(step);
                // Written after the step and inside the same transaction, so a number is never
                // kept without the work it stands for. Each write replaces the one before it, and
                // after a full run the row holds 445.
                RunStatement(
                    QStringLiteral("update innstill set In_DbVersion=%1").arg(step.number));
                m_stepsRun << step.number;
                // The callback is optional. It is called before the commit, so a step reported
                // here can still be undone. If the callback throws a std::exception, the whole
                // upgrade is rolled back, just as when a step fails.
                if (StepDone)
                    StepDone(step.number);
            }
            if (tx.isOpen())
                tx.commit();
        } catch (const std::exception &e) {
            // The message names the version aimed at, not the step that failed; that one is the
            // first due row after the last number in m_stepsRun, if RunStep was what threw. The
            // version is written the way the user's locale does it, so 445 reads "445,00" in
            // Norwegian.
            platform::showMessage(
                QStringLiteral("En feil oppstod ved oppgradering av databasen til versjon %1")
                    .arg(QLocale().toString(double(TargetVersion), 'f', 2)) +
                QStringLiteral("\r\n") + platform::errorText(e));
            if (tx.isOpen())
                tx.rollback();
            // Passed on so that the login scripts are not run on a database left at its old
            // version, and so that the caller learns that the upgrade did not succeed.
            throw;
        }
    }

    // Cleared at each call, so that a yes given at an earlier login does not start a download now.
    AskForDownload = false;
    if (CurrentDbVersion > TargetVersion) {
        // A newer database is refused before the every-login scripts, which belong to
        // the newer program and must not be run by this one.
        platform::showMessage(QStringLiteral(
            "Du forsøker å logge inn med en Molvex programversjon som er eldre enn "
            "databaseversjonen. Dette tyder på at en eller flere av brukerene i nettverket "
            "kjører på en nyere versjon av Molvex. Du må oppdatere til samme versjon før du "
            "får fortsette!"));
        // Both answers return normally and skip the login scripts. The difference lies only in
        // which flag is set, so the caller has to test both before it lets the user in.
        if (platform::askYesNo(
                QStringLiteral("Vil du oppgradere til siste versjon fra internett nå?"))) {
            AskForDownload = true;
        } else {
            // Read by the login: the program ends instead of entering its message loop.
            TerminateRequested = true;
        }
    } else {
        RunLoginScripts();
    }

    // Set to false before the read, so a failure leaves the new search off. The exception is shown
    // and goes no further, because a login should not fail over this one setting. This part is
    // also reached for a database that was refused above.
    m_dm.bNewSearchEngineRomnes = false;
    try {
        m_dm.bNewSearchEngineRomnes =
            InnstillLagret(m_dm.dbMain.get()).IN_USE_TECDOC().intOr(0) != 0;
    } catch (const std::exception &e) {
        platform::showMessage(platform::errorText(e));
    }
}
