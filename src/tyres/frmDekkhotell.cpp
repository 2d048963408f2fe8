// The tyre-hotel window: the agreement with its storage period, wheels and order lines
// on the full page, the agreement list of the standard installation on the compact
// page, and the location register. The rules live in the main data module; the window
// shows them and tells it nothing it does not ask for.
#include "tyres/frmDekkhotell.h"
#include "ui_frmDekkhotell.h"
#include "ui_frmDekkhotellOppsett.h"
#include "ui_frmDekkhotellUtvalg.h"

#include "articles/frmVareSok.h"
#include "customers/KundeDataModule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Sesjon.h"
#include "orders/HistorikkAction.h"
#include "shared/frmKundeSok.h"
#include "orders/OrdreDataModule.h"
#include "tyres/DekkhotellSesong.h"
#include "tyres/DekkhotellUtskrift.h"
#include "tyres/frmDekkhotellSok.h"
#include "tyres/frmDekkhotellhistorikk.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "platform/xlsx.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <cmath>

using namespace platform;

// The one open window, or null. The constructor sets it and the destructor clears it, so code
// outside the window, such as Naviger and VisDekkhotellVindu, tests it before use.
TfrmDekkhotell *frmDekkhotell = nullptr;

namespace {

// The literals in this unit are UTF-8, and captions such as "Høyde" and "Mønsternavn" hold letters
// beyond ASCII. Text read as Latin-1 would show those letters as two wrong characters, so captions
// and messages with Norwegian letters go through here.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Dereferences the global pointer without a test. Code that can run while the main data module is
// gone, such as the destructor, Naviger and SettRegnrKnappAttributter, tests Maindatamodule before
// calling this.
TMaindatamodule &dm()
{
    return *Maindatamodule;
}

// Root of the registry keys for the stored grid layouts. lesOppsett and lagreOppsett both build
// their keys from it, so a change here leaves layouts already stored unread.
const QString kWindowsKey = QStringLiteral("Windows\\frmDekkhotell");

// ---- grid columns ---------------------------------------------------------------------

enum class Art { Tekst, Les, Kryss, Motsatt, LesKryss };

// One grid column. Its place in the vector is also its column number in the model and the grid.
// The kind decides the face: Tekst is edited as text, Les is read-only, Kryss is a check box,
// Motsatt is a check box showing the inverse of the field, and LesKryss is a check box that cannot
// be changed.
struct Kolonne
{
    const char *navn; // objectName of the column, as the stored layouts name them
    const char *felt;
    const char *tekst;
    Art art;
    int bredde;
};

// The order matters, because column numbers are written out elsewhere: 0 is the position, 6 the
// make and 7 the pattern name in DekkDelegate and its suggestion lists, and 11 and 12 are Sommer
// and Vinter in the check-box handler. A column put in before these shifts them all. DHD_SOMMER
// and DHD_PIGG each appear twice, once as Kryss and once as Motsatt.
const std::vector<Kolonne> kDekk = {
    {"dbgDekkDBTableView1DHD_PLASSERING1", "DHD_PLASSERING", "Plass", Art::Tekst, 45},
    {"dbgDekkDBTableView1DHD_BREDDE1", "DHD_BREDDE", "Bredde", Art::Tekst, 55},
    {"dbgDekkDBTableView1DHD_PROFIL1", "DHD_PROFIL", "Profil", Art::Tekst, 50},
    {"dbgDekkDBTableView1DHD_HOYDE1", "DHD_HOYDE", "Høyde", Art::Tekst, 50},
    {"dbgDekkDBTableView1DHD_HASTIGHETSKODE1", "DHD_HASTIGHETSKODE", "Hastighet", Art::Tekst, 65},
    {"dbgDekkDBTableView1DHD_LOADINDEKS1", "DHD_LOADINDEKS", "Li", Art::Tekst, 40},
    {"dbgDekkDBTableView1DHD_MERKE1", "DHD_MERKE", "Merke", Art::Tekst, 110},
    {"dbgDekkDBTableView1DHD_TYPE1", "DHD_TYPE", "Mønsternavn", Art::Tekst, 120},
    {"dbgDekkDBTableView1DHD_MONSTER1", "DHD_MONSTER", "mm.", Art::Tekst, 45},
    {"dbgDekkDBTableView1TPMSOK1", "DHD_TPMS_OK", "Tpms ok", Art::Kryss, 55},
    {"dbgDekkDBTableView1DHD_PRODUSERT1", "DHD_PRODUSERT", "Prod.år", Art::Tekst, 55},
    {"dbgDekkDBTableView1Sommer1", "DHD_SOMMER", "Sommer", Art::Kryss, 55},
    {"dbgDekkDBTableView1Vinter1", "DHD_SOMMER", "Vinter", Art::Motsatt, 50},
    {"dbgDekkDBTableView1Pigg1", "DHD_PIGG", "Pigg", Art::Kryss, 40},
    {"dbgDekkDBTableView1Piggfritt1", "DHD_PIGG", "Piggfritt", Art::Motsatt, 60},
    {"dbgDekkDBTableView1DHD_LETTMETALL1", "DHD_LETTMETALL", "Lettm.", Art::Kryss, 50},
    {"dbgDekkDBTableView1DHD_STAAL1", "DHD_STAAL", "Stål", Art::Kryss, 40},
    {"dbgDekkDBTableView1DHD_SKADE1", "DHD_SKADE", "Skade", Art::Kryss, 45},
    {"dbgDekkDBTableView1DHD_KOMMENTAR1", "DHD_KOMMENTAR", "Kommentar", Art::Tekst, 180},
};

// Column 0, the season mark, is hidden or shown by oppdaterSesongvare, which also repeats its
// width of 75. Keep it first, and keep the two widths alike.
const std::vector<Kolonne> kOrdrelinje = {
    {"dbgOrdrelinjeDBTableView1DHO_SESONGVARE1", "DHO_SESONGVARE", "Sesongvare", Art::Kryss, 75},
    {"dbgOrdrelinjeDBTableView1DHO_VA_ID1", "DHO_VA_ID", "Varenr", Art::Tekst, 110},
    {"dbgOrdrelinjeDBTableView1DHO_BETEGNELSE1", "DHO_BETEGNELSE", "Betegnelse", Art::Tekst, 260},
    {"dbgOrdrelinjeDBTableView1DHO_ANTALL1", "DHO_ANTALL", "Antall", Art::Tekst, 60},
    {"dbgOrdrelinjeDBTableView1DHO_PRIS1", "DHO_PRIS", "Pris", Art::Tekst, 80},
    {"dbgOrdrelinjeDBTableView1Rabattsats1", "DHO_RABATTSATS", "Rabattsats", Art::Tekst, 70},
    {"dbgOrdrelinjeDBTableView1PrisTotalt1", "PrisTotalt", "Sum linje", Art::Les, 90},
};

// The same list shapes the grid and the spreadsheet from EksporterLokasjoner. Clicks on columns 3
// and 4 open the agreement in dbgLokasjonerClick, and a new location starts its editor in column
// 0, so the order is fixed by those uses.
const std::vector<Kolonne> kLokasjon = {
    {"dbgLokasjonerDHL_ID", "DHL_ID", "Lokasjon", Art::Tekst, 100},
    {"dbgLokasjonerDHL_NAVN", "DHL_NAVN", "Lokasjonsbeskrivelse (kun som hjelpebeskrivelse)",
     Art::Tekst, 320},
    {"dbgLokasjonerBrukt", "Brukt", "I bruk", Art::LesKryss, 55},
    {"dbgLokasjonerResId", "ResId", "Reservasjon", Art::Les, 85},
    {"dbgLokasjonerKundenavn", "Kundenavn", "Kunde", Art::Les, 260},
};

// The field names are the columns and aliases of kListeSql; renaming an alias there means renaming
// it here too. EksporterAvtaleliste writes the same columns with the same captions.
const std::vector<Kolonne> kListe = {
    {"dbgAvtalerKunde", "dha_ku_id", "Kundenr.", Art::Les, 60},
    {"dbgAvtalerNavn", "ku_navn", "Navn", Art::Les, 170},
    {"dbgAvtalerRegnr", "dha_regnr", "Regnr.", Art::Les, 75},
    {"dbgAvtalerLokasjon", "Lokasjon", "Lokasjon", Art::Les, 70},
    {"dbgAvtalerStatus", "Status", "Status", Art::Les, 45},
    {"dbgAntDekk", "AntRes", "Ant.", Art::Les, 35},
    {"dbgAvtalerDekktype", "Dekktype", "Dekk", Art::Les, 80},
    {"dbgAvtalerSistSkiftet", "SistSkiftet", "Sist skiftet", Art::Les, 80},
};

// The grid's face of a dataset: captions, check boxes (two views of one flag where a
// column shows its inverse) and the read-only columns.
class Kolonnemodell : public QIdentityProxyModel
{
public:
    Kolonnemodell(const std::vector<Kolonne> &k, QObject *parent)
        : QIdentityProxyModel(parent), kol(k)
    {
    }
    // The model's own copy of the column list, indexed by column number. It must follow the same
    // order as the field list given to the DatasetModel below, since the proxy maps columns one to
    // one.
    std::vector<Kolonne> kol;
    // Run after a check box was ticked or cleared by the clerk.
    std::function<void(int column, bool on)> etterKryss;

    bool erKryss(int c) const
    {
        return c >= 0 && c < int(kol.size()) &&
               (kol[size_t(c)].art == Art::Kryss || kol[size_t(c)].art == Art::Motsatt ||
                kol[size_t(c)].art == Art::LesKryss);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int c = index.column();
        if (erKryss(c)) {
            // No text for a check-box column, otherwise the stored 0 or 1 would stand beside the
            // box.
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return QVariant();
            if (role == Qt::CheckStateRole) {
                // Reads the field's value through the base class, since this class's own data
                // returns nothing for the edit role in these columns. The value is compared as
                // text, so 1, true and "ja" all count as set, whatever their case.
                const QString t =
                    QIdentityProxyModel::data(index, Qt::EditRole).toString().trimmed().toLower();
                // An empty field leaves an ordinary box unticked. An inverse column goes on: empty
                // counts as not set and is then turned round, so a wheel with no value in
                // DHD_SOMMER shows Sommer unticked and Vinter ticked.
                if (t.isEmpty() && kol[size_t(c)].art != Art::Motsatt)
                    return Qt::Unchecked;
                bool on = t == QLatin1String("1") || t == QLatin1String("true") ||
                          t == QLatin1String("ja");
                if (kol[size_t(c)].art == Art::Motsatt)
                    on = !on;
                return on ? Qt::Checked : Qt::Unchecked;
            }
            if (role == Qt::TextAlignmentRole)
                return Qt::AlignCenter;
        }
        return QIdentityProxyModel::data(index, role);
    }
    // Writes a tick as 1 or 0 into the field, turned round for an inverse column. Ticking Vinter
    // stores 0 in DHD_SOMMER, and the callback then gets column 12 with true, which is what the
    // clerk sees and not what was stored. The callback runs only when the write succeeded.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const int c = index.column();
        if (erKryss(c) && role == Qt::CheckStateRole) {
            bool on = value.toInt() == Qt::Checked;
            const bool vist = on;
            if (kol[size_t(c)].art == Art::Motsatt)
                on = !on;
            const bool ok = QIdentityProxyModel::setData(index, on ? 1 : 0, Qt::EditRole);
            if (ok && etterKryss)
                etterKryss(c, vist);
            return ok;
        }
        return QIdentityProxyModel::setData(index, value, role);
    }
    // A check-box column must not open a text editor, so its editable flag is traded for the
    // checkable one. The trade is made only where the dataset model allows editing; otherwise the
    // box stays locked. Les and LesKryss lose the editable flag and get nothing in return.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        const int c = index.column();
        if (c < 0 || c >= int(kol.size()))
            return f;
        const Art a = kol[size_t(c)].art;
        if (a == Art::Les || a == Art::LesKryss)
            return f & ~Qt::ItemIsEditable;
        if (erKryss(c)) {
            const bool kan = f & Qt::ItemIsEditable;
            f &= ~Qt::ItemIsEditable;
            if (kan)
                f |= Qt::ItemIsUserCheckable;
        }
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(kol.size()))
            return S(kol[size_t(section)].tekst);
        return QIdentityProxyModel::headerData(section, o, role);
    }
};

// Editors of the wheel grid: the position as one of the four, upper case; make and
// pattern offered from those in use; the rest as typed.
class DekkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Gives the suggestions for a column. An empty list means the ordinary text editor, and the
    // function itself may be left unset.
    std::function<QStringList(int column)> liste;
    // Column 0 gets the four positions whatever the suggestion list says. The combo boxes are
    // editable, so a make or pattern that is not yet in use can still be typed; the lists help but
    // do not limit.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QStringList valg = liste ? liste(index.column()) : QStringList();
        if (!valg.isEmpty() || index.column() == 0) {
            auto *c = new QComboBox(parent);
            c->setEditable(true);
            c->addItems(index.column() == 0
                            ? QStringList{QStringLiteral("HF"), QStringLiteral("VF"),
                                          QStringLiteral("HB"), QStringLiteral("VB")}
                            : valg);
            return c;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *c = qobject_cast<QComboBox *>(editor)) {
            // In an editable combo box this sets the text itself, so a stored value that is
            // missing from the list is still shown and is not lost when the editor closes.
            c->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *c = qobject_cast<QComboBox *>(editor)) {
            const QString t = c->currentText().trimmed();
            // Trimmed before it is stored, and the position also in upper case: " hf " becomes
            // "HF". This keeps stray spaces from making two entries of one make in the suggestion
            // lists.
            model->setData(index, index.column() == 0 ? t.toUpper() : t, Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// The compact page's agreement list: per open agreement its current period.
const char *const kListeSql =
    R"(select a.dha_id, a.dha_ku_id, k.ku_navn, a.dha_regnr, siste.dhr_dhl_id Lokasjon,
  coalesce(siste.dhr_status, 0) Status,
  (select count(*) from dekkhotellreservasjon p where p.dhr_dha_id = a.dha_id and p.dhr_status < 3)::int AntRes,
  case forste.dekk when 1 then 'Sommerdekk' when 2 then 'M+S Pigg' when 3 then 'M+S' else '' end Dekktype,
  (select max(u.dhr_dato_ut) from dekkhotellreservasjon u where u.dhr_dha_id = a.dha_id)::date SistSkiftet
from dekkhotellavtale a
left join kunde k on k.ku_id = a.dha_ku_id
left join lateral (select r.dhr_id, r.dhr_dhl_id, r.dhr_status from dekkhotellreservasjon r
                   where r.dhr_dha_id = a.dha_id
                   order by (coalesce(r.dhr_status, 0) < 3) desc, r.dhr_id desc limit 1) siste on true
left join lateral (select case when d.dhd_sommer = 1 then 1 when d.dhd_pigg = 1 then 2 else 3 end dekk
                   from dekkhotelldekk d where d.dhd_dhr_id = siste.dhr_id and coalesce(siste.dhr_status, 0) < 3
                   order by d.dhd_id limit 1) forste on true
where a.dha_status < 3
order by siste.dhr_dhl_id, k.ku_navn)";

// Every open agreement with its periods, wheels, customer and vehicle, for the
// complete spreadsheet.
const char *const kVerkstedSql =
    R"(select a.dha_id Avtalenr, k.ku_id Kundenr, k.ku_navn Navn, k.ku_adresse1 Adresse,
  k.ku_po_id Postnr, k.ku_telefon Telefon, k.ku_mobil Mobil, k.ku_epost Epost, a.dha_regnr Regnr,
  bm.bm_navn Bilmerke, tg.tg_modellnavn Bilmodell, r.dhr_id Reservasjon, r.dhr_dhl_id Lokasjon,
  r.dhr_status Status, r.dhr_dato_inn Mottatt, r.dhr_dato_ut Utlevert, d.dhd_plassering Plass,
  d.dhd_bredde Bredde, d.dhd_profil Profil, d.dhd_hoyde Hoyde, d.dhd_merke Merke,
  d.dhd_type Monster, d.dhd_monster mm, d.dhd_sommer Sommer, d.dhd_pigg Pigg
from dekkhotellavtale a
join kunde k on k.ku_id = a.dha_ku_id
left join dekkhotellreservasjon r on r.dhr_dha_id = a.dha_id and r.dhr_status < 3
left join dekkhotelldekk d on d.dhd_dhr_id = r.dhr_id
left join motorvogn mv on mv.mv_regnr = a.dha_regnr
left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id
left join bilmerke bm on bm.bm_typegodmerkeid = tg.tg_merkekode
where a.dha_status < 3
order by r.dhr_dhl_id, k.ku_navn, a.dha_id, d.dhd_id)";

// The folder for the spreadsheets: the installation's private folder, or the home folder when none
// is set. It is created when missing, so callers can write a file there at once.
QString privPath()
{
    QString folder = Installasjon().PrivPath;
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

// A dataset as a spreadsheet: the given columns with their captions.
void skrivArk(const QString &path, Dataset &ds, const QStringList &felt, const QStringList &tekst)
{
    XlsxSheet sheet(path);
    sheet.header(tekst);
    // The row count covers only what has been fetched so far. The rest is brought in, up to 1000
    // rows at a time, before the loop starts; without this a long list would be cut short in the
    // sheet.
    while (ds.canFetchMore())
        ds.fetchMore(1000);
    for (int r = 0; r < ds.rowCount(); ++r)
        for (int c = 0; c < felt.size(); ++c) {
            // A field name the dataset does not have leaves its column empty under the caption,
            // and the columns after it keep their places.
            Field *f = ds.findField(felt[c]);
            // Dataset row 0 goes to sheet row 1, below the captions. The cell gets both the raw
            // value and the text as displayed.
            if (f)
                sheet.cell(r + 1, c, ds.valueAt(r, *f), ds.displayTextAt(r, *f));
        }
    sheet.close();
}

// False for a missing field, a null value and text of spaces alone, so callers can pass the result
// of findField directly.
bool harTekst(const Field *f)
{
    return f && !f->isNull() && !f->asString().trimmed().isEmpty();
}

} // namespace

// ---- pure helpers ---------------------------------------------------------------------

namespace Dekkhotell {

// Gives the position for the next copied wheel, in the order HF, VF, HB, VB. Everything else, also
// VB itself and unknown text, gives VB. Three copies made from a wheel at HF thus fill the set,
// and a fourth copy becomes another VB, to be corrected by hand.
QString GetNextWheelLocation(const QString &current)
{
    const QString c = current.trimmed().toUpper();
    if (c.isEmpty())
        return QStringLiteral("HF");
    if (c == QLatin1String("HF"))
        return QStringLiteral("VF");
    if (c == QLatin1String("VF"))
        return QStringLiteral("HB");
    return QStringLiteral("VB");
}

// Places the buttons from left to right, given the pixel widths of their texts, and returns one
// place per width in the same order. The row starts at 60 to leave room for the "Montering:"
// label. Each button is its text plus 10 wide and 21 high, and rows lie 22 apart.
std::vector<Knapp> Monteringsknapper(const std::vector<int> &tekstbredder, int scrollBredde,
                                     int panelHoyde)
{
    std::vector<Knapp> ut;
    int left = 60, top = 1, radBredde = 0;
    for (int w : tekstbredder) {
        // A new row needs three things: a button already on the row, too little width and enough
        // height. With scrollBredde 400 the limit is 335. For texts 100 wide, the second gives 110
        // + 120 = 230 and fits; the third gives 220 + 120 = 340 and wraps, if panelHoyde is at
        // least 45. With less height it stays on the row and runs on to the right.
        if (radBredde > 0 && radBredde + w + 20 > scrollBredde - 65 && panelHoyde >= top + 44) {
            top += 22;
            left = 60;
            radBredde = 0;
        }
        ut.push_back({left, top, w + 10, 21});
        left += w + 10;
        radBredde += w + 10;
    }
    return ut;
}

// Finds the agreement to step to among open agreements with an open period, ordered by location
// and then by agreement number. Returns 0 when there is none or when no agreement is given.
// Locations are compared as text, so "10" comes before "2".
int NavigerAvtale(Connection &c, Steg steg, int dhaId, const QString &lokasjon)
{
    if (dhaId <= 0)
        return 0;
    // The inner join leaves out agreements without an open period. The text ends in a space
    // because each step adds its own condition or ordering straight after it.
    static const QString grunn =
        QStringLiteral("select a.dha_id from dekkhotellavtale a join dekkhotellreservasjon r "
                       "on r.dhr_dha_id = a.dha_id where a.dha_status < 3 and r.dhr_status < 3 ");
    QVariant v;
    switch (steg) {
    case Steg::Forste:
        v = c.scalar(grunn + QStringLiteral("order by r.dhr_dhl_id::text, a.dha_id limit 1"));
        break;
    case Steg::Siste:
        v = c.scalar(grunn + QStringLiteral("order by r.dhr_dhl_id::text desc, a.dha_id limit 1"));
        break;
    case Steg::Neste:
        // The location must be strictly greater, so a step goes on to the next location and passes
        // over other agreements at the current one. The current agreement is excluded by number as
        // well, since it may have another open period further on.
        v = c.scalar(grunn + QStringLiteral("and a.dha_id <> :id and r.dhr_dhl_id::text > :lok "
                                            "order by r.dhr_dhl_id::text, a.dha_id limit 1"),
                     {{QStringLiteral("id"), dhaId}, {QStringLiteral("lok"), lokasjon}});
        break;
    case Steg::Forrige:
        // The mirror of the step forward: smaller locations, nearest first, and the lowest
        // agreement number where several share the location.
        v = c.scalar(grunn + QStringLiteral("and a.dha_id <> :id and r.dhr_dhl_id::text < :lok "
                                            "order by r.dhr_dhl_id::text desc, a.dha_id limit 1"),
                     {{QStringLiteral("id"), dhaId}, {QStringLiteral("lok"), lokasjon}});
        break;
    }
    return v.isNull() ? 0 : v.toInt();
}

// Steps from the agreement now open and returns true only when another one was opened. It refuses
// while the agreement is being edited, so that a step does not move away from unsaved changes.
bool Naviger(Steg steg)
{
    if (!Maindatamodule || !dm().tblDHAvtale)
        return false;
    Query &a = *dm().tblDHAvtale;
    if (!a.isActive() || a.isEmpty() || a.isEditing())
        return false;
    const int id = a.fieldByName(QStringLiteral("DHA_ID")).asInteger();
    // The location comes from the current period. When no period is at hand, the agreement's own
    // Lokasjon field is used if the query has one.
    QString lok;
    Table &r = *dm().tblDHReservasjon;
    if (r.isActive() && !r.isEmpty())
        lok = r.fieldByName(QStringLiteral("DHR_DHL_ID")).asString();
    else if (Field *f = a.findField(QStringLiteral("Lokasjon")))
        lok = f->asString();
    // Next and previous are measured from a location and have no meaning without one. First and
    // last do not need it and go on.
    if ((steg == Steg::Neste || steg == Steg::Forrige) && lok.isEmpty())
        return false;
    const int ny = NavigerAvtale(*dm().dbMain, steg, id, lok);
    if (ny <= 0 || ny == id)
        return false;
    // The window opens the agreement itself when it exists, so that its list, period filter and
    // last shown agreement follow. Without a window the data module is enough.
    if (frmDekkhotell)
        frmDekkhotell->ApneAvtale(ny);
    else
        dm().ApneDekkhotellAvtale(ny);
    return true;
}

} // namespace Dekkhotell

// ---- the window -----------------------------------------------------------------------

struct TfrmDekkhotell::Private
{
    // The dataset models, and below them the column faces laid on top, one pair for each grid. The
    // destructor takes the data sources from the dataset models.
    DatasetModel *dekk = nullptr, *forrige = nullptr, *ordrelinje = nullptr, *lokasjon = nullptr,
                 *liste = nullptr, *verkstedDekk = nullptr;
    Kolonnemodell *dekkK = nullptr, *forrigeK = nullptr, *ordrelinjeK = nullptr,
                  *lokasjonK = nullptr, *listeK = nullptr, *verkstedDekkK = nullptr;
    // The mounting buttons in the same order as MountingList; a button's index finds its item
    // there.
    std::vector<QPushButton *> knapper;
    bool merInfo = false;
    // True while the code itself moves the agreement list. The list's row change then opens
    // nothing, so that reopening, filtering or locating does not load agreements along the way.
    bool flytter = false;
    // The trimmed search text for the agreement list; empty means no filtering. It is kept while
    // the list is closed and used by the next ApneListe.
    QString filter;
    std::function<void()> fyllLokasjoner;
    // Shared by the transfer to order, the closing without order and the delivery print, so they
    // must all be handed this same object.
    DekkhotellSesong::Kopitilstand kopi;
};

// Builds the grids and bindings, arranges the pages by working mode, makes the window known to the
// data module, and only then opens the tables. The panels are set last, from the data then at
// hand.
TfrmDekkhotell::TfrmDekkhotell(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmDekkhotell), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmDekkhotell"));
    setWindowTitle(QStringLiteral("Dekkhotell"));
    ui->setupUi(clientArea());
    // The price, customer and item look-ups are held as functions, so another source can be put in
    // their place. The methods that use them test for an unset function.
    Getsum = [](const QString &vaId) { return dm().Getsum(vaId); };
    FinnKunde = [this]() -> QVariant {
        TfrmKundeSok sok(this);
        const QVariant v = sok.Execute(QStringLiteral("KU_ID"));
        // Both null and -1 from the search mean that nothing was chosen; callers then see one null
        // value.
        return v.isNull() || v.toInt() == -1 ? QVariant() : v;
    };
    FinnVare = [this] {
        TfrmVareSok sok(this);
        const QString v = sok.Execute(QStringLiteral("VA_ID")).toString();
        return v == QLatin1String("-1") ? QString() : v;
    };

    // The order counts. The grids need the list's data source from byggListe, and koble connects
    // to the list model made in byggRutenett.
    byggListe();
    byggFelter();
    byggRutenett();
    koble();
    byggUtvalg();
    byggOppsett();

    const bool standard = Driftsmodus().StandardInstalled;
    QTabWidget *pc = ui->pcDekkhotell;
    // Creation by working mode: the standard installation works on the compact page
    // with the agreement and period moved beside its list.
    if (standard) {
        pc->setTabVisible(pc->indexOf(ui->tsDekkhotellDekk), false);
        pc->setTabText(pc->indexOf(ui->tsRapporter), S("Utvalg og rapporter"));
        auto *lay = qobject_cast<QBoxLayout *>(ui->pnlVerkstedDetalj->layout());
        // Putting a widget into another page's layout moves it there. The compact page thus uses
        // the same boxes, with their bindings and handlers, and there are no second copies to keep
        // in step.
        lay->insertWidget(0, ui->gbAvtale);
        lay->insertWidget(1, ui->gbReservasjon);
        // The wheels with their buttons below the period; the order lines stay with the
        // full page.
        lay->insertWidget(2, ui->pnlDekk);
        // The moved wheel panel brings its own grid, so the compact page's wheel grid would show
        // the same rows twice.
        ui->dbgVerkstedDekk->hide();
    } else {
        pc->setTabVisible(pc->indexOf(ui->tsDekkhotellVerksted), false);
        pc->setTabVisible(pc->indexOf(ui->tsOppsettInnstillinger), Driftsmodus().DekkInstalled);
    }
    ui->lblPrisNote->setText(
        Driftsmodus().UlmaroStyrt
            ? S("NB! priser og rabatter blir kalkulert på nytt ved overføring til ordre. Trykk på "
                "knappen for å rekalkulere nå:")
            : S("Priser og rabatter kan avvike fra gjeldense pris for denne kunden. Trykk på "
                "knappen for å rekalkulere nå:"));
    ui->lblPrisNote->setWordWrap(true);
    // This mode works without these three check boxes and without column 0 of the wheel grid, the
    // position.
    if (Driftsmodus().UlmaroStyrt) {
        for (QWidget *w : {static_cast<QWidget *>(ui->cbResPigg), static_cast<QWidget *>(ui->cbAvbalansering),
                           static_cast<QWidget *>(ui->cbLoseDekk)})
            w->hide();
        ui->dbgDekkDBTableView1->setColumnHidden(0, true);
    }
    pc->setCurrentWidget(standard ? ui->tsDekkhotellVerksted : ui->tsDekkhotellDekk);
    // The fields take the room; the free texts share what is left.
    for (QGridLayout *g : {ui->layAvtale, ui->layReservasjon}) {
        g->setColumnStretch(1, 2);
        g->setColumnStretch(g == ui->layAvtale ? 3 : 2, 3);
    }
    for (QWidget *e : {static_cast<QWidget *>(ui->pnlKundenr), static_cast<QWidget *>(ui->pnlRegnr),
                       static_cast<QWidget *>(ui->pnlTelefon), static_cast<QWidget *>(ui->dbeKundenavn),
                       static_cast<QWidget *>(ui->dbeEpost), static_cast<QWidget *>(ui->dblcBiltype)})
        e->setMinimumWidth(210);
    for (QLineEdit *e : {ui->dbeAvtaleId, ui->dbeKundenr, ui->dbeRegnr2, ui->dbeTelefon, ui->dbeMobil})
        e->setMinimumWidth(90);
    for (QCheckBox *c : {ui->cbResPigg, ui->cbLoseDekk})
        c->setMinimumWidth(c->sizeHint().width());
    ui->spltVerksted->setStretchFactor(0, 2);
    ui->spltVerksted->setStretchFactor(1, 3);
    // These parts start hidden. The extra information follows its button; the others are shown by
    // the Set methods further down.
    ui->pnlMerInfo->setVisible(false);
    ui->btnVelkomstmelding->hide();
    ui->sbTilbakestillInnkalling->hide();
    ui->dbnDHRes->hide();
    ui->gbForrigeSessong->hide();

    dsourceMain = dm().dsDHAvtale;
    PKFieldName = QStringLiteral("DHA_ID");
    DisplayFieldName = QStringLiteral("DHA_ID");
    // Both pointers are set before the tables open, so the window can be reached through them
    // while that happens. The catch below must take back whatever is registered here.
    frmDekkhotell = this;
    dm().DekkhotellView = this;
    // Comes before the tables are opened. A grid with a stored layout is marked, and the designed
    // widths are then not laid over it when its model resets.
    lesOppsett();
    try {
        for (Dataset *ds : {static_cast<Dataset *>(dm().tblDHLokasjon),
                            static_cast<Dataset *>(dm().tblDHReservasjon),
                            static_cast<Dataset *>(dm().tblDHDekk),
                            static_cast<Dataset *>(dm().tblDHOrdrelinje)})
            if (!ds->isActive())
                ds->open();
        // The agreement query takes the current agreement as a parameter, so the value must be set
        // before it is opened. A query already open keeps its agreement.
        if (!dm().tblDHAvtale->isActive()) {
            dm().tblDHAvtale->setParam(QStringLiteral("sCurrentId"), dm().DhaCurrentId,
                                       QMetaType(QMetaType::Int));
            dm().tblDHAvtale->open();
        }
        if (standard)
            qryDekkhotellListe->open();
        TfrmGeneric::FormCreate();
    } catch (...) {
        // C++ does not run the destructor of an object whose constructor throws. The pointers to
        // the window are therefore cleared here, or they would point to freed memory. The
        // exception goes on to the caller.
        dm().DekkhotellView = nullptr;
        dm().DekkhotellUtvalgView = nullptr;
        if (KundeDataModule)
            KundeDataModule->DekkhotellRapporter = nullptr;
        frmDekkhotell = nullptr;
        throw;
    }
    // The signals connected in koble report later changes; these calls set the starting state.
    // Wheels and order lines need a period with a location, while the period box needs only an
    // agreement.
    SetDekkOgOrdrelinjerEnabled(dm().tblDHReservasjon->isActive() && !dm().tblDHReservasjon->isEmpty() &&
                                harTekst(dm().tblDHReservasjon->findField(QStringLiteral("DHR_DHL_ID"))));
    SetReservasjonEnabled(dm().tblDHAvtale->isActive() && !dm().tblDHAvtale->isEmpty());
    {
        Table &r = *dm().tblDHReservasjon;
        const bool periode = r.isActive() && !r.isEmpty();
        // Without a period two null values are passed, which hides the reset button and shows the
        // hint instead of the time.
        SetInnkalling(periode ? r.fieldByName(QStringLiteral("DHR_INNKALLINGS_ID")).value() : QVariant(),
                      periode ? r.fieldByName(QStringLiteral("DHR_INNKALLING_TID")).value() : QVariant());
    }
    oppdaterSesongvare();
}

// The layout is written first, while the grids still have their columns. After that the window
// withdraws from the data modules, and the models are cut off from the shared datasets, which live
// on when the window is gone.
TfrmDekkhotell::~TfrmDekkhotell()
{
    guarded([this] { lagreOppsett(); });
    // Cleared only when it still points to this window, so that a view registered later by someone
    // else is left alone.
    if (Maindatamodule && dm().DekkhotellView == this)
        dm().DekkhotellView = nullptr;
    if (Maindatamodule && dm().DekkhotellUtvalgView == this)
        dm().DekkhotellUtvalgView = nullptr;
    if (KundeDataModule)
        KundeDataModule->DekkhotellRapporter = nullptr;
    guarded([] {
        if (Maindatamodule && dm().tblInnstill && dm().tblInnstill->isEditing())
            dm().tblInnstill->post();
    });
    if (frmDekkhotell == this)
        frmDekkhotell = nullptr;
    // The models let go of the shared datasets before the widgets go.
    for (DatasetModel *m : {d->dekk, d->forrige, d->ordrelinje, d->lokasjon, d->liste, d->verkstedDekk})
        if (m)
            m->setDataSource(nullptr);
    // Also reaches dataset models that belong to the window without being held in the private
    // struct.
    for (DatasetModel *m : findChildren<DatasetModel *>())
        m->setDataSource(nullptr);
    // The handlers are cleared before the form objects below are deleted, so that a late scroll,
    // open, refresh or post on this query does not call into them.
    if (qryDHRessurs)
        qryDHRessurs->afterScroll = qryDHRessurs->afterOpen = qryDHRessurs->afterRefresh =
            qryDHRessurs->afterPost = nullptr;
    delete uiUtvalg;
    delete uiOppsett;
    delete ui;
}

// Creates the two queries without opening them. The list is opened by the constructor in the
// standard installation, or else by the first export; the complete query runs only for its
// spreadsheet.
void TfrmDekkhotell::byggListe()
{
    qryDekkhotellListe = new Query(dm().dbMain.get(), this);
    qryDekkhotellListe->setObjectName(QStringLiteral("qryDekkhotellListe"));
    // Each agreement shows one period: an open one before a closed one, then the highest number.
    // With period 5 at status 1 and period 7 at status 4, period 5 is shown. The wheel type comes
    // from the first wheel of that period and stays empty when the period is closed.
    qryDekkhotellListe->setSql(S(kListeSql));
    qryDekkhotellListe->declareField(QStringLiteral("SistSkiftet"))
        .setDisplayFormat(QStringLiteral("dd.mm.yyyy"));
    // Keeps a row when the search text is found anywhere in the name, registration number or
    // location, whatever the case: "ab" finds AB123. It has effect only while filtering is
    // switched on, which ApneListe and edSokChange do when the text is not empty.
    qryDekkhotellListe->filterRecord = [this](Dataset &ds) {
        if (d->filter.isEmpty())
            return true;
        for (const char *f : {"ku_navn", "dha_regnr", "Lokasjon"})
            if (ds.fieldByName(QString::fromLatin1(f)).asString().contains(d->filter, Qt::CaseInsensitive))
                return true;
        return false;
    };
    dsDekkhotellListe = new DataSource(qryDekkhotellListe, this);
    dsDekkhotellListe->setObjectName(QStringLiteral("dsDekkhotellListe"));
    qryVerkstedDekkhotell = new Query(dm().dbMain.get(), this);
    qryVerkstedDekkhotell->setObjectName(QStringLiteral("qryVerkstedDekkhotell"));
    qryVerkstedDekkhotell->setSql(S(kVerkstedSql));
}

// Ties the fields on the pages to the agreement and the period. The binders carry the values both
// ways, so the methods further down mostly work on the datasets and seldom write to the widgets.
void TfrmDekkhotell::byggFelter()
{
    DataSource *a = dm().dsDHAvtale;
    DataSource *r = dm().dsDHReservasjon;
    const std::pair<QLineEdit *, const char *> avtale[] = {
        {ui->dbeAvtaleId, "DHA_ID"},        {ui->dbeKundenr, "DHA_KU_ID"},
        {ui->dbeKundenavn, "Kundenavn"},    {ui->dbeTelefon, "Telefon"},
        {ui->dbeMobil, "Mobil"},            {ui->dbeEpost, "Epost"},
        {ui->dbeRegnr2, "DHA_REGNR"},       {ui->dbeDeresRef, "DHA_DERES_REF"},
        {ui->dbeDato, "DHA_DATO"},          {ui->dbeStatus, "StatusTekst"},
        {ui->dbeSisteFaktura, "SisteFaktura"}, {ui->dbeBilmerke, "Bilmerke"},
        {ui->dbeBilmodell, "Bilmodell"},    {ui->dbeAarsmodell, "Aarsmodell"},
        {ui->dbeStdDekk, "StdDekk"},        {ui->dbeStdDekkBak, "StdDekkBak"},
        {ui->dxDBMobil, "DHA_INNKALLING_MOBIL"}, {ui->dxDBEpost, "DHA_INNKALLING_EPOST"}};
    for (const auto &[e, f] : avtale)
        bindLineEdit(e, a, QString::fromLatin1(f));
    bindMemo(ui->dbmFritekst, a, QStringLiteral("DHA_FRITEKST"));
    bindCheckBox(ui->cbPigg, a, QStringLiteral("DHA_PIGG"));
    bindCheckBox(ui->cbAvbalansering, a, QStringLiteral("DHA_AVBALANSERING"));
    bindCheckBox(ui->cbVelkomstmelding, a, QStringLiteral("DHA_VELKOMSTMELDING"));
    bindCheckBox(ui->cbInnkalling, a, QStringLiteral("DHA_INNKALLING"));
    // Vehicle types 1 to 6 are kept as item data, with their names from the data module, so the
    // field holds a number and not a text.
    for (int i = 1; i <= 6; ++i)
        ui->dblcBiltype->addItem(TMaindatamodule::BiltypeTekst(i), i);
    bindComboBox(ui->dblcBiltype, a, QStringLiteral("DHA_BILTYPE"));
    ui->rgInnkallingstype->addItem(S("Brev"), 0);
    ui->rgInnkallingstype->addItem(S("E-post"), 1);
    ui->rgInnkallingstype->addItem(S("SMS"), 2);
    bindComboBox(ui->rgInnkallingstype, a, QStringLiteral("DHA_INNKALLINGTYPE"));

    bindLineEdit(ui->dbeResStatus, r, QStringLiteral("StatusTekst"));
    for (QDateTimeEdit *e : {ui->dbeDatoInn, ui->dbeDatoUt}) {
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setCalendarPopup(true);
    }
    bindDateEdit(ui->dbeDatoInn, r, QStringLiteral("DHR_DATO_INN"));
    bindDateEdit(ui->dbeDatoUt, r, QStringLiteral("DHR_DATO_UT"));
    bindLineEdit(ui->dbeResRef, r, QStringLiteral("DHR_DERES_REF"));
    bindLineEdit(ui->dbeOrdrenr, r, QStringLiteral("DHR_OR_ORDRENR"));
    bindLineEdit(ui->edInnkallingsId, r, QStringLiteral("DHR_INNKALLINGS_ID"));
    bindLineEdit(ui->edInnkallingsTid, r, QStringLiteral("DHR_INNKALLING_TID"));
    bindMemo(ui->dbmResFritekst, r, QStringLiteral("DHR_FRITEKST"));
    bindCheckBox(ui->cbResPigg, r, QStringLiteral("DHR_PIGG"));
    bindCheckBox(ui->cbLoseDekk, r, QStringLiteral("DHR_LOSEDEKK"));
    bindCheckBox(ui->cbTpms, r, QStringLiteral("DHR_TPMS"));
    bindCheckBox(ui->cbRunflat, r, QStringLiteral("DHR_RUNFLAT"));

    // The location list, read again every time it opens.
    ui->dblcLokasjon->setEditable(false);
    // Rebuilds the list and keeps the choice. Signals are blocked so that clearing and refilling
    // are not taken for a choice by the clerk. The first entry is blank, and a location that no
    // longer exists falls back to it. An entry with a description reads "A1 - text", but its data
    // is the code alone.
    auto fyllLokasjoner = [this] {
        QComboBox *c = ui->dblcLokasjon;
        const QString valgt = c->currentData().toString();
        QSignalBlocker b(c);
        c->clear();
        c->addItem(QString(), QString());
        QSqlQuery q = dm().dbMain->exec(
            QStringLiteral("select dhl_id, dhl_navn from dekkhotellokasjon order by dhl_id"));
        while (q.next()) {
            const QString id = q.value(0).toString();
            const QString navn = q.value(1).toString();
            c->addItem(navn.isEmpty() ? id : id + QStringLiteral(" - ") + navn, id);
        }
        c->setCurrentIndex(std::max(0, c->findData(valgt)));
    };
    // Filled once now as well, so that the first period shown finds its location among the
    // entries.
    guarded(fyllLokasjoner);
    ui->dblcLokasjon->installEventFilter(this);
    ui->dblcLokasjon->setProperty("fyll", QVariant::fromValue(true));
    bindComboBox(ui->dblcLokasjon, r, QStringLiteral("DHR_DHL_ID"));
    // The activated signal comes from the clerk's own choice and not from a refill or from moving
    // to another period. The post waits for the event loop, so that the binder has put the new
    // location into the field first.
    connect(ui->dblcLokasjon, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // Choosing a location stores the period.
        QTimer::singleShot(0, this, [this] {
            guarded([this] {
                Table &t = *dm().tblDHReservasjon;
                if (t.isEditing())
                    t.post();
            });
        });
    });
    // The departments, only where there is more than one.
    int avdelinger = 0;
    // The department's customer number is the item data and the customer's name is the text. The
    // count decides below whether the choice is worth showing.
    guarded([&] {
        QSqlQuery q = dm().dbMain->exec(QStringLiteral(
            "select a.av_ku_id, k.ku_navn from avdeling a left join kunde k on k.ku_id = a.av_ku_id "
            "order by a.av_id"));
        while (q.next()) {
            ui->dblcLager->addItem(q.value(1).toString(), q.value(0).toInt());
            ++avdelinger;
        }
    });
    bindComboBox(ui->dblcLager, r, QStringLiteral("DHR_AV_KU_ID"));
    ui->dblcLager->setVisible(avdelinger > 1);
    ui->lblLager->setVisible(avdelinger > 1);
    // Re-fill the location list before it opens.
    d->fyllLokasjoner = fyllLokasjoner;
}

namespace {
// A grid on a dataset through its column face; edits are stored as each cell is left.
std::pair<DatasetModel *, Kolonnemodell *> kobleRutenett(QTableView *g, DataSource *src,
                                                          const std::vector<Kolonne> &kol,
                                                          QObject *eier, bool lagreVedEndring)
{
    // Two models lie on each other: the dataset's own and the column face. The grid sees only the
    // face, and the field list is built in the order of kol so that column numbers agree all the
    // way through. The source may be null only when lagreVedEndring is false.
    auto *m = new DatasetModel(src, eier);
    QStringList felt;
    for (const Kolonne &k : kol)
        felt << QString::fromLatin1(k.felt);
    m->setColumns(felt);
    auto *k = new Kolonnemodell(kol, eier);
    k->setSourceModel(m);
    g->setModel(k);
    g->verticalHeader()->setDefaultSectionSize(21);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // A hidden column has width 0 and is skipped. Nothing is set until the header has all its
    // columns, which may come first when the dataset opens; the reset handler below covers that
    // case.
    auto bredder = [g, kol] {
        if (g->horizontalHeader()->count() < int(kol.size()))
            return;
        for (int i = 0; i < int(kol.size()); ++i)
            if (g->columnWidth(i) != 0)
                g->setColumnWidth(i, kol[size_t(i)].bredde);
    };
    bredder();
    QObject::connect(k, &QAbstractItemModel::modelReset, g, [g, kol] {
        // Designed widths once the columns exist; stored layouts win afterwards.
        if (g->property("bredderSatt").toBool() || g->horizontalHeader()->count() < int(kol.size()))
            return;
        // Done at one reset only. After that the mark is set and later resets leave the clerk's
        // own widths alone; lesOppsett sets the same mark for a restored layout.
        for (int i = 0; i < int(kol.size()); ++i)
            g->setColumnWidth(i, kol[size_t(i)].bredde);
        g->setProperty("bredderSatt", true);
    });
    // Moves the dataset along when the clerk selects a row. The selection model belongs to the
    // model set above, so this must come after setModel; a new model on the grid would need a new
    // connection.
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentChanged, g,
                     [m](const QModelIndex &cur, const QModelIndex &) {
                         if (cur.isValid())
                             m->setCurrentRow(cur.row());
                     });
    QObject::connect(m, &DatasetModel::currentRowChanged, g, [g, k](int row) {
        if (row < 0 || row >= k->rowCount())
            return;
        const QModelIndex cur = g->currentIndex();
        // Stops the two directions from calling each other without end: when the grid is already
        // on the row there is nothing to do. Otherwise the column is kept and only the row
        // changes.
        if (cur.isValid() && cur.row() == row)
            return;
        g->setCurrentIndex(k->index(row, std::max(0, cur.column())));
    });
    if (lagreVedEndring) {
        Dataset *ds = src->dataset();
        // Tied to the delegate the grid has at this moment. A grid that later gets a delegate of
        // its own must be connected again, as the wheel grid is in byggRutenett.
        QObject::connect(g->itemDelegate(), &QAbstractItemDelegate::closeEditor, g,
                         [g, ds](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                             // Tabbing on edits the next cell of the same row.
                             if (hint == QAbstractItemDelegate::RevertModelCache ||
                                 hint == QAbstractItemDelegate::EditNextItem ||
                                 hint == QAbstractItemDelegate::EditPreviousItem)
                                 return;
                             // The post waits until the grid has finished closing its editor,
                             // since a post can refresh the rows the grid is still working on. By
                             // then the dataset may have been stored in another way, hence the
                             // test.
                             QTimer::singleShot(0, g, [ds] {
                                 guarded([ds] {
                                     if (ds->isEditing())
                                         ds->post();
                                 });
                             });
                         });
        // A tick opens no editor, so it needs its own way to the post. The wheel grids replace
        // this handler with one that also knows about studs.
        k->etterKryss = [ds](int, bool) {
            QTimer::singleShot(0, [ds] {
                guarded([ds] {
                    if (ds->isEditing())
                        ds->post();
                });
            });
        };
    }
    return {m, k};
}
} // namespace

// Joins each grid to its dataset. The last argument to kobleRutenett says whether changes are
// stored as they are made; it is false for the previous season and the agreement list.
void TfrmDekkhotell::byggRutenett()
{
    // Measures as "#.##".
    for (const char *f : {"DHD_BREDDE", "DHD_HOYDE", "DHD_PROFIL"})
        dm().tblDHDekk->declareField(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral("#.##"));

    std::tie(d->dekk, d->dekkK) =
        kobleRutenett(ui->dbgDekkDBTableView1, dm().dsDHDekk, kDekk, this, true);
    auto *delegat = new DekkDelegate(ui->dbgDekkDBTableView1);
    // Read from the database each time an editor opens, so a make just entered can be offered for
    // the next wheel. Only periods with status below 3 and texts longer than two characters count.
    // Other columns return an empty list and get the plain editor.
    delegat->liste = [](int c) -> QStringList {
        QStringList ut;
        guarded([&] {
            QSqlQuery q;
            if (c == 6) {
                q = dm().dbMain->exec(QStringLiteral(
                    "select distinct d.dhd_merke::text from dekkhotelldekk d join dekkhotellreservasjon r "
                    "on r.dhr_id = d.dhd_dhr_id where r.dhr_status < 3 and length(d.dhd_merke) > 2 order by 1"));
            } else if (c == 7) {
                // The patterns are narrowed to the make of the current wheel. With no make filled
                // in the condition becomes "%%", which matches every wheel that has a make.
                const QString merke = dm().tblDHDekk->isActive() && !dm().tblDHDekk->isEmpty()
                                          ? dm().tblDHDekk->fieldByName(QStringLiteral("DHD_MERKE")).asString()
                                          : QString();
                q = dm().dbMain->exec(
                    QStringLiteral("select distinct d.dhd_type::text from dekkhotelldekk d join "
                                   "dekkhotellreservasjon r on r.dhr_id = d.dhd_dhr_id where r.dhr_status < 3 "
                                   "and length(d.dhd_type) > 2 and d.dhd_merke::text like :DekkMerke order by 1"),
                    {{QStringLiteral("DekkMerke"), QStringLiteral("%") + merke + QStringLiteral("%")}});
            } else {
                return;
            }
            while (q.next())
                ut << q.value(0).toString();
        });
        return ut;
    };
    // connect the closeEditor of the new delegate as the grid stores each cell.
    ui->dbgDekkDBTableView1->setItemDelegate(delegat);
    // kobleRutenett listened to the delegate that has just been replaced. Without this connection
    // a changed cell would stay unsaved until something else posted the row.
    connect(delegat, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::RevertModelCache ||
                    hint == QAbstractItemDelegate::EditNextItem ||
                    hint == QAbstractItemDelegate::EditPreviousItem)
                    return;
                QTimer::singleShot(0, this, [] {
                    guarded([] {
                        if (dm().tblDHDekk->isEditing())
                            dm().tblDHDekk->post();
                    });
                });
            });
    // Sommer clears Pigg; Vinter and Piggfritt are the inverse views.
    d->dekkK->etterKryss = [](int c, bool on) {
        guarded([c, on] {
            Dataset &t = *dm().tblDHDekk;
            // The flag is the tick as the clerk sees it. By now the base has stored the box
            // itself, and this adds the change that follows from it before the row is posted.
            if (c == 11 && on)
                t.fieldByName(QStringLiteral("DHD_PIGG")).setValue(0);
            // Clearing Vinter stores 1 in DHD_SOMMER, the same as ticking Sommer, so the studs
            // must go here too.
            if (c == 12 && !on)
                t.fieldByName(QStringLiteral("DHD_PIGG")).setValue(0);
            if (t.isEditing())
                t.post();
        });
    };

    // Joined without a source and without storing, as its data source does not exist yet. The
    // source is made on the next line and set afterwards, and the fields are then named again for
    // it.
    std::tie(d->forrige, d->forrigeK) =
        kobleRutenett(ui->cxGridDBTableView2, nullptr, kDekk, this, false);
    auto *forrigeKilde = new DataSource(dm().qryForrigeSesong, this);
    d->forrige->setDataSource(forrigeKilde);
    d->forrige->setColumns([] {
        QStringList f;
        for (const Kolonne &k : kDekk)
            f << QString::fromLatin1(k.felt);
        return f;
    }());
    // The previous season's grid follows the widths and visibility of the first.
    connect(ui->dbgDekkDBTableView1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int i, int, int w) { ui->cxGridDBTableView2->setColumnWidth(i, w); });

    std::tie(d->ordrelinje, d->ordrelinjeK) =
        kobleRutenett(ui->dbgOrdrelinjeDBTableView1, dm().dsDHordrelinje, kOrdrelinje, this, true);
    std::tie(d->lokasjon, d->lokasjonK) =
        kobleRutenett(ui->dbgLokasjoner, dm().dsDHLokasjon, kLokasjon, this, true);
    std::tie(d->liste, d->listeK) =
        kobleRutenett(ui->dbgAvtaler, dsDekkhotellListe, kListe, this, false);
    // A second view of the same wheels as the full page's grid. Both use kDekk, so the column
    // numbers in the shared check-box handler hold for both.
    std::tie(d->verkstedDekk, d->verkstedDekkK) =
        kobleRutenett(ui->dbgVerkstedDekk, dm().dsDHDekk, kDekk, this, true);
    d->verkstedDekkK->etterKryss = d->dekkK->etterKryss;

    // The event filter starts the first row when an empty wheel or order-line grid gets the focus,
    // and gives the location register its own keys.
    for (QTableView *g : {ui->dbgDekkDBTableView1, ui->dbgOrdrelinjeDBTableView1, ui->dbgVerkstedDekk,
                          ui->dbgLokasjoner, ui->dbgAvtaler})
        g->installEventFilter(this);
    ui->dbgLokasjoner->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->dbgAvtaler->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->dbeEpost->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TfrmDekkhotell::koble()
{
    // Runs each button's work through guarded, so the handlers may throw an Error with a message
    // for the clerk, as btnKopierLinjeClick does.
    auto knapp = [this](QAbstractButton *b, std::function<void()> f) {
        connect(b, &QAbstractButton::clicked, this, [f] { guarded(f); });
    };
    knapp(ui->btnKundeSok, [this] { btnKundeSokClick(); });
    knapp(ui->btnMotorvognInfo, [this] { btnMotorvognInfoClick(); });
    knapp(ui->btnKopierLinje, [this] { btnKopierLinjeClick(); });
    knapp(ui->btnSlettLinje, [this] { btnSlettLinjeClick(); });
    knapp(ui->btnFinnVare, [this] { btnFinnVareClick(); });
    knapp(ui->btnRekalkuler, [this] { btnRekalkulerClick(); });
    knapp(ui->btnHistorikk, [this] { btnHistorikkClick(); });
    knapp(ui->btnOrdrehistorikkKunde, [this] { btnOrdrehistorikkClick(true); });
    knapp(ui->btnOrdrehistorikkRegnr, [this] { btnOrdrehistorikkClick(false); });
    // Goes by the main window's find action when there is one, so the button and the menu take the
    // same path. Otherwise the window searches itself.
    knapp(ui->btnFinnDekkhotell, [] {
        if (QAction *a = Hovedvindu ? Hovedvindu->action(QStringLiteral("actiFind")) : nullptr)
            a->trigger();
        else if (frmDekkhotell)
            frmDekkhotell->Find();
    });
    knapp(ui->btnVisMerInfo, [this] {
        d->merInfo = !d->merInfo;
        ui->pnlMerInfo->setVisible(d->merInfo);
    });
    using DekkhotellSesong::Avslutning;
    // The four transfer buttons differ only in the mode and the question flag. The last argument
    // is called back to bring up the order window through the main window's action. Without the
    // order module nothing happens.
    auto overfor = [this](int modus, bool sporsmal) {
        if (!OrdreDataModule)
            return;
        DekkhotellSesong::OverforTilOrdre(dm(), *OrdreDataModule, d->kopi, modus, sporsmal, [] {
            if (QAction *a = Hovedvindu ? Hovedvindu->action(QStringLiteral("actiOrdre")) : nullptr)
                a->trigger();
        });
    };
    knapp(ui->BitBtn33, [overfor] { overfor(1, true); });
    knapp(ui->BitBtn42, [overfor] { overfor(1, false); });
    knapp(ui->BitBtn31, [overfor] { overfor(0, true); });
    knapp(ui->BitBtn36, [overfor] { overfor(2, false); });
    knapp(ui->BtnByttUtenOverfor, [this] {
        DekkhotellSesong::AvsluttUtenOrdre(dm(), d->kopi, Avslutning::ByttUtenOverfor);
    });
    knapp(ui->btnAvsluttUtenOverfor, [this] {
        DekkhotellSesong::AvsluttUtenOrdre(dm(), d->kopi, Avslutning::AvsluttUtenOverfor);
    });
    knapp(ui->btnAvsluttByttVerksted, [this] {
        // False means that nothing was closed or changed, and the question below is then left out.
        // The question is asked only when the current period has status 1.
        if (!DekkhotellSesong::AvsluttUtenOrdre(dm(), d->kopi, Avslutning::AvsluttEllerBytt))
            return;
        if (dm().tblDHReservasjon->isActive() && !dm().tblDHReservasjon->isEmpty() &&
            dm().tblDHReservasjon->fieldByName(QStringLiteral("DHR_STATUS")).asInteger() == 1 &&
            platform::askYesNo(QString::fromUtf8("Vil du se/redigere den nye reservajonen nå?")))
            ui->pcDekkhotell->setCurrentWidget(ui->tsDekkhotellDekk);
    });
    knapp(ui->BitBtn41, [] { DekkhotellSesong::KopierForrigeOrdrelinjer(dm()); });
    knapp(ui->sbTilbakestillInnkalling, [] { DekkhotellSesong::TilbakestillInnkalling(dm()); });
    // The preview boxes choose for the report files: with every print-form file in the
    // form folder the print dialog of the job decides.
    {
        using DekkhotellUtskrift::Dokument;
        bool mangler = false;
        for (Dokument dok : {Dokument::Avtale, Dokument::Mottak, Dokument::Utlevering,
                             Dokument::Merkelapper})
            mangler = mangler || !DekkhotellUtskrift::HarFormular(dok);
        ui->cbVisAvtale->setVisible(mangler);
        ui->cbVisUtskrifter->setVisible(mangler);
    }
    // The print jobs need the order module as well as the main one. Without it these four buttons
    // do nothing.
    knapp(ui->btnSkrivAvtale, [this] {
        if (OrdreDataModule)
            DekkhotellUtskrift::SkrivAvtale(dm(), *OrdreDataModule, ui->cbVisAvtale->isChecked());
    });
    knapp(ui->btnSkrivMottak, [this] {
        if (OrdreDataModule)
            DekkhotellUtskrift::SkrivMottak(dm(), *OrdreDataModule,
                                            ui->cbVisUtskrifter->isChecked());
    });
    knapp(ui->btnSkrivUtlevering, [this] {
        if (OrdreDataModule)
            DekkhotellUtskrift::SkrivUtlevering(dm(), *OrdreDataModule, d->kopi, false,
                                                ui->cbVisUtskrifter->isChecked());
    });
    knapp(ui->btnSkrivMerkelapper, [this] {
        if (OrdreDataModule)
            DekkhotellUtskrift::SkrivMerkelapper(dm(), *OrdreDataModule,
                                                 ui->cbVisUtskrifter->isChecked());
    });
    Table *r = dm().tblDHReservasjon;
    knapp(ui->dbnDHResFirst, [r] { r->first(); });
    knapp(ui->dbnDHResPrior, [r] { r->prior(); });
    knapp(ui->dbnDHResNext, [r] { r->next(); });
    knapp(ui->dbnDHResLast, [r] { r->last(); });

    // Runs for each change of the text, also when another agreement is shown.
    // SettRegnrKnappAttributter asks the database only when the number has its full length, so
    // typing stays cheap.
    connect(ui->dbeRegnr2, &QLineEdit::textChanged, this,
            [this](const QString &) { guarded([this] { SettRegnrKnappAttributter(); }); });
    for (QWidget *w : {static_cast<QWidget *>(ui->dbeKundenr), static_cast<QWidget *>(ui->dbeRegnr2),
                       static_cast<QWidget *>(ui->dbeKundenavn), static_cast<QWidget *>(ui->lblKundenr)})
        w->installEventFilter(this);
    connect(ui->dbmFritekst, &QPlainTextEdit::textChanged, this, [this] { visFritekstFarge(); });
    connect(ui->dbmResFritekst, &QPlainTextEdit::textChanged, this, [this] { visFritekstFarge(); });
    connect(ui->edSok, &QLineEdit::textChanged, this,
            [this](const QString &t) { guarded([this, t] { edSokChange(t); }); });
    // The flag is read when the row changes and not when the timer fires, because flytter is
    // already false again by then. The opening itself waits until the list has finished its move.
    connect(d->liste, &DatasetModel::currentRowChanged, this, [this](int) {
        if (!d->flytter)
            QTimer::singleShot(0, this, [this] { guarded([this] { dbgAvtalerRowChange(); }); });
    });
    connect(ui->dbgLokasjoner, &QTableView::clicked, this, [this](const QModelIndex &i) {
        guarded([this, i] { dbgLokasjonerClick(i.column()); });
    });
    connect(ui->spltVerksted, &QSplitter::splitterMoved, this, [this] { guarded([this] { SaveRegistry(); }); });
    connect(ui->pcDekkhotell, &QTabWidget::currentChanged, this, [this](int) {
        guarded([this] {
            QWidget *side = ui->pcDekkhotell->currentWidget();
            if (side == ui->tsLokasjoner) {
                // The register is read again and takes the main window's New and Delete.
                dm().tblDHLokasjon->close();
                // Closed and opened again, so the register shows periods and customers as they are
                // now and not as they were when the window opened.
                dm().tblDHLokasjon->open();
                ui->dbgLokasjoner->setFocus();
                if (genericHost())
                    genericHost()->SetDatasetActionsSource(dm().dsDHLokasjon);
            } else if (genericHost()) {
                // On all other pages New and Delete must work on the agreement again. Without this
                // they would still add and remove locations after a visit to the register.
                genericHost()->SetDatasetActionsSource(dm().dsDHAvtale);
            }
            if (side == ui->tsDekkhotellDekk)
                ByggMonteringsknapper();
        });
    });

    // The pop-up menus.
    auto *lokMeny = new QMenu(this);
    lokMeny->setObjectName(QStringLiteral("pmLokasjoner"));
    QAction *eks = lokMeny->addAction(S("Eksporter til Excel..."));
    eks->setObjectName(QStringLiteral("miLokasjonerExcel"));
    connect(eks, &QAction::triggered, this, [this] { guarded([this] { EksporterLokasjoner(); }); });
    // For a table the point is given in the coordinates of its viewport, so it is mapped from
    // there; mapped from the grid itself the menu would be off by the height of the header. The
    // e-mail field below has no viewport and maps the point itself.
    connect(ui->dbgLokasjoner, &QWidget::customContextMenuRequested, this,
            [this, lokMeny](const QPoint &p) { lokMeny->popup(ui->dbgLokasjoner->viewport()->mapToGlobal(p)); });
    auto *listeMeny = new QMenu(this);
    listeMeny->setObjectName(QStringLiteral("pmAvtaler"));
    QAction *e1 = listeMeny->addAction(S("Eksporter til Excel"));
    e1->setObjectName(QStringLiteral("miAvtalerExcel"));
    QAction *e2 = listeMeny->addAction(S("Vis alle data i Excel"));
    e2->setObjectName(QStringLiteral("miAvtalerKomplett"));
    connect(e1, &QAction::triggered, this, [this] { guarded([this] { EksporterAvtaleliste(); }); });
    connect(e2, &QAction::triggered, this, [this] { guarded([this] { EksporterKomplett(); }); });
    connect(ui->dbgAvtaler, &QWidget::customContextMenuRequested, this,
            [this, listeMeny](const QPoint &p) { listeMeny->popup(ui->dbgAvtaler->viewport()->mapToGlobal(p)); });
    auto *epostMeny = new QMenu(this);
    epostMeny->setObjectName(QStringLiteral("pmEpost"));
    QAction *send = epostMeny->addAction(S("Send e-post..."));
    send->setObjectName(QStringLiteral("miSendEpost"));
    connect(send, &QAction::triggered, this, [this] { guarded([this] { SendEpost(); }); });
    connect(ui->dbeEpost, &QWidget::customContextMenuRequested, this,
            [this, epostMeny](const QPoint &p) { epostMeny->popup(ui->dbeEpost->mapToGlobal(p)); });

    // A new location is typed straight into its code.
    connect(dm().dsDHLokasjon, &DataSource::stateChanged, this, [this] {
        // Only a newly added row while the register is on screen. The rest waits for the event
        // loop, since the new row may not have reached the grid while the state is changing.
        if (dm().tblDHLokasjon->state() != DatasetState::Insert || !ui->tsLokasjoner->isVisible())
            return;
        QTimer::singleShot(0, this, [this] {
            QTableView *g = ui->dbgLokasjoner;
            const int row = dm().tblDHLokasjon->recNo();
            if (row < 0 || row >= g->model()->rowCount())
                return;
            g->setFocus();
            g->setCurrentIndex(g->model()->index(row, 0));
            g->edit(g->currentIndex());
        });
    });

    // The wheels and order lines wait for a period with a location.
    auto periode = [this] {
        Table &t = *dm().tblDHReservasjon;
        // A period being entered counts even before it is stored, as long as it has a location.
        // The panels thus open as soon as the location is chosen.
        SetDekkOgOrdrelinjerEnabled(t.isActive() && (!t.isEmpty() || t.isEditing()) &&
                                    harTekst(t.findField(QStringLiteral("DHR_DHL_ID"))));
    };
    connect(dm().dsDHReservasjon, &DataSource::stateChanged, this, periode);
    connect(dm().dsDHReservasjon, &DataSource::dataChanged, this, [periode](Field *f) {
        // No field means that the whole record changed, as when moving to another period.
        // Otherwise only a new location can change the answer.
        if (!f || f->name().compare(QLatin1String("DHR_DHL_ID"), Qt::CaseInsensitive) == 0)
            periode();
    });

    // The free-text colours and the registration button follow the agreement shown.
    connect(dm().dsDHAvtale, &DataSource::dataChanged, this, [this](Field *f) {
        // Only when the whole record changes. Typing in the texts and in the registration number
        // is covered by their own textChanged connections above.
        if (!f) {
            visFritekstFarge();
            guarded([this] { SettRegnrKnappAttributter(); });
        }
    });
}

// ---- the view the data module asks ---------------------------------------------------

void TfrmDekkhotell::NyAvtale(bool standard)
{
    ui->btnVelkomstmelding->hide();
    ui->pcDekkhotell->setCurrentWidget(standard ? ui->tsDekkhotellVerksted : ui->tsDekkhotellDekk);
    // The focus is set at once and again from the event loop, so that a focus change still waiting
    // after the page switch does not have the last word.
    QTimer::singleShot(0, this, [this] { ui->dbeKundenr->setFocus(); });
    ui->dbeKundenr->setFocus();
}

void TfrmDekkhotell::SetVelkomstmeldingVisible(bool on)
{
    ui->btnVelkomstmelding->setVisible(on);
}

void TfrmDekkhotell::SetReservasjonEnabled(bool on)
{
    ui->gbReservasjon->setEnabled(on);
}

void TfrmDekkhotell::SetReservasjonNavigatorVisible(bool on)
{
    ui->dbnDHRes->setVisible(on);
}

// dbgDekkEnter looks at whether the wheel panel is enabled to decide if a wheel may be entered,
// and btnFinnVareClick does the same with the order-line panel. This method is thus more than
// appearance.
void TfrmDekkhotell::SetDekkOgOrdrelinjerEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->pnlDekk), static_cast<QWidget *>(ui->pnlOrdrelinje),
                       static_cast<QWidget *>(ui->dbgVerkstedDekk)})
        w->setEnabled(on);
    // A disabled panel's caption is greyed with it.
    for (QLabel *l : {ui->lblDekk, ui->lblOrdrelinjer})
        l->setStyleSheet(on ? QString() : QStringLiteral("color: gray;"));
}

// The two values work separately. A summons number locks its field and brings up the reset button;
// a valid time shows the time field, and without one the hint takes its place.
void TfrmDekkhotell::SetInnkalling(const QVariant &id, const QVariant &tid)
{
    const bool harId = !id.isNull() && !id.toString().isEmpty();
    const bool harTid = !tid.isNull() && tid.toDateTime().isValid();
    ui->sbTilbakestillInnkalling->setVisible(harId);
    ui->edInnkallingsId->setReadOnly(harId);
    ui->edInnkallingsTid->setVisible(harTid);
    ui->lblInnkallingsTid->setVisible(harTid);
    ui->lblInnkallingHint->setVisible(!harTid);
}

// Takes the column's stored name, not its caption or field. A hidden column and an unknown name
// both give 0.
int TfrmDekkhotell::TpmsKolonnebredde(const QString &kolonne) const
{
    for (int i = 0; i < int(kDekk.size()); ++i)
        if (kolonne == QLatin1String(kDekk[size_t(i)].navn))
            return ui->dbgDekkDBTableView1->isColumnHidden(i) ? 0 : ui->dbgDekkDBTableView1->columnWidth(i);
    return 0;
}

// A width of 0 or less hides the column; a positive one shows it and sets the width. It takes what
// TpmsKolonnebredde returned, so a width can be read and put back later. The previous season's
// grid is changed too, since the two grids stand under each other.
void TfrmDekkhotell::SetTpmsKolonnebredde(const QString &kolonne, int bredde)
{
    for (int i = 0; i < int(kDekk.size()); ++i)
        if (kolonne == QLatin1String(kDekk[size_t(i)].navn)) {
            for (QTableView *g : {ui->dbgDekkDBTableView1, ui->cxGridDBTableView2}) {
                g->setColumnHidden(i, bredde <= 0);
                if (bredde > 0)
                    g->setColumnWidth(i, bredde);
            }
        }
}

// The resize signal carries over widths but not hidden columns, so both are copied afresh each
// time the previous season is shown.
void TfrmDekkhotell::SetForrigeSesongVisible(bool on)
{
    ui->gbForrigeSessong->setVisible(on);
    if (on)
        for (int i = 0; i < int(kDekk.size()); ++i) {
            ui->cxGridDBTableView2->setColumnHidden(i, ui->dbgDekkDBTableView1->isColumnHidden(i));
            ui->cxGridDBTableView2->setColumnWidth(i, ui->dbgDekkDBTableView1->columnWidth(i));
        }
}

void TfrmDekkhotell::MerkEpost(bool merket)
{
    ui->dxDBEpost->setStyleSheet(merket ? QStringLiteral("background: #ffc0c0;") : QString());
}

void TfrmDekkhotell::MerkMobil(bool merket)
{
    ui->dxDBMobil->setStyleSheet(merket ? QStringLiteral("background: #ffc0c0;") : QString());
}

void TfrmDekkhotell::OppdaterAvtaleliste(int dhaId)
{
    // A closed list stays closed; the full page works without it.
    if (!qryDekkhotellListe->isActive())
        return;
    ApneListe(dhaId);
}

// Runs the query again to show stored changes and puts the list back on the given agreement. With
// 0 the list is reopened without looking for any row, and the last shown agreement stays as it
// was.
void TfrmDekkhotell::ApneListe(int dhaId)
{
    d->flytter = true;
    qryDekkhotellListe->close();
    qryDekkhotellListe->setFiltered(!d->filter.isEmpty());
    qryDekkhotellListe->open();
    if (dhaId > 0)
        qryDekkhotellListe->locate(QStringLiteral("dha_id"), dhaId);
    // Noted as already shown, so that dbgAvtalerRowChange does not open the same agreement once
    // more.
    if (dhaId > 0)
        sLastAvtaleId = QString::number(dhaId);
    d->flytter = false;
}

// ---- pages, opening and finding ------------------------------------------------------

bool TfrmDekkhotell::AvtalesiderSynlig() const
{
    return ui->tsDekkhotellDekk->isVisible() || ui->tsDekkhotellVerksted->isVisible();
}

void TfrmDekkhotell::VisAvtaleside()
{
    ui->pcDekkhotell->setCurrentWidget(Driftsmodus().StandardInstalled ? ui->tsDekkhotellVerksted
                                                                       : ui->tsDekkhotellDekk);
}

// Opens an agreement with its periods below status 4 and stands on the last of them. The filter is
// set before the agreement is opened, so the periods come filtered from the start.
void TfrmDekkhotell::ApneAvtale(int dhaId)
{
    Table &r = *dm().tblDHReservasjon;
    r.setFilter(QStringLiteral("DHR_STATUS < 4"));
    r.setFiltered(true);
    dm().ApneDekkhotellAvtale(dhaId, false);
    // Every period has status 4 or more, so the filter is taken off and the old ones are shown
    // instead of an empty box.
    if (r.isActive() && r.isEmpty()) {
        r.setFiltered(false);
        r.setFilter(QString());
    }
    if (r.isActive())
        r.last();
    if (Driftsmodus().StandardInstalled && qryDekkhotellListe->isActive()) {
        // The agreement is already open, so moving the list to it must not open it a second time.
        d->flytter = true;
        qryDekkhotellListe->locate(QStringLiteral("dha_id"), dhaId);
        d->flytter = false;
    }
    sLastAvtaleId = QString::number(dhaId);
    SettRegnrKnappAttributter();
}

void TfrmDekkhotell::VisFraOrdre(int aktivAvtale, const QString &regnr, int bileierId)
{
    VisAvtaleside();
    Query &a = *dm().tblDHAvtale;
    // Changes to the agreement on screen are stored before another takes its place. If the post
    // fails, the exception stops the move and the changes remain.
    if (a.isEditing())
        a.post();
    if (aktivAvtale > 0) {
        ApneAvtale(aktivAvtale);
        return;
    }
    const QString nr = regnr.trimmed();
    if (nr.isEmpty())
        return;
    // No open agreement on the car: one is started for its owner.
    if (!a.isActive())
        a.open();
    // The new agreement gets the car and, when known, the owner. It stays unsaved on the full page
    // for the clerk to complete.
    a.append();
    a.fieldByName(QStringLiteral("DHA_REGNR")).setValue(nr);
    if (bileierId > 0)
        a.fieldByName(QStringLiteral("DHA_KU_ID")).setValue(bileierId);
    // The list is read from the database, so the agreement must be stored before it can be found
    // there. Without an owner it is left open, and the customer field gets the focus.
    if (Driftsmodus().StandardInstalled && bileierId > 0) {
        a.post();
        ApneListe(a.fieldByName(QStringLiteral("DHA_ID")).asInteger());
    }
    ui->dbeKundenr->setFocus();
}

void TfrmDekkhotell::Find()
{
    Query &a = *dm().tblDHAvtale;
    if (a.isEditing()) {
        showMessage(S("Du må enten lagre eller forkaste endringene du har gjort før du kan søke!"));
        return;
    }
    // An old search text could hide the agreement about to be found. Clearing the field also lifts
    // the filter, by way of edSokChange.
    if (Driftsmodus().StandardInstalled)
        ui->edSok->clear();
    if (FindDekkhotell(dm().tblDHAvtale, QStringLiteral("DHA_ID"))) {
        // The list is read again and moved to the agreement found. It comes before the note below,
        // which also serves the full page, where there is no list to move.
        if (Driftsmodus().StandardInstalled && a.isActive() && !a.isEmpty())
            ApneListe(a.fieldByName(QStringLiteral("DHA_ID")).asInteger());
        if (a.isActive() && !a.isEmpty())
            sLastAvtaleId = a.fieldByName(QStringLiteral("DHA_ID")).asString();
    }
    SettRegnrKnappAttributter();
}

void TfrmDekkhotell::BeforeActivate(TfrmGeneric *)
{
    // A copy of deviating hours waits only for the next click in this showing.
    KopierFraRessurs = 0;
    if (dm().bVisAvsluttedeDekkhotell) {
        Query &a = *dm().tblDHAvtale;
        // The agreement on screen, or the data module's current one when none is open. The flag is
        // dropped before the agreement is opened again, so the opening runs in the ordinary way.
        const int id = a.isActive() && !a.isEmpty() ? a.fieldByName(QStringLiteral("DHA_ID")).asInteger()
                                                    : dm().DhaCurrentId;
        dm().bVisAvsluttedeDekkhotell = false;
        if (id > 0)
            ApneAvtale(id);
    }
    if (Driftsmodus().StandardInstalled) {
        bool ok = false;
        // The last agreement is held as text and may be empty. The list is then read again without
        // looking for a row.
        const int id = sLastAvtaleId.toInt(&ok);
        ApneListe(ok ? id : 0);
    }
    oppdaterSesongvare();
}

// With the setting at 1 the season column is hidden. It is called at each activation as well as at
// creation, so a changed setting shows the next time the window comes forward.
void TfrmDekkhotell::oppdaterSesongvare()
{
    const bool kopi = Innstill().IN_DEKKHOTELL_ORDRELINJE_KOPI().value().toInt() == 1;
    ui->dbgOrdrelinjeDBTableView1->setColumnHidden(0, kopi);
    if (!kopi)
        ui->dbgOrdrelinjeDBTableView1->setColumnWidth(0, 75);
}

// ---- the agreement --------------------------------------------------------------------

void TfrmDekkhotell::lagreAvtale()
{
    Query &a = *dm().tblDHAvtale;
    if (a.isEditing())
        a.post();
}

void TfrmDekkhotell::btnKundeSokClick()
{
    Query &a = *dm().tblDHAvtale;
    if (!a.isActive())
        return;
    const QVariant valgt = FinnKunde ? FinnKunde() : QVariant();
    if (valgt.isNull())
        return;
    Field &ku = a.fieldByName(QStringLiteral("DHA_KU_ID"));
    // Asks only when a customer is already set and another was chosen. The first customer on an
    // agreement, or the same one again, goes straight in.
    if (!ku.isNull() && ku.asString() != valgt.toString() &&
        !askYesNo(S("Vil du endre kundenummer på avtalen fra %1 til %2?")
                      .arg(ku.asString(), valgt.toString())))
        return;
    if (a.isEmpty())
        a.append();
    else if (!a.isEditing())
        a.edit();
    ku.setValue(valgt.toInt());
    // The change is not stored here. When the clerk leaves the customer field, dbeKundenrExit
    // checks the number and posts the agreement.
    ui->dbeKundenr->setFocus();
}

// Stores the agreement when the customer field is left with a number that exists. An empty field,
// text such as "12a" or an unknown number stores nothing, and the agreement stays in editing.
void TfrmDekkhotell::dbeKundenrExit()
{
    const QString t = ui->dbeKundenr->text().trimmed();
    if (t.isEmpty())
        return;
    bool ok = false;
    const int id = t.toInt(&ok);
    // Only a whole number can be a customer; anything else is not found.
    if (!ok)
        return;
    const QVariant v = dm().dbMain->scalar(QStringLiteral("select ku_id from kunde where ku_id = :id"),
                                           {{QStringLiteral("id"), id}});
    if (v.isNull())
        return;
    try {
        lagreAvtale();
    } catch (...) {
        // The post was refused, so the clerk is put back in the field on the full page. The
        // exception goes on so that the reason is shown.
        if (ui->tsDekkhotellDekk->isVisible())
            ui->dbeKundenr->setFocus();
        throw;
    }
}

void TfrmDekkhotell::dbeRegnr2Exit()
{
    const QString nr = ui->dbeRegnr2->text().trimmed();
    Query &a = *dm().tblDHAvtale;
    // Only a number of full length is looked up; a shorter one, or the "-" of a new agreement, is
    // left as it is.
    if (nr.length() == Formater().RegnrLengde) {
        // Not on the installation's hosted database server, whose register is its own.
        const QString vert = Innstill().IN_VERTSSERVER().text().trimmed();
        if (vert.isEmpty() || vert.compare(dm().sServer.trimmed(), Qt::CaseInsensitive) != 0)
            dm().LastNedOgOpprettMV(nr, false);
    }
    // An agreement without a customer is not posted yet; it waits until the customer number is
    // filled in.
    if (a.isActive() && a.isEditing() && !a.fieldByName(QStringLiteral("DHA_KU_ID")).isNull())
        a.post();
    SettRegnrKnappAttributter();
}

// Marks the vehicle button with white "!!!" on red when there are notes on the car, and otherwise
// gives it back its plain face. Numbers are compared without regard to case. Any other length than
// the full one skips the query and clears the mark.
void TfrmDekkhotell::SettRegnrKnappAttributter()
{
    QPushButton *b = ui->btnMotorvognInfo;
    const QString nr = ui->dbeRegnr2->text().trimmed();
    bool notater = false;
    if (nr.length() == Formater().RegnrLengde && Maindatamodule && dm().dbMain)
        notater = dm().dbMain
                      ->scalar(QStringLiteral("select count(*) from motorvogn_tillegg where "
                                              "lower(mot_regnr::text) = lower(:regnr)"),
                               {{QStringLiteral("regnr"), nr}})
                      .toInt() > 0;
    b->setText(notater ? QStringLiteral("!!!") : QStringLiteral("...."));
    b->setStyleSheet(notater ? QStringLiteral("font-weight: bold; color: white; background: red;")
                             : QString());
}

void TfrmDekkhotell::btnMotorvognInfoClick()
{
    const QString nr = ui->dbeRegnr2->text().trimmed();
    if (nr.isEmpty() || nr == QLatin1String("-"))
        return;
    dm().Motorvogn_Tillegg(nr, true);
    // Notes may have been added or removed in the dialog, so the mark is worked out again.
    SettRegnrKnappAttributter();
}

void TfrmDekkhotell::visFritekstFarge()
{
    for (QPlainTextEdit *e : {ui->dbmFritekst, ui->dbmResFritekst}) {
        const QString t = e->toPlainText();
        // OBS! is found in any case and wins over NB!, which must be in capitals. A text with
        // "obs!" and "NB!" turns red and bold, one with only "NB!" turns bold, and "nb!" changes
        // nothing.
        if (t.contains(QLatin1String("OBS!"), Qt::CaseInsensitive))
            e->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        else if (t.contains(QLatin1String("NB!")))
            e->setStyleSheet(QStringLiteral("font-weight: bold;"));
        else
            e->setStyleSheet(QString());
    }
}

void TfrmDekkhotell::btnOrdrehistorikkClick(bool kunde)
{
    Query &a = *dm().tblDHAvtale;
    if (!a.isActive() || a.isEmpty())
        return;
    const QString verdi = a.fieldByName(kunde ? QStringLiteral("DHA_KU_ID") : QStringLiteral("DHA_REGNR")).asString();
    SokHistorikk(VisHistorikkVindu(), kunde, verdi);
}

void TfrmDekkhotell::btnHistorikkClick()
{
    int id = 0;
    // On the compact page the selected row of the list counts, otherwise the open agreement. The
    // list opens its agreement a moment after the row changes, so the two can differ briefly.
    if (ui->tsDekkhotellVerksted->isVisible() && qryDekkhotellListe->isActive() &&
        !qryDekkhotellListe->isEmpty())
        id = qryDekkhotellListe->fieldByName(QStringLiteral("dha_id")).asInteger();
    else if (dm().tblDHAvtale->isActive() && !dm().tblDHAvtale->isEmpty())
        id = dm().tblDHAvtale->fieldByName(QStringLiteral("DHA_ID")).asInteger();
    if (id <= 0)
        return;
    TfrmDekkhotellhistorikk h(id, this);
    prompts().execDialog(h);
}

void TfrmDekkhotell::SendEpost()
{
    const QString adr = ui->dbeEpost->text().trimmed();
    if (adr.isEmpty())
        return;
    // The address is percent-encoded so that a space or question mark in the field does not cut
    // the link short or add parts to it. The @ is kept as it is.
    launcher().openUrl(QUrl(QStringLiteral("mailto:") +
                            QString::fromLatin1(QUrl::toPercentEncoding(adr, "@"))));
}

// ---- wheels and order lines -----------------------------------------------------------

void TfrmDekkhotell::btnKopierLinjeClick()
{
    // A period with status above 2 takes no more wheels. The Error stops the copy before anything
    // has been touched.
    Table &res = *dm().tblDHReservasjon;
    if (res.isActive() && !res.isEmpty() && res.fieldByName(QStringLiteral("DHR_STATUS")).asInteger() > 2)
        throw Error(S("Du kan ikke legge til dekk på en reservasjon som har status \"Utlevert "
                      "dekk/Fakturert\"!"));
    Table &t = *dm().tblDHDekk;
    if (!t.isActive() || (t.isEmpty() && !t.isEditing()))
        return;
    // A wheel still being typed is stored first, so the copy is made from a finished row.
    if (t.isEditing())
        t.post();
    // What a set of wheels normally has in common. Comment and TPMS are left out, and position and
    // damage are set separately below, since they belong to the single wheel.
    static const char *const kopier[] = {"DHD_BREDDE",     "DHD_HOYDE",          "DHD_PROFIL",
                                         "DHD_MERKE",      "DHD_MONSTER",        "DHD_SOMMER",
                                         "DHD_PIGG",       "DHD_TYPE",           "DHD_LETTMETALL",
                                         "DHD_STAAL",      "DHD_PRODUSERT",      "DHD_HASTIGHETSKODE",
                                         "DHD_LOADINDEKS"};
    QVariantMap verdier;
    for (const char *f : kopier)
        verdier.insert(QString::fromLatin1(f), t.fieldByName(QString::fromLatin1(f)).value());
    // Both the values and the position are read before append, because the fields then belong to
    // the new, empty row. A copy of the wheel at HF gets VF.
    const QString plass =
        Dekkhotell::GetNextWheelLocation(t.fieldByName(QStringLiteral("DHD_PLASSERING")).asString());
    t.append();
    for (auto it = verdier.cbegin(); it != verdier.cend(); ++it)
        t.fieldByName(it.key()).setValue(it.value());
    t.fieldByName(QStringLiteral("DHD_SKADE")).setValue(0);
    t.fieldByName(QStringLiteral("DHD_PLASSERING")).setValue(plass);
    t.post();
    t.last();
    QTableView *g = ui->dbgDekkDBTableView1;
    g->setFocus();
    if (g->model()->rowCount() > 0)
        g->setCurrentIndex(g->model()->index(g->model()->rowCount() - 1, 0));
}

void TfrmDekkhotell::btnSlettLinjeClick()
{
    Table &t = *dm().tblDHDekk;
    if (!t.isActive())
        return;
    // A row under editing is only cancelled: a new row disappears, and a stored one gets its old
    // values back. A second click is needed to delete the stored row.
    if (t.isEditing())
        t.cancel();
    else if (!t.isEmpty())
        t.deleteRecord();
}

void TfrmDekkhotell::dbgDekkEnter()
{
    if (!ui->pnlDekk->isEnabled()) {
        showMessage(S("Du må først lagre avtale og reservasjon før du får lagt inn dekk!"));
        return;
    }
    Table &r = *dm().tblDHReservasjon;
    if (!r.isActive() || (r.isEmpty() && !r.isEditing()))
        return;
    // The wheel refers to its period, so a new period must be stored before the first wheel can be
    // added.
    if (r.state() == DatasetState::Insert)
        r.post();
    Table &t = *dm().tblDHDekk;
    // An empty grid starts its first wheel at HF at once, ready for typing. The test on editing
    // keeps a second focus change from adding another.
    if (t.isActive() && t.isEmpty() && !t.isEditing()) {
        t.append();
        t.fieldByName(QStringLiteral("DHD_PLASSERING")).setValue(QStringLiteral("HF"));
    }
}

// The entry to the wheels on the compact page. It stores any change in the period, not just a new
// one, and it finds out by trying whether there is a period to put the wheel on.
void TfrmDekkhotell::dbgVerkstedDekkEnter()
{
    Table &r = *dm().tblDHReservasjon;
    if (r.isEditing())
        r.post();
    Table &t = *dm().tblDHDekk;
    if (!t.isActive() || !t.isEmpty() || t.isEditing())
        return;
    t.append();
    // The new row got no period to belong to, so it is dropped and the clerk is sent to the
    // location, where choosing one also stores the period.
    if (t.fieldByName(QStringLiteral("DHD_DHR_ID")).isNull()) {
        t.cancel();
        showMessage(S("Du må velge en lokasjon på dekkhotellet før du kan legge inn dekk!"));
        ui->dblcLokasjon->setFocus();
        return;
    }
    t.fieldByName(QStringLiteral("DHD_PLASSERING")).setValue(QStringLiteral("HF"));
}

void TfrmDekkhotell::dbgOrdrelinjeEnter()
{
    Table &r = *dm().tblDHReservasjon;
    if (r.state() == DatasetState::Insert) {
        showMessage(S("Reservasjonen må lagres før du kan registrere ordrelinjer på den!"));
        // The period is stored right after the message, so the clerk can go on to the order lines
        // without a save in between.
        r.post();
    }
    if (!r.isActive() || r.isEmpty())
        return;
    Table &o = *dm().tblDHOrdrelinje;
    if (o.isActive() && o.isEmpty() && !o.isEditing())
        o.append();
}

void TfrmDekkhotell::btnFinnVareClick()
{
    Table &o = *dm().tblDHOrdrelinje;
    if (!o.isActive() || !ui->pnlOrdrelinje->isEnabled())
        return;
    const QString va = FinnVare ? FinnVare() : QString();
    if (va.isEmpty())
        return;
    // An empty table gets a new line; otherwise the item on the current line is replaced. The line
    // is stored at once.
    if (o.isEmpty() && !o.isEditing())
        o.append();
    else if (!o.isEditing())
        o.edit();
    o.fieldByName(QStringLiteral("DHO_VA_ID")).setValue(va);
    o.post();
}

void TfrmDekkhotell::btnRekalkulerClick()
{
    dm().OppdterDekkhotellOrdrelinjer();
}

// Takes the old buttons away and builds new ones from the database, with names, prices and places
// worked out again. It runs when the full page is shown and when the window changes size, so it
// must leave nothing behind from the run before.
void TfrmDekkhotell::ByggMonteringsknapper()
{
    for (QPushButton *b : d->knapper)
        delete b;
    d->knapper.clear();
    MountingList.clear();
    struct Vare
    {
        QString va, navn, tekst;
    };
    std::vector<Vare> varer;
    // Items marked for the tyre hotel, except those whose unit is INTERN or INT, by their number
    // and then by price. This order becomes the order of the buttons.
    QSqlQuery q = dm().dbMain->exec(QStringLiteral(
        "select Mo_Va_Id,mo_navn,va_prisut,va_navn,va_id from Monteringsvare, vare where "
        "MO_VIS_DEKKHOTELL = 1 and (upper(va_enhet) <> 'INTERN') and (upper(va_enhet) <> 'INT') "
        "and Mo_Va_Id=Va_Id order by mo_nr,va_prisut"));
    while (q.next())
        varer.push_back({q.value(0).toString(), q.value(1).toString(), q.value(3).toString()});
    const bool medPris = Innstill().IN_VIS_PRIS_HURTIGKNAPP().value().toInt() == 1;
    QWidget *panel = ui->pnlMontering;
    // Made once and found again by name, since only the buttons are deleted at a rebuild. It fills
    // the room kept free to the left of the first button.
    if (!panel->findChild<QLabel *>(QStringLiteral("lblMontering"))) {
        auto *l = new QLabel(S(" Montering:"), panel);
        l->setObjectName(QStringLiteral("lblMontering"));
        l->move(2, 4);
        l->show();
    }
    std::vector<int> bredder;
    for (size_t i = 0; i < varer.size(); ++i) {
        const Vare &v = varer[i];
        const double sum = Getsum ? Getsum(v.va) : 0.0;
        const QString pris = QString::number(sum, 'f', 1);
        auto *b = new QPushButton(panel);
        b->setObjectName(QStringLiteral("btnMontering%1").arg(i));
        b->setProperty("tag", int(i));
        // With the setting on, a button shows its name, or the item number when it has none, and
        // the tip adds the price. With it off, a button without a name shows the price: a sum of
        // 250 gives "250.0".
        if (medPris) {
            b->setText(v.navn.isEmpty() ? v.va : v.navn);
            b->setToolTip(v.tekst + QStringLiteral(", kr. ") + pris);
        } else {
            b->setText(v.navn.isEmpty() ? pris : v.navn);
            b->setToolTip(v.tekst);
        }
        // Goes in step with the button just made. The click handler carries only the index, so
        // leaving out one entry here would make every later button add the wrong item.
        MountingList << v.va;
        bredder.push_back(b->fontMetrics().horizontalAdvance(b->text()));
        connect(b, &QPushButton::clicked, this, [this, i] { guarded([this, i] { MonteringsknappClick(int(i)); }); });
        d->knapper.push_back(b);
    }
    const auto plass = Dekkhotell::Monteringsknapper(bredder, ui->sbMontering->width(),
                                                     ui->sbMontering->viewport()->height());
    // There is one place for each button, in the same order. The buttons were added to a panel
    // that may already be visible, and such widgets stay hidden until show is called.
    for (size_t i = 0; i < d->knapper.size(); ++i) {
        d->knapper[i]->setGeometry(plass[i].left, plass[i].top, plass[i].width, plass[i].height);
        d->knapper[i]->show();
    }
}

void TfrmDekkhotell::MonteringsknappClick(int index)
{
    // The list is rebuilt together with the buttons; an index outside it is ignored.
    if (index < 0 || index >= MountingList.size())
        return;
    Table &r = *dm().tblDHReservasjon;
    if (!r.isActive() || r.isEmpty())
        return;
    // The period is stored before the line that belongs to it, and then any line still being
    // typed, so that the append below does not get mixed up with it.
    if (r.isEditing())
        r.post();
    Table &o = *dm().tblDHOrdrelinje;
    if (o.isEditing())
        o.post();
    o.append();
    // The item comes first and the quantity of 1 after it. The line is marked as a season item and
    // stored at once.
    o.fieldByName(QStringLiteral("DHO_VA_ID")).setValue(MountingList.at(index));
    o.fieldByName(QStringLiteral("DHO_ANTALL")).setValue(1);
    o.fieldByName(QStringLiteral("DHO_SESONGVARE")).setValue(1);
    o.post();
    ui->dbgOrdrelinjeDBTableView1->setFocus();
}

// ---- the agreement list and the location register -------------------------------------

void TfrmDekkhotell::edSokChange(const QString &text)
{
    d->filter = text.trimmed();
    // The text has been kept, so a list that is opened later is filtered by it from the start.
    if (!qryDekkhotellListe->isActive())
        return;
    // Filtering can move the current row. The flag keeps that from opening another agreement for
    // each letter typed.
    d->flytter = true;
    qryDekkhotellListe->setFiltered(!d->filter.isEmpty());
    qryDekkhotellListe->refilter();
    d->flytter = false;
}

// Opens the agreement the clerk has moved to in the list. It runs a moment after the row change,
// so it reads the row the list stands on now; after a quick run through several rows that is the
// last one.
void TfrmDekkhotell::dbgAvtalerRowChange()
{
    Query &l = *qryDekkhotellListe;
    if (!l.isActive() || l.isEmpty())
        return;
    const QString id = l.fieldByName(QStringLiteral("dha_id")).asString();
    // Already shown, as after ApneListe or ApneAvtale. Opening it again would read the same
    // agreement anew and move the period back to the last.
    if (id == sLastAvtaleId)
        return;
    // Changes in the agreement being left are stored first. If that fails, the exception stops the
    // change and the old agreement stays open.
    if (dm().tblDHAvtale->isEditing())
        dm().tblDHAvtale->post();
    d->flytter = true;
    dm().ApneDekkhotellAvtale(id.toInt(), false);
    if (dm().tblDHReservasjon->isActive())
        dm().tblDHReservasjon->last();
    d->flytter = false;
    sLastAvtaleId = id;
    SettRegnrKnappAttributter();
}

void TfrmDekkhotell::dbgLokasjonerClick(int column)
{
    // The period and customer cells of a location in use.
    if (column != 3 && column != 4)
        return;
    Query &l = *dm().tblDHLokasjon;
    if (!l.isActive() || l.isEmpty() || l.isEditing())
        return;
    // Neither a customer nor an agreement: the location is free and there is nothing to open.
    if (!harTekst(l.findField(QStringLiteral("Kundenavn"))) && l.fieldByName(QStringLiteral("AvtaleId")).isNull())
        return;
    const QVariant avtale = l.fieldByName(QStringLiteral("AvtaleId")).value();
    if (avtale.isNull()) {
        // Several periods lie there: the search on this location.
        dm().bDoFindFromLocation = true;
        // The flag holds for this one search and is taken down again afterwards, so the next
        // ordinary search is not tied to a location.
        Find();
        dm().bDoFindFromLocation = false;
        return;
    }
    ApneAvtale(avtale.toInt());
    VisAvtaleside();
}

QString TfrmDekkhotell::EksporterLokasjoner()
{
    const QString path = QDir(privPath()).filePath(QStringLiteral("lokasjoner.xlsx"));
    QStringList felt, tekst;
    for (const Kolonne &k : kLokasjon) {
        felt << QString::fromLatin1(k.felt);
        tekst << S(k.tekst);
    }
    skrivArk(path, *dm().tblDHLokasjon, felt, tekst);
    launcher().openDocument(path);
    return path;
}

QString TfrmDekkhotell::EksporterAvtaleliste()
{
    const QString path = QDir(privPath()).filePath(QStringLiteral("Dekkhotell.xlsx"));
    QStringList felt, tekst;
    for (const Kolonne &k : kListe) {
        felt << QString::fromLatin1(k.felt);
        tekst << S(k.tekst);
    }
    // The full page does not open the list with the window, so the export may have to. In both
    // modes the sheet follows the list's present filter.
    if (!qryDekkhotellListe->isActive())
        qryDekkhotellListe->open();
    skrivArk(path, *qryDekkhotellListe, felt, tekst);
    launcher().openDocument(path);
    return path;
}

QString TfrmDekkhotell::EksporterKomplett()
{
    const QString path = QDir(privPath()).filePath(QStringLiteral("Dekkhotell_Komplett.xlsx"));
    Query &q = *qryVerkstedDekkhotell;
    // Run afresh for each export and closed again afterwards, as no grid shows it. The field names
    // of the query serve as captions, so a new column in kVerkstedSql comes along by itself.
    q.close();
    q.open();
    QStringList felt;
    for (int i = 0; i < q.fieldCount(); ++i)
        felt << q.field(i).name();
    skrivArk(path, q, felt, felt);
    q.close();
    launcher().openDocument(path);
    return path;
}

// ---- events and layout ------------------------------------------------------------------

QTableView *TfrmDekkhotell::rutenett(const QString &navn) const
{
    return findChild<QTableView *>(navn);
}

void TfrmDekkhotell::showEvent(QShowEvent *event)
{
    TfrmGeneric::showEvent(event);
    if (Driftsmodus().DekkInstalled)
        ui->dbeKundenr->setFocus();
    // The buttons are laid out after the size of their scroll area, which is final only when the
    // layout has run; hence the wait for the event loop.
    if (ui->tsDekkhotellDekk->isVisible())
        QTimer::singleShot(0, this, [this] { guarded([this] { ByggMonteringsknapper(); }); });
}

void TfrmDekkhotell::resizeEvent(QResizeEvent *event)
{
    TfrmGeneric::resizeEvent(event);
    // The wheel panel takes a share of tall windows and at least 272 in low ones. The two meet at
    // 760, as 760 / 2.79 gives 272. At a height of 1000 the panel gets 358 and each of the two
    // wheel grids (358 - 40) / 2 = 159.
    const int h = height() >= 760 ? int(height() / 2.79) : 272;
    ui->pnlDekk->setMinimumHeight(h);
    ui->dbgDekkDBTableView1->setMinimumHeight((h - 40) / 2);
    ui->cxGridDBTableView2->setMinimumHeight((h - 40) / 2);
    // The width decides how many buttons fit on a row, so they are placed again.
    if (ui->tsDekkhotellDekk->isVisible())
        guarded([this] { ByggMonteringsknapper(); });
}

// The focus handlers run from the event loop, after the focus change is complete, because they may
// post, show messages or move the focus themselves. Every event but the register's own keys goes
// on to the base class.
bool TfrmDekkhotell::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::FocusIn && watched == ui->dbeRegnr2) {
        // A new agreement's "-" only stands for "no car yet": the typed number replaces it.
        if (ui->dbeRegnr2->text().trimmed() == QLatin1String("-"))
            QTimer::singleShot(0, ui->dbeRegnr2, &QLineEdit::selectAll);
    } else if (t == QEvent::FocusIn) {
        // In the standard installation the full page's wheel panel stands on the compact page, so
        // its grid follows the compact page's rules for starting a wheel.
        if (watched == ui->dbgDekkDBTableView1 && Driftsmodus().StandardInstalled)
            QTimer::singleShot(0, this, [this] { guarded([this] { dbgVerkstedDekkEnter(); }); });
        else if (watched == ui->dbgDekkDBTableView1)
            QTimer::singleShot(0, this, [this] { guarded([this] { dbgDekkEnter(); }); });
        else if (watched == ui->dbgVerkstedDekk)
            QTimer::singleShot(0, this, [this] { guarded([this] { dbgVerkstedDekkEnter(); }); });
        else if (watched == ui->dbgOrdrelinjeDBTableView1)
            QTimer::singleShot(0, this, [this] { guarded([this] { dbgOrdrelinjeEnter(); }); });
    } else if (t == QEvent::FocusOut) {
        // After the field's own binder has written the text.
        if (watched == ui->dbeKundenr)
            QTimer::singleShot(0, this, [this] { guarded([this] { dbeKundenrExit(); }); });
        else if (watched == ui->dbeRegnr2)
            QTimer::singleShot(0, this, [this] { guarded([this] { dbeRegnr2Exit(); }); });
    } else if (t == QEvent::MouseButtonPress && watched == ui->dblcLokasjon) {
        // The filter sees the press before the combo box does, so the list is fresh when it drops
        // down.
        if (d->fyllLokasjoner)
            guarded(d->fyllLokasjoner);
    } else if (t == QEvent::MouseButtonDblClick &&
               (watched == ui->dbeKundenr || watched == ui->lblKundenr)) {
        const QString ku = ui->dbeKundenr->text().trimmed();
        // A double click on the customer number or its label finds the customer in the customer
        // module and then brings up the customer window by the main window's action.
        if (!ku.isEmpty() && KundeDataModule)
            guarded([ku] {
                KundeDataModule->LocateKunde(ku);
                if (QAction *a = Hovedvindu ? Hovedvindu->action(QStringLiteral("actiKunde")) : nullptr)
                    a->trigger();
            });
    } else if (t == QEvent::KeyPress && watched == ui->dbgLokasjoner) {
        auto *k = static_cast<QKeyEvent *>(event);
        // The register's own keys: Insert adds a location, Ctrl+Delete removes one.
        if (k->key() == Qt::Key_Insert) {
            guarded([] { dm().tblDHLokasjon->append(); });
            // The key has been dealt with. Passing it on would let the grid act on it as well.
            return true;
        }
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            guarded([] {
                if (!dm().tblDHLokasjon->isEmpty() && askYesNo(S("Slette lokasjonen?")))
                    dm().tblDHLokasjon->deleteRecord();
            });
            return true;
        }
    }
    return TfrmGeneric::eventFilter(watched, event);
}

// Stored layouts belong to the full page only; lagreOppsett makes the same exception for the
// standard installation.
void TfrmDekkhotell::lesOppsett()
{
    if (Driftsmodus().StandardInstalled)
        return;
    Registry reg;
    for (QTableView *g : {ui->dbgDekkDBTableView1, ui->dbgOrdrelinjeDBTableView1, ui->dbgLokasjoner}) {
        // The grid's name comes in twice, as in
        // Windows\frmDekkhotell\dbgLokasjoner\frmDekkhotell.dbgLokasjoner. lagreOppsett builds the
        // same key, and the two must be changed together.
        const QString key = kWindowsKey + QLatin1Char('\\') + g->objectName() +
                            QStringLiteral("\\frmDekkhotell.") + g->objectName();
        if (const auto state = reg.readString(key, QStringLiteral("Layout"))) {
            // The header state is binary and is kept as base64 text. It holds the order, widths
            // and hidden columns together.
            g->horizontalHeader()->restoreState(QByteArray::fromBase64(state->toLatin1()));
            g->setProperty("bredderSatt", true);
        }
    }
}

void TfrmDekkhotell::lagreOppsett()
{
    if (Driftsmodus().StandardInstalled)
        return;
    Registry reg;
    const std::pair<QTableView *, const std::vector<Kolonne> *> grids[] = {
        {ui->dbgDekkDBTableView1, &kDekk}, {ui->dbgOrdrelinjeDBTableView1, &kOrdrelinje},
        {ui->dbgLokasjoner, &kLokasjon}};
    for (const auto &[g, kol] : grids) {
        // A grid that never got its columns has no layout worth keeping; writing it would replace
        // the good one stored earlier.
        if (g->horizontalHeader()->count() < int(kol->size()))
            continue;
        const QString key = kWindowsKey + QLatin1Char('\\') + g->objectName() +
                            QStringLiteral("\\frmDekkhotell.") + g->objectName();
        reg.writeString(key, QStringLiteral("Layout"),
                        QString::fromLatin1(g->horizontalHeader()->saveState().toBase64()));
        // One key per column, as the start-up's check of stored layouts reads them.
        for (int i = 0; i < int(kol->size()); ++i)
            reg.writeInteger(key + QLatin1Char('\\') + QString::fromLatin1((*kol)[size_t(i)].navn),
                             QStringLiteral("Width"), g->columnWidth(i));
    }
}

// Gives the one window, creating it at the first call. The constructor puts the window in
// frmDekkhotell itself, so the result of new is not kept here. It is shown inside the main
// window's dock panel when there is one, otherwise as a window of its own.
TfrmDekkhotell &VisDekkhotellVindu()
{
    if (!frmDekkhotell)
        new TfrmDekkhotell(nullptr);
    if (Hovedvindu && Hovedvindu->DokkPanel())
        frmDekkhotell->Show(Hovedvindu->DokkPanel());
    else
        frmDekkhotell->Show();
    return *frmDekkhotell;
}
