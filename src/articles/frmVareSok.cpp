#include "frmVareSok.h"
#include "ui_frmVareSok.h"

#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>

namespace {

platform::Registry &registry()
{
    if (frmMain && frmMain->TheRegistry)
        return *frmMain->TheRegistry;
    static platform::Registry own;
    return own;
}

const char *const kRememberedBoxes[] = {"cbUtgaatt", "cbSokFritekstVarenavn",
                                        "cbVarerMedBeholdning"};

// Digits and "-" kept, a decimal comma read as a point, as the dimension fields are typed.
QString cleanNumber(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit() || c == u'-' || c == u'.')
            out += c;
        else if (c == u',')
            out += u'.';
    }
    return out;
}

// A dimension as a number for the bound parameter; a text that is no number is refused
// with a message instead of reaching the server.
double dimension(const QString &clean, const QString &what)
{
    bool ok = false;
    const double v = clean.toDouble(&ok);
    if (!ok)
        throw platform::Error(QStringLiteral("%1 må være et tall.").arg(what));
    return v;
}

// Stock figures are computed per row returned (lateral subqueries), so only the rows the
// search finds pay for them.
QStringList statement()
{
    return {
        QStringLiteral(
            "SELECT vare.va_id, vare.va_id2, vare.va_navn, vare.va_farge, vare.va_prisut,"
            " vare.va_lagerstyres, vare.va_prisut - vare.va_prisinn AS va_avanse,"
            " vare.va_prisinn, vg_navn, le_navn, le_id, le_web, b.bh_lokasjon, vare.va_fritekst,"
            " vare.va_tilleggsinfo, k.ku_navn, lev.vr_alias AS levvaid,"
            " CASE WHEN vare.va_mvakode = 1"
            " THEN vare.va_prisut * (1 + coalesce(i.in_mvasats, 0) / 100)"
            " ELSE vare.va_prisut END AS prisutinklmva,"
            " vare.va_minlager AS minlager, vare.va_makslager AS makslager, b.bh_antall,"
            " b.bh_antall AS totbeh, b.bh_antall AS regionbeh, b.bh_antall AS levbeh,"
            " b.bh_antall AS levnorgebeh, b.bh_antall AS levutlbeh,"
            " coalesce(io.antall, 0) + coalesce(dh.antall, 0) AS iordre,"
            " coalesce(ib.antall, 0) AS ibestilling,"
            " coalesce(b.bh_antall, 0) - coalesce(io.antall, 0) - coalesce(dh.antall, 0)"
            " AS disponibelt"),
        QStringLiteral(
            "FROM beholdning b JOIN vare ON vare.va_id = b.bh_va_id"
            " JOIN avdeling ON b.bh_av_ku_id = av_ku_id JOIN kunde k ON k.ku_id = av_ku_id"
            " LEFT JOIN varegruppe ON vg_id = vare.va_vg_id"
            " LEFT JOIN leverandor ON le_id = vare.va_le_id"
            " LEFT JOIN LATERAL (SELECT in_mvasats FROM innstill LIMIT 1) i ON true"
            " LEFT JOIN LATERAL (SELECT sum(ol_levert) AS antall FROM ordrelinje"
            "  JOIN ordre ON or_id = ol_or_id WHERE ol_va_id = vare.va_id"
            "  AND or_fra_av_ku_id = b.bh_av_ku_id AND or_status IN (2, 3)"
            "  AND vare.va_lagerstyres = 1) io ON true"
            " LEFT JOIN LATERAL (SELECT sum(dho_antall) AS antall FROM dekkhotellordrelinje"
            "  JOIN dekkhotellreservasjon ON dhr_id = dho_dhr_id WHERE dho_va_id = vare.va_id"
            "  AND dhr_av_ku_id = b.bh_av_ku_id AND dhr_status < 3"
            "  AND vare.va_lagerstyres = 1) dh ON true"
            " LEFT JOIN LATERAL (SELECT sum(bl_bestilt - coalesce(bl_levert, 0)) AS antall"
            "  FROM bestillinglinje JOIN bestilling ON be_id = bl_be_id"
            "  WHERE bl_va_id = vare.va_id AND be_av_ku_id = b.bh_av_ku_id AND be_status < 3"
            "  AND vare.va_lagerstyres = 1"
            "  HAVING sum(bl_bestilt - coalesce(bl_levert, 0)) > 0) ib ON true"
            " LEFT JOIN dekk ON de_va_id = vare.va_id LEFT JOIN felg ON fe_va_id = vare.va_id"
            " LEFT JOIN LATERAL (SELECT vr_alias FROM varealias WHERE vr_va_id = vare.va_id"
            "  AND vr_navn = 'LEVNR' LIMIT 1) lev ON true"),
        QStringLiteral("where av_aktiv = 1"),
    };
}

struct Column
{
    const char *field;
    const char *label; // null: not shown outside centrally managed mode
};

const Column kColumns[] = {
    {"va_id", "Varenr."},
    {"va_id2", "Varenr. 2"},
    {"va_navn", "Varenavn"},
    {"va_farge", "Farge"},
    {"va_prisut", "Pris eks."},
    {"va_lagerstyres", nullptr},
    {"va_avanse", "-"},
    {"va_prisinn", "Varekost"},
    {"vg_navn", "Varegruppe"},
    {"le_navn", "Leverandør"},
    {"le_id", nullptr},
    {"le_web", "Hjemmeside"},
    {"bh_lokasjon", "Lokasjon"},
    {"va_fritekst", "Fritekst"},
    {"va_tilleggsinfo", "Tilleggsinfo"},
    {"ku_navn", "Lager"},
    {"levvaid", nullptr},
    {"prisutinklmva", "Pris inkl."},
    {"minlager", "MinLager"},
    {"makslager", "MaksLager"},
    {"bh_antall", "Beholdning"},
    {"totbeh", nullptr},
    {"regionbeh", nullptr},
    {"levbeh", nullptr},
    {"levnorgebeh", nullptr},
    {"levutlbeh", nullptr},
    {"iordre", "I ordre"},
    {"ibestilling", "I bestilling"},
    {"disponibelt", "Disponibelt"},
};

} // namespace

TfrmVareSok::TfrmVareSok(QWidget *parent) : TfrmGenericSok(parent), crit(new Ui::frmVareSok)
{
    setObjectName(QStringLiteral("frmVareSok"));
    setWindowTitle(QStringLiteral("Søk etter vare"));
    crit->setupUi(pnlSearchObjects());
    setPrimaryKey(QStringLiteral("VA_ID"));
    qryFind->setSqlLines(statement());
    OnPrepareSql = [this](TfrmGenericSok &) { PrepareSql(); };
    QStringList shown;
    for (const Column &c : kColumns)
        if (c.label)
            shown << QString::fromLatin1(c.field);
    findModel->setColumns(shown);
    // Too many columns to stretch into the window: they keep their width and scroll.
    dbgResultsNyDBTableView1()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    dbgResultsNyDBTableView1()->horizontalHeader()->setDefaultSectionSize(90);
    dbgResultsNyDBTableView1()->horizontalHeader()->setMinimumSectionSize(40);
    qryFind->afterOpen = [](platform::Dataset &ds) {
        for (const Column &c : kColumns) {
            platform::Field *f = ds.findField(QString::fromLatin1(c.field));
            if (!f)
                continue;
            f->setVisible(c.label != nullptr);
            if (c.label)
                f->setDisplayLabel(QString::fromUtf8(c.label));
        }
    };

    // Numbers and names are kept in upper case as they are typed.
    for (QLineEdit *e : {crit->edVarenummer, crit->edVarenavn}) {
        connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int pos = e->cursorPosition();
                e->setText(upper);
                e->setCursorPosition(pos);
            }
        });
    }
    connect(crit->edBredde, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.size() >= 3)
            crit->edProfil->setFocus();
    });
    connect(crit->edProfil, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.size() >= 2)
            crit->edHoyde->setFocus();
    });

    // Leaving a from-field copies its value into the empty to-field.
    for (auto [from, to] :
         {std::pair{crit->edCB, crit->edCBtil}, std::pair{crit->edET, crit->edETtil}})
        connect(from, &QLineEdit::editingFinished, this, [from, to] {
            if (to->text().trimmed().isEmpty())
                to->setText(from->text());
        });

    const bool dekk = frmMain && frmMain->DekkInstalled;
    crit->rgDekk->setVisible(dekk);
    crit->pnlDekkFelg->setVisible(dekk);
    crit->pnlFelg->setVisible(dekk);
    crit->cbSokFritekstVarenavn->setVisible(dekk);
    crit->cbRegummiert->setVisible(dekk);
    if (!dekk)
        crit->cbSokFritekstVarenavn->setChecked(false);

    try {
        fillDepartments();
    } catch (const std::exception &) {
        // Without the list the search still runs over every department.
    }
    HookCriteria();
}

TfrmVareSok::~TfrmVareSok()
{
    delete crit;
}

void TfrmVareSok::setConnection(platform::Connection *connection)
{
    TfrmGenericSok::setConnection(connection);
    try {
        fillDepartments();
    } catch (const std::exception &) {
        // Without the list the search still runs over every department.
    }
}

void TfrmVareSok::fillDepartments()
{
    crit->lcLager->clear();
    crit->lcLager->addItem(QString(), -1);
    platform::Connection *c = qryFind->connection();
    if (!c)
        return;
    QSqlQuery q = c->exec(
        QStringLiteral("SELECT av_ku_id, ku_navn FROM avdeling JOIN kunde ON ku_id = av_ku_id"
                       " WHERE av_aktiv = 1 ORDER BY ku_navn"));
    while (q.next())
        crit->lcLager->addItem(q.value(1).toString(), q.value(0).toInt());
    const bool several = crit->lcLager->count() > 2;
    crit->lcLager->setVisible(several);
    crit->lLager->setVisible(several);
}

void TfrmVareSok::PrepareSql()
{
    qryFind->clearParams();
    QString cond = QStringLiteral("where av_aktiv = 1");
    bool criterion = false;
    auto prefix = [](const QString &t) { return t + QStringLiteral("%"); };

    const QString nr = crit->edVarenummer->text().trimmed();
    if (!nr.isEmpty()) {
        criterion = true;
        // "ABC123" also finds "ABC 123": the blank after three characters is tried too.
        const QString spaced = nr.left(3) + QStringLiteral(" ") + nr.mid(3);
        cond += QStringLiteral(
            " AND vare.va_id IN (SELECT va_id FROM vare WHERE lower(va_id::text) LIKE lower(:nr)"
            " UNION SELECT va_id FROM vare WHERE lower(va_id2::text) LIKE lower(:nr)"
            " UNION SELECT va_id FROM vare WHERE lower(va_id::text) LIKE lower(:nr2)"
            " UNION SELECT vr_va_id FROM varealias WHERE lower(vr_alias::text) LIKE lower(:nr))");
        qryFind->setParam(QStringLiteral("nr"), prefix(nr));
        qryFind->setParam(QStringLiteral("nr2"), prefix(spaced));
    }
    const QString navn = crit->edVarenavn->text().trimmed();
    if (!navn.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" AND (") +
                SokSql::like(QStringLiteral("vare.va_navn"), QStringLiteral("navn")) +
                QStringLiteral(" OR ") +
                SokSql::like(QStringLiteral("vare.va_fritekst"), QStringLiteral("navn")) +
                QStringLiteral(")");
        qryFind->setParam(QStringLiteral("navn"), prefix(navn));
    }
    const QString lev = crit->edLeverandor->text().trimmed();
    if (!lev.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" AND ") +
                SokSql::like(QStringLiteral("le_navn"), QStringLiteral("lev"));
        qryFind->setParam(QStringLiteral("lev"), prefix(lev));
    }
    const QString lok = crit->edLokasjon->text().trimmed();
    if (!lok.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" AND ") +
                SokSql::like(QStringLiteral("b.bh_lokasjon"), QStringLiteral("lok"));
        qryFind->setParam(QStringLiteral("lok"), prefix(lok));
    }
    if (!crit->cbUtgaatt->isChecked())
        cond += QStringLiteral(" AND vare.va_aktiv = 1 AND (vg_skjul = 0 OR vg_skjul IS NULL)"
                               " AND (le_skjul = 0 OR le_skjul IS NULL)");
    const int avKuId =
        crit->lcLager->currentData().isValid() ? crit->lcLager->currentData().toInt() : -1;
    if (avKuId != -1) {
        criterion = true;
        cond += QStringLiteral(" AND b.bh_av_ku_id = :avkuid");
        qryFind->setParam(QStringLiteral("avkuid"), avKuId);
    }
    if (crit->cbVarerMedBeholdning->isChecked())
        cond += QStringLiteral(" AND (b.bh_antall > 0)");
    if (crit->cbSokIBest->isChecked())
        cond += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM bestillinglinje JOIN bestilling ON be_id = bl_be_id"
            " WHERE bl_va_id = vare.va_id AND be_status < 3"
            " AND coalesce(bl_levert, 0) < bl_bestilt)");

    {
        if (crit->rbPigg->isChecked())
            cond += QStringLiteral(" AND (de_pigg = 1 OR de_pigg IS NULL)");
        else if (crit->rbPiggfritt->isChecked())
            cond += QStringLiteral(" AND (de_pigg = 0 OR de_pigg IS NULL) AND de_vinter = 1");
        else if (crit->rbSommer->isChecked())
            cond += QStringLiteral(" AND de_sommer = 1");
        else
            cond += QStringLiteral(" AND (de_pigg > -1 OR de_pigg IS NULL)");
    }
    if (crit->cbRegummiert->isChecked())
        cond += QStringLiteral(" AND de_regummi = 1");

    const QString w = cleanNumber(crit->edBredde->text());
    const QString p = cleanNumber(crit->edProfil->text());
    const QString h = cleanNumber(crit->edHoyde->text());
    if (!w.isEmpty() || !p.isEmpty() || !h.isEmpty()) {
        criterion = true;
        QString exact;
        if (!w.isEmpty()) {
            exact += QStringLiteral(" AND de_bredde = :bredde");
            qryFind->setParam(QStringLiteral("bredde"), dimension(w, QStringLiteral("Bredde")));
        }
        if (!p.isEmpty()) {
            exact += QStringLiteral(" AND de_profil = :profil");
            qryFind->setParam(QStringLiteral("profil"), dimension(p, QStringLiteral("Profil")));
        }
        if (!h.isEmpty()) {
            exact += QStringLiteral(" AND de_hoyde = :hoyde");
            qryFind->setParam(QStringLiteral("hoyde"), dimension(h, QStringLiteral("Høyde")));
        }
        if (crit->cbSokFritekstVarenavn->isChecked()) {
            // One character (the R of 205/55R16) between profile and height in the name, blanks
            // removed on both forms so that "205 55 16" does not match.
            const QString pat = QStringLiteral("%") + w + QStringLiteral("%") + p +
                                QStringLiteral("_") + h + QStringLiteral("%");
            QString comma = h;
            comma.replace(u'.', u',');
            cond += QStringLiteral(
                        " AND (lower(replace(vare.va_navn::text, ' ', '')) LIKE :dimpunkt"
                        " OR lower(replace(vare.va_navn::text, ' ', '')) LIKE :dimkomma OR (true") +
                    exact + QStringLiteral("))");
            qryFind->setParam(QStringLiteral("dimpunkt"), pat);
            qryFind->setParam(QStringLiteral("dimkomma"),
                              QStringLiteral("%") + w + QStringLiteral("%") + p +
                                  QStringLiteral("_") + comma + QStringLiteral("%"));
        } else {
            cond += exact;
        }
    }
    const QString feBredde = cleanNumber(crit->edBreddeFelg->text());
    if (!feBredde.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" and fe_bredde = :febredde");
        qryFind->setParam(QStringLiteral("febredde"),
                          dimension(feBredde, QStringLiteral("Felgbredde")));
    }
    const QString feHoyde = cleanNumber(crit->edHoydeFelg->text());
    if (!feHoyde.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" and fe_hoyde = :fehoyde");
        qryFind->setParam(QStringLiteral("fehoyde"),
                          dimension(feHoyde, QStringLiteral("Felghøyde")));
    }
    const QString bolter = crit->edBolterFelg->text().trimmed();
    if (!bolter.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" and fe_bolter::text like :bolter");
        qryFind->setParam(QStringLiteral("bolter"),
                          QStringLiteral("%") + bolter + QStringLiteral("%"));
    }
    const QString sirkel = cleanNumber(crit->edSirkelFelg->text());
    if (!sirkel.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" and lower(fe_boltsirkel::text) = lower(:sirkel)");
        qryFind->setParam(QStringLiteral("sirkel"), sirkel);
    }
    // A range whose to-value is empty searches its from-value exactly.
    auto range = [&](QLineEdit *from, QLineEdit *to, const char *column, const QString &what) {
        const QString f = cleanNumber(from->text());
        if (f.isEmpty())
            return;
        criterion = true;
        QString t = cleanNumber(to->text());
        if (t.isEmpty())
            t = f;
        const QString c = QString::fromLatin1(column);
        cond += QStringLiteral(" and %1 between :%1fra and :%1til").arg(c);
        qryFind->setParam(c + QStringLiteral("fra"), dimension(f, what));
        qryFind->setParam(c + QStringLiteral("til"), dimension(t, what));
    };
    range(crit->edCB, crit->edCBtil, "fe_navopning", QStringLiteral("Navopning"));
    range(crit->edET, crit->edETtil, "fe_innpress", QStringLiteral("Innpress"));

    // An empty search lists nothing unless it asks for every article in stock.
    if (!criterion && !crit->cbVarerMedBeholdning->isChecked())
        cond += QStringLiteral(" AND false");
    cond += QStringLiteral(" order by vare.va_id");
    qryFind->setSqlLine(qryFind->sqlLineCount() - 1, cond);
}

void TfrmVareSok::btnNyttSokClick()
{
    TfrmGenericSok::btnNyttSokClick();
    for (QLineEdit *e : {crit->edVarenummer, crit->edVarenavn, crit->edLeverandor, crit->edLokasjon,
                         crit->edBredde, crit->edProfil, crit->edHoyde})
        e->clear();
    crit->lcLager->setCurrentIndex(0);
    crit->rbAlle->setChecked(true);
    crit->cbRegummiert->setChecked(false);
    crit->cbSokIBest->setChecked(false);
    // Clearing the criteria counts as a change; with none left there is nothing to run.
    bbtnOK()->setEnabled(false);
    if (frmMain && frmMain->DekkInstalled)
        crit->edVarenavn->setFocus();
    else
        crit->edVarenummer->setFocus();
}

void TfrmVareSok::FormShow()
{
    TfrmGenericSok::FormShow();
    for (const char *name : kRememberedBoxes) {
        auto *box = findChild<QCheckBox *>(QString::fromLatin1(name));
        if (!box || !box->isVisibleTo(this))
            continue;
        const auto stored = registry().readBool(RegistryKey(), QString::fromLatin1(name));
        if (stored)
            box->setChecked(*stored);
    }
}

void TfrmVareSok::FormClose()
{
    TfrmGenericSok::FormClose();
    for (const char *name : kRememberedBoxes) {
        auto *box = findChild<QCheckBox *>(QString::fromLatin1(name));
        if (!box)
            continue;
        try {
            registry().writeBool(RegistryKey(), QString::fromLatin1(name), box->isChecked());
        } catch (const std::exception &) {
            // A convenience only; the dialog closes regardless.
        }
    }
}
