/*
 * Lets the user set the conditions for a report: dates, customer, item group, other lookups, and
 * how the result is grouped and shown. The constructor fills the lookups from the data modules and
 * then lays stored choices over the defaults. A caller may remove controls with SkjulKontroller,
 * runs Execute and reads the answers with Valg, which takes them from the live controls.
 * btnOKClick stores the dates and a set of check boxes. The item group's id is kept in VgidStdUtv
 * beside the text in the field; the popup callback and the Delete key change both together.
 */
#include "documents/StdUtvalg.h"

#include "articles/VareDatamodule.h"
#include "articles/VaregruppeTre.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "ui_frmStdUtvalg.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>

using platform::Dataset;

namespace {

// Stands for "no date". It is the minimum of both date fields, where Qt shows the special value
// text, so the field looks blank; Valg turns it into a null QDate.
const QDate kBlank(1900, 1, 1);

// Groups without sub-groups in blue, unless selected.
class BladDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call comes first, because it fills in the option and could otherwise overwrite
        // the colour.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected) && !index.model()->hasChildren(index))
            option->palette.setColor(QPalette::Text, Qt::blue);
    }
};

std::optional<QDate> lesDato(const platform::Registry &r, const QString &key, const QString &navn)
{
    const auto s = r.readString(key, navn);
    if (!s)
        return std::nullopt;
    // A blank date is stored as an empty string, which does not parse, so lesRegistry then leaves
    // the field's default in place.
    const QDate d = QDate::fromString(*s, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// One lookup list: an empty first entry (no condition), then the rows by their key.
void fyll(QComboBox *c, Dataset *ds, const char *key, const char *vis, const char *ekstra = nullptr)
{
    c->clear();
    // Valg relies on index 0 meaning no condition. With ds null the list holds only this entry.
    // The key becomes the item's user data, and the extra column goes one role above it.
    c->addItem(QString());
    if (!ds)
        return;
    if (!ds->isActive())
        ds->open();
    platform::Field &k = ds->fieldByName(QString::fromLatin1(key));
    platform::Field &v = ds->fieldByName(QString::fromLatin1(vis));
    platform::Field *e = ekstra ? &ds->fieldByName(QString::fromLatin1(ekstra)) : nullptr;
    for (int r = 0; r < ds->rowCount(); ++r) {
        c->addItem(ds->valueAt(r, v).toString().trimmed(), ds->valueAt(r, k));
        if (e)
            c->setItemData(c->count() - 1, ds->valueAt(r, *e), Qt::UserRole + 1);
    }
}

} // namespace

TfrmStdUtvalg::TfrmStdUtvalg(QWidget *parent) : TfrmGenericEmpty(parent), ui(new Ui::frmStdUtvalg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmStdUtvalg"));
    // The choices are kept by the rules of this dialog (below), not by the window base.
    layoutOptions.controls = false;

    for (QDateEdit *e : {ui->dtpFraDato, ui->dtpTilDato}) {
        e->setMinimumDate(kBlank);
        e->setSpecialValueText(QStringLiteral(" "));
        e->setDate(platform::ShopClock::today());
        e->installEventFilter(this);
    }

    QAction *nedtrekk = ui->peVaregruppe->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                                    QLineEdit::TrailingPosition);
    nedtrekk->setObjectName(QStringLiteral("actiVisVaregruppePopup"));
    connect(nedtrekk, &QAction::triggered, this,
            [this] { platform::guarded([this] { VisVaregruppePopup(); }); });
    ui->peVaregruppe->installEventFilter(this);
    tlVaregruppe = LagVaregruppePopup(this, QStringLiteral("tlVaregruppe"),
                                      [this](const QVariant &id, const QString &navn) {
                                          peVaregruppeCloseUp(id, navn);
                                      });
    tlVaregruppe->setColumnHidden(1, true);
    tlVaregruppe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlVaregruppe->setItemDelegate(new BladDelegate(tlVaregruppe));

    // Only one of internal and external invoices; unticking leaves the other alone.
    connect(ui->cbKunEkstern, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking the other box fires its handler with false, which does nothing, so the two
        // cannot keep calling each other.
        if (on)
            ui->cbKunIntern->setChecked(false);
    });
    connect(ui->cbKunIntern, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ui->cbKunEkstern->setChecked(false);
    });
    // One grouping at most: a click on one unticks the other two.
    const QList<QCheckBox *> pr{ui->cbPrKunde, ui->cbPrFakturamottaker, ui->cbPrSelger};
    // clicked, unlike toggled, is not emitted by setChecked, so unticking the others starts no
    // further handlers.
    for (QCheckBox *cb : pr)
        connect(cb, &QCheckBox::clicked, this, [cb, pr] {
            for (QCheckBox *o : pr)
                if (o != cb)
                    o->setChecked(false);
        });

    connect(ui->btnOK, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOKClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);

    platform::guarded([this] { fyllOppslag(); });
    // Must come after the loop that sets both dates to today, as stored dates replace that
    // default.
    lesRegistry();
}

TfrmStdUtvalg::~TfrmStdUtvalg()
{
    FormDestroy();
    delete ui;
}

QString TfrmStdUtvalg::RegistryKey()
{
    return WindowLayout::registryKey(QStringLiteral("frmStdUtvalg"));
}

void TfrmStdUtvalg::fyllOppslag()
{
    TMaindatamodule *m = Maindatamodule;
    fyll(ui->dblcAvdeling, m ? m->tblRegnskapsavdeling : nullptr, "RA_ID", "RA_NAVN");
    fyll(ui->dblcProsjekt, m ? m->tblProsjekt : nullptr, "PR_ID", "PR_BESKRIVELSE");
    fyll(ui->dblcKundegruppe, m ? m->tblKundegruppe : nullptr, "KG_ID", "KG_NAVN");
    // AV_KU_ID is kept with each row, because Valg hands that value on as AvKuId and not the AV_ID
    // key.
    fyll(ui->cbStorageLocation, m && m->dsAvdeling ? m->dsAvdeling->dataset() : nullptr, "AV_ID",
         "Kundenavn", "AV_KU_ID");
}

void TfrmStdUtvalg::lesRegistry()
{
    // Each value on its own: one that is missing or unreadable keeps its default.
    const QString key = RegistryKey();
    std::unique_ptr<platform::Registry> r;
    try {
        r = std::make_unique<platform::Registry>();
    } catch (...) {
        return;
    }
    const auto steg = [](const std::function<void()> &f) {
        try {
            f();
        } catch (...) {
        }
    };
    // Five of the values btnOKClick writes are read back: both dates, cbPrFakturamottaker, cbDisp
    // and cbRegnr. The names given here must equal the object names used there.
    steg([&] {
        if (const auto d = lesDato(*r, key, QStringLiteral("dtpFraDato")))
            ui->dtpFraDato->setDate(*d);
    });
    steg([&] {
        if (const auto d = lesDato(*r, key, QStringLiteral("dtpTilDato")))
            ui->dtpTilDato->setDate(*d);
    });
    steg([&] {
        ui->cbPrFakturamottaker->setChecked(
            r->boolOr(key, QStringLiteral("cbPrFakturamottaker"), true));
    });
    steg([&] { ui->cbDisp->setChecked(r->boolOr(key, QStringLiteral("cbDisp"), false)); });
    steg([&] { ui->cbRegnr->setChecked(r->boolOr(key, QStringLiteral("cbRegnr"), false)); });
}

void TfrmStdUtvalg::FormShow()
{
    TfrmGenericEmpty::FormShow();
    // With controls hidden the size remembered from the full dialog would leave gaps.
    if (m_skjult)
        adjustSize();
    // Centred on the screen, whatever place was remembered.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // move places the window by its frame, title bar included, so it is the frame that gets
        // centred. In a free area of 1920 by 1080 starting at 0,0, a frame of 400 by 300 lands at
        // 760,390.
        QRect g = frameGeometry();
        g.moveCenter(s->availableGeometry().center());
        move(g.topLeft());
    }
}

bool TfrmStdUtvalg::Execute()
{
    // Replaces an end date from the registry or from an earlier run, so the dialog opens with
    // today; the start date is kept.
    ui->dtpTilDato->setDate(platform::ShopClock::today());
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

void TfrmStdUtvalg::btnOKClick()
{
    try {
        platform::Registry r;
        const QString key = RegistryKey();
        const auto dato = [&](QDateEdit *e) {
            r.writeString(key, e->objectName(),
                          e->date() == kBlank ? QString() : e->date().toString(Qt::ISODate));
        };
        dato(ui->dtpFraDato);
        dato(ui->dtpTilDato);
        for (QCheckBox *cb : {ui->cbVisVareKost, ui->cbKunKreditt, ui->cbKunEkstern,
                              ui->cbKunIntern, ui->cbVisTotaler, ui->cbPrKunde,
                              ui->cbPrFakturamottaker, ui->cbDisp, ui->cbRegnr})
            r.writeBool(key, cb->objectName(), cb->isChecked());
        r.writeString(key, QStringLiteral("sVersion"), QStringLiteral("1.0"));
        r.sync();
    } catch (...) {
        // Without the key the stored choices stay as they were; the report still runs.
    }
    accept();
}

TStdUtvalgValg TfrmStdUtvalg::Valg() const
{
    TStdUtvalgValg v;
    const auto dato = [](const QDateEdit *e) { return e->date() == kBlank ? QDate() : e->date(); };
    v.FraDato = dato(ui->dtpFraDato);
    v.TilDato = dato(ui->dtpTilDato);
    v.Kundenummer = ui->edKundenummer->text();
    v.Varegruppe = ui->peVaregruppe->text();
    v.VgId = VgidStdUtv;
    // Index 0 is the empty entry and -1 is no selection. Both leave the id an invalid QVariant and
    // the name untouched.
    const auto valgt = [](const QComboBox *c, QVariant &id, QString &navn) {
        if (c->currentIndex() <= 0)
            return;
        id = c->currentData();
        navn = c->currentText();
    };
    valgt(ui->dblcAvdeling, v.RaId, v.RaNavn);
    valgt(ui->dblcProsjekt, v.PrId, v.PrBeskrivelse);
    valgt(ui->dblcKundegruppe, v.KgId, v.KgNavn);
    QVariant avId;
    valgt(ui->cbStorageLocation, avId, v.Lagernavn);
    // avId only tells whether a location was picked; the value handed on comes from the extra role
    // that fyll filled.
    if (avId.isValid())
        v.AvKuId = ui->cbStorageLocation->currentData(Qt::UserRole + 1);
    v.KunKreditt = ui->cbKunKreditt->isChecked();
    v.VisVareKost = ui->cbVisVareKost->isChecked();
    v.VisTotaler = ui->cbVisTotaler->isChecked();
    v.KunIntern = ui->cbKunIntern->isChecked();
    v.KunEkstern = ui->cbKunEkstern->isChecked();
    v.PrKunde = ui->cbPrKunde->isChecked();
    v.PrFakturamottaker = ui->cbPrFakturamottaker->isChecked();
    v.PrSelger = ui->cbPrSelger->isChecked();
    v.Disp = ui->cbDisp->isChecked();
    v.Regnr = ui->cbRegnr->isChecked();
    return v;
}

// Hides the named controls together with the labels that have them as buddy; a name without a
// match is skipped. A hidden control keeps its value and Valg still returns it, so hiding a ticked
// cbPrFakturamottaker does not untick it. m_skjult makes FormShow fit the size again after the
// base class has run.
void TfrmStdUtvalg::SkjulKontroller(const QStringList &names)
{
    for (const QString &n : names) {
        QWidget *w = findChild<QWidget *>(n);
        if (!w)
            continue;
        w->hide();
        for (QLabel *l : findChildren<QLabel *>())
            if (l->buddy() == w)
                l->hide();
        m_skjult = true;
    }
    adjustSize();
}

void TfrmStdUtvalg::peVaregruppeCloseUp(const QVariant &id, const QString &navn)
{
    // A null id becomes 0, which counts as no group: VisVaregruppePopup then passes an empty
    // QVariant as the current choice.
    VgidStdUtv = id.toInt();
    ui->peVaregruppe->setText(navn.trimmed());
}

// Does nothing without the data module, and opens the group dataset when it is not yet active. The
// call needs its leading "::", because this method hides the free function of the same name.
void TfrmStdUtvalg::VisVaregruppePopup()
{
    if (!VareDatamodule)
        return;
    Dataset *g = VareDatamodule->dsVaregruppeSok->dataset();
    if (!g->isActive())
        g->open();
    ::VisVaregruppePopup(tlVaregruppe, ui->peVaregruppe, *g,
                         VgidStdUtv > 0 ? QVariant(VgidStdUtv) : QVariant());
}

bool TfrmStdUtvalg::eventFilter(QObject *watched, QEvent *event)
{
    const bool tast = event->type() == QEvent::KeyPress;
    const int key = tast ? static_cast<QKeyEvent *>(event)->key() : 0;
    if (watched == ui->peVaregruppe) {
        // Delete empties the whole field, text and id together. Returning true keeps the line edit
        // from also handling the key as deleting a single character.
        if (tast && key == Qt::Key_Delete) {
            ui->peVaregruppe->clear();
            VgidStdUtv = 0;
            return true;
        }
        // The click opens the group list but is not consumed here; it goes on to the base class
        // filter.
        if (event->type() == QEvent::MouseButtonRelease)
            platform::guarded([this] { VisVaregruppePopup(); });
    } else if (auto *e = qobject_cast<QDateEdit *>(watched)) {
        if (tast && key == Qt::Key_Delete) {
            e->setDate(kBlank);
            return true;
        }
    }
    return TfrmGenericEmpty::eventFilter(watched, event);
}
