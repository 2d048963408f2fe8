/*
 * Looks up one vehicle by registration number and shows it in one of two modal windows: details
 * with fixed captions, or a card that lists the columns its table has. The static Execute of
 * either builds the window, reads the database, puts the caller's note in the editor and hands the
 * edited text back. The details window reads its row into a map once, in the constructor, and
 * makes its labels from two caption tables. The card window reads in Open and sorts columns into
 * two trees by words in their names.
 */
#include "frmMotorvogn.h"

#include "foundation/Driftsmodus.h"
#include "shared/Beskjedmeny.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmMotorvognDetaljer.h"
#include "ui_frmMotorvogn_Komplett.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>
#include <cmath>

using platform::Connection;

namespace {

// Turns each byte into one character, which fits the ASCII texts passed here; å or ø in UTF-8
// would come out as two characters each.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// The register's row of the vehicle; the hand-entered vehicle only when the register
// has no row of the number.
const char *kRegister = R"(
select bm_navn, tg_modellnavn, tg_typenavn, tg_tillatttotalvekt, mv_reg1gang,
       coalesce(nullif(mv_regaar, 0), mv_reg1gang / 10000) as mv_regaar,
       tg_motoreffekt / 100 as motoreffekt, tg_slagvolum as slagvolum, mv_understellsnr,
       tg_motorkode, tg_gir, tg_id as typegodid, tg_mg_id, mg_navn, tg_drivstoffkode,
       tg_drivendehjul, tg_stddekkforan, tg_stddekkbak, tg_minhastforan, tg_minhastbak,
       tg_minliforan, tg_minlibak, tg_stdfelgforan, tg_mininnpressforan, tg_tillforakselLast
  from motorvogn
  left join typegodkjenning on mv_tg_id = tg_id
  left join motorvogngrp on tg_mg_id = mg_id
  left join bilmerke on tg_merkekode = bm_typegodmerkeid
 where mv_regnr = :regnr
 limit 1
)";

// The column aliases match those of the register query, so the same captions serve both. to_char
// already gives reg1gang as text, and the not exists test keeps this query empty when the register
// has the number.
const char *kManuell = R"(
select bm_navn, trim(coalesce(bd_navn, '') || ' ' || coalesce(mom_tillegg, '')) as tg_modellnavn,
       to_char(mom_reg1gang, 'DD.MM.YYYY') as reg1gang, mom_regaar as mv_regaar,
       mom_slagvolum as slagvolum, mom_chassinr as mv_understellsnr
  from motorvogn_manuell
  left join bilmerke on bm_id = mom_merke
  left join bilmodell on bd_id = mom_modell
 where mom_regnr = :regnr
   and not exists (select 1 from motorvogn where mv_regnr = :regnr)
)";

// A caption and the fields shown beside it (joined by a blank), and a unit after them.
struct Linje
{
    const char *caption;
    const char *felt1;
    const char *felt2;
    const char *enhet;
};

const Linje kInfo[] = {
    {"Merke/mod.", "bm_navn", "tg_modellnavn", nullptr},
    {"Type", "tg_typenavn", nullptr, nullptr},
    {"Tot.vekt:", "tg_tillatttotalvekt", nullptr, nullptr},
    {"Reg. 1. gang", "reg1gang", nullptr, nullptr},
    {"Reg. år", "mv_regaar", nullptr, nullptr},
    {"Motoreffekt", "motoreffekt", nullptr, "kW"},
    {"Slagvolum", "slagvolum", nullptr, "ccm."},
    {"Understellsnr", "mv_understellsnr", nullptr, nullptr},
    {"Motork. / Gir", "tg_motorkode", "tg_gir", nullptr},
};

// The query for hand-entered vehicles returns none of these columns, so for such a vehicle this
// page shows its captions with empty values.
const Linje kMerInfo[] = {
    {"Typegodkj.nr.", "typegodid", nullptr, nullptr},
    {"Kjøretøygruppe", "tg_mg_id", "mg_navn", nullptr},
    {"Drivstoffskode", "tg_drivstoffkode", nullptr, nullptr},
    {"Drivende hjul", "tg_drivendehjul", nullptr, nullptr},
    {"Dekk dim. f/b", "tg_stddekkforan", "tg_stddekkbak", nullptr},
    {"Min. Hast. f/b", "tg_minhastforan", "tg_minhastbak", nullptr},
    {"Min. Li. f/b", "tg_minliforan", "tg_minlibak", nullptr},
    {"Std. felg:", "tg_stdfelgforan", nullptr, nullptr},
    {"Innpress", "tg_mininnpressforan", nullptr, nullptr},
    {"Aksel last:", "tg_tillforakselLast", nullptr, nullptr},
};

QString tekst(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    // A whole number gets no decimals and others get one, in the locale's format: 74.0 becomes 74,
    // and 6.54 becomes 6,5 where the decimal sign is a comma.
    if (v.typeId() == QMetaType::Double)
        return QLocale().toString(v.toDouble(), 'f',
                                  v.toDouble() == std::floor(v.toDouble()) ? 0 : 1);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(L("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(L("dd.MM.yyyy"));
    return v.toString().trimmed();
}

// The query must already stand on a row. Keys are in lower case to match the lookups.
QVariantMap radTilMap(QSqlQuery &q)
{
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i).toLower(), q.value(i));
    return m;
}

} // namespace

// Lower case matters because Open compares the name as text in the catalogue and then quotes it,
// and a quoted name is case sensitive in PostgreSQL.
QString MotorvognSkjema()
{
    const QString s = Driftsmodus().sMotorvognDB.trimmed();
    return s.isEmpty() ? L("motorvogndb") : s.toLower();
}

// ---------------------------------------------------------------- vehicle details

TfrmMotorvognDetaljer::TfrmMotorvognDetaljer(Connection &c, const QString &regnr, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmMotorvognDetaljer)
{
    ui->setupUi(this);
    dbmInfo = ui->dbmInfo;
    KobleBeskjedmeny(dbmInfo);
    connect(ui->btnLukk, &QPushButton::clicked, this, &QDialog::accept);
    // The row must be read before the loop below, which builds each label once and doesn't refresh
    // it.
    lesMotorvogn(c, regnr);
    const std::pair<QFormLayout *, std::pair<const Linje *, const Linje *>> sider[] = {
        {ui->flInfo, {std::begin(kInfo), std::end(kInfo)}},
        {ui->flMerInfo, {std::begin(kMerInfo), std::end(kMerInfo)}}};
    for (const auto &[form, linjer] : sider) {
        for (const Linje *l = linjer.first; l != linjer.second; ++l) {
            QStringList deler;
            // Empty parts are dropped before joining: AB1 and M5 give "AB1 M5", while AB1 alone
            // gets no stray blank.
            for (const char *f : {l->felt1, l->felt2})
                if (f)
                    if (const QString t = tekst(m_rad.value(L(f).toLower())); !t.isEmpty())
                        deler << t;
            QString verdi = deler.join(QLatin1Char(' '));
            if (l->enhet && !verdi.isEmpty())
                verdi += QLatin1Char(' ') + S(l->enhet);
            auto *label = new QLabel(verdi, this);
            label->setObjectName(L("dbt") + QString::fromLatin1(l->felt1));
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            label->setContextMenuPolicy(Qt::CustomContextMenu);
            // addRow makes a separate label for the caption, so the caption is kept on the value
            // label too, where Verdi can search for it.
            label->setProperty("caption", S(l->caption));
            connect(label, &QWidget::customContextMenuRequested, this,
                    [this, label](const QPoint &p) {
                        platform::guarded([&] { kopierMeny(label, p); });
                    });
            QFont fet = label->font();
            fet.setBold(true);
            label->setFont(fet);
            form->addRow(S(l->caption), label);
        }
    }
}

TfrmMotorvognDetaljer::~TfrmMotorvognDetaljer()
{
    delete ui;
}

// Fills m_rad from the register, or from the hand-entered vehicles when the register gives no row.
// When neither has the number the map stays empty and the window opens with captions only.
void TfrmMotorvognDetaljer::lesMotorvogn(Connection &c, const QString &regnr)
{
    const QVariantMap p{{L("regnr"), regnr}};
    QSqlQuery q = c.exec(L(kRegister), p);
    if (q.next()) {
        m_rad = radTilMap(q);
        // First registration is stored as the number yyyymmdd.
        const QDate d = QDate::fromString(m_rad.value(L("mv_reg1gang")).toString(), L("yyyyMMdd"));
        // 20140315 becomes 15.03.2014; a missing or impossible date such as 0 becomes empty text
        // instead of a raw number.
        m_rad.insert(L("reg1gang"), d.isValid() ? d.toString(L("dd.MM.yyyy")) : QString());
    } else {
        QSqlQuery m = c.exec(L(kManuell), p);
        if (m.next())
            m_rad = radTilMap(m);
    }
    // The displacement is shown as a whole number.
    bool ok = false;
    // A value that doesn't read as a whole number is removed, which leaves the row empty and
    // without its unit.
    const int slag = m_rad.value(L("slagvolum")).toString().trimmed().toInt(&ok);
    if (ok)
        m_rad.insert(L("slagvolum"), slag);
    else
        m_rad.remove(L("slagvolum"));
}

void TfrmMotorvognDetaljer::kopierMeny(QLabel *label, const QPoint &pos)
{
    QMenu meny(this);
    meny.setObjectName(L("pmKopier"));
    QAction *kopier = meny.addAction(L("Kopier"));
    connect(kopier, &QAction::triggered, this,
            [label] { QApplication::clipboard()->setText(label->text()); });
    meny.exec(label->mapToGlobal(pos));
}

// Returns the text as shown, unit included: a displacement of 1598 comes back as "1598 ccm.".
QString TfrmMotorvognDetaljer::Verdi(const QString &caption) const
{
    for (QLabel *l : findChildren<QLabel *>())
        if (l->property("caption").toString() == caption)
            return l->text();
    return QString();
}

void TfrmMotorvognDetaljer::Execute(Connection &c, const QString &regnr, QString &merknad,
                                    QWidget *parent)
{
    TfrmMotorvognDetaljer dlg(c, regnr, parent);
    dlg.dbmInfo->setPlainText(merknad);
    platform::prompts().execDialog(dlg);
    // Taken back however the window was closed, since its result isn't looked at; the caller
    // decides what to do with the text.
    merknad = dlg.dbmInfo->toPlainText();
}

// ---------------------------------------------------------------- vehicle card

TfrmMotorvogn_Komplett::TfrmMotorvogn_Komplett(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmMotorvogn_Komplett)
{
    ui->setupUi(this);
    vgVognkort1 = ui->vgVognkort1;
    vgVognkort2 = ui->vgVognkort2;
    mMotorvognMerknad = ui->mMotorvognMerknad;
    for (QTreeWidget *t : {vgVognkort1, vgVognkort2}) {
        t->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        t->header()->setStretchLastSection(true);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    connect(ui->btnLukk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmMotorvogn_Komplett::~TfrmMotorvogn_Komplett()
{
    delete ui;
}

// The tests run in a fixed order and the first hit decides, because a name can contain words from
// several groups. Moving a test changes where columns land.
QString TfrmMotorvogn_Komplett::Kategori(const QString &kolonne)
{
    const QString k = kolonne.toLower();
    auto har = [&k](std::initializer_list<const char *> ord) {
        for (const char *o : ord)
            if (k.contains(QLatin1String(o)))
                return true;
        return false;
    };
    // Matches eu only as a whole part between underscores, so eu_dato is a hit while euro_klasse
    // goes on to the emissions test.
    static const QRegularExpression eu(L("(^|_)eu($|_)"));
    if (eu.match(k).hasMatch() || har({"pkk", "kontroll"}))
        return L("EU-Kontroll");
    // Must come before the dimensions test, whose word "last" is also found in lastindeks and
    // belastning.
    if (har({"dekk", "felg", "lastindeks", "belastning", "hastighet", "innpress", "spor"}))
        return L("Dekk og felg");
    // Comes before the engine test, so that a name such as drivstoff_forbruk counts as consumption
    // and not as fuel.
    if (har({"euro", "partikkel", "utslipp", "co2", "nox", "stoy", "forbruk", "miljo"}))
        return S("Utslipp / miljø");
    if (har({"motor", "effekt", "slagvolum", "gir", "drivstoff", "aksler", "hybrid", "drivende"}))
        return S("Motor/kraftoverføring");
    if (har({"lengde", "bredde", "hoyde", "vekt", "akselavst", "akselast", "aksellast", "tilhenger",
             "luftfjaer", "last"}))
        return S("Mål og vekt");
    // Takes the names that no test matched, so no column is lost.
    return L("Registreringsdata");
}

// Both lists are emptied first, so a repeated call doesn't add to the old card and a false return
// leaves them empty.
bool TfrmMotorvogn_Komplett::Open(Connection &c, const QString &regnr)
{
    vgVognkort1->clear();
    vgVognkort2->clear();
    const QString skjema = MotorvognSkjema();
    // The card's number column, as the catalogue names it.
    const QString nokkel =
        c.scalar(L("select column_name from information_schema.columns where table_schema = "
                   ":skjema and table_name = 'motorvogn_komplett' and column_name like '%regnr%' "
                   "order by ordinal_position limit 1"),
                 {{L("skjema"), skjema}})
            .toString();
    if (nokkel.isEmpty())
        return false;
    QSqlDriver *drv = c.database().driver();
    // Table and column names can't be bound as parameters, so the driver quotes them and they go
    // into the SQL text; the number itself is bound. Trimming on both sides makes padding
    // irrelevant.
    const QString tabell =
        drv->escapeIdentifier(skjema, QSqlDriver::TableName) + L(".motorvogn_komplett");
    QSqlQuery q = c.exec(L("select * from %1 where trim(%2::text) = :regnr limit 1")
                             .arg(tabell, drv->escapeIdentifier(nokkel, QSqlDriver::FieldName)),
                         {{L("regnr"), regnr.trimmed()}});
    if (!q.next())
        return false;
    // The first three kinds to the left, the rest to the right, in this order.
    const QStringList venstre{L("EU-Kontroll"), L("Registreringsdata"), S("Mål og vekt")};
    // These titles must equal the ones Kategori returns, letter for letter; a category in neither
    // list would be read but not shown.
    const QStringList hoyre{S("Utslipp / miljø"), S("Motor/kraftoverføring"), L("Dekk og felg")};
    QMap<QString, QList<QPair<QString, QString>>> perKategori;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        // egen_vekt is shown as "Egen vekt", while the category is found from the name with its
        // underscores, which the eu test needs.
        QString navn = r.fieldName(i).toLower();
        navn.replace(QLatin1Char('_'), QLatin1Char(' '));
        if (!navn.isEmpty())
            navn[0] = navn[0].toUpper();
        perKategori[Kategori(r.fieldName(i))] << qMakePair(navn, tekst(q.value(i)));
    }
    auto fyll = [&perKategori](QTreeWidget *t, const QStringList &kategorier) {
        for (const QString &k : kategorier) {
            // The tree as parent places the item in it and owns it. A category without columns
            // still gets this heading.
            auto *topp = new QTreeWidgetItem(t, {k});
            QFont fet = topp->font(0);
            fet.setBold(true);
            topp->setFont(0, fet);
            topp->setFirstColumnSpanned(true);
            for (const auto &[navn, verdi] : perKategori.value(k))
                new QTreeWidgetItem(topp, {navn, verdi});
            topp->setExpanded(true);
        }
    };
    fyll(vgVognkort1, venstre);
    fyll(vgVognkort2, hoyre);
    return true;
}

bool TfrmMotorvogn_Komplett::Execute(Connection &c, const QString &regnr, QString &merknad,
                                     QWidget *parent)
{
    TfrmMotorvogn_Komplett dlg(parent);
    // Without a card the function leaves before the dialog is shown, and merknad stays unchanged.
    if (!dlg.Open(c, regnr))
        return false;
    dlg.mMotorvognMerknad->setPlainText(merknad);
    platform::prompts().execDialog(dlg);
    merknad = dlg.mMotorvognMerknad->toPlainText();
    return true;
}
