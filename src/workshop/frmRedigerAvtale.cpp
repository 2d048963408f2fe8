/*
 * Edits an appointment in one of two modes, fixed at construction by bOrderApp2. In order mode it
 * works directly on the current record of tblOrdre: the constructor loads reference and free text,
 * and Sjekk validates them and writes changes back when OK is pressed. In the other mode the
 * caller passes values in through the Sett methods and reads them back with the getters. The
 * customer panel is a shared widget that is only borrowed, so it must be returned before the
 * dialog is destroyed.
 */
#include "frmRedigerAvtale.h"
#include "ui_frmRedigerAvtale.h"

#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/prompt.h"
#include "ui_frmOrdre.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTextCursor>

namespace {

QString L(const char *s) { return QString::fromUtf8(s); }

// Minutes since midnight to four digits without a colon: 485 gives 485 / 60 = 8 and 485 % 60 = 5,
// so "0805".
QString hhnn(int minutt)
{
    return QStringLiteral("%1%2").arg(minutt / 60, 2, 10, QLatin1Char('0')).arg(minutt % 60, 2, 10,
                                                                                   QLatin1Char('0'));
}

// Reverse of hhnn. Short input is padded on the left, so "805" is read as "0805" and gives 8 * 60
// + 5 = 485, while "45" means 45 minutes past midnight. Empty text becomes "0000" and gives 0.
int minuttAv(const QString &hhnn)
{
    const QString t = hhnn.trimmed().rightJustified(4, QLatin1Char('0'));
    return t.left(2).toInt() * 60 + t.mid(2, 2).toInt();
}

// Null unless the order table is open and has a record, so callers must test the result before
// they touch a field.
platform::Query *ordre()
{
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre || !OrdreDataModule->tblOrdre->isActive() ||
        OrdreDataModule->tblOrdre->isEmpty())
        return nullptr;
    return OrdreDataModule->tblOrdre;
}

} // namespace

TfrmRedigerAvtale::TfrmRedigerAvtale(bool orderApp, bool medKundepanel, QWidget *parent)
    : QDialog(parent), bOrderApp2(orderApp), ui(new Ui::frmRedigerAvtale)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui->Panel2->setVisible(bOrderApp2);
    ui->pnlAvtale->setVisible(!bOrderApp2);
    ui->pnlKunde->setVisible(false);
    ui->pnlSkjult->setVisible(false);
    // minuttAv reads only the first four characters, so longer input would be silently ignored.
    ui->edFraTid->setMaxLength(4);
    ui->edTilTid->setMaxLength(4);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmRedigerAvtale::accept);
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
    // At most 255 characters: typing stops there.
    connect(ui->mTekst, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = ui->mTekst->toPlainText();
        if (t.size() > 255) {
            // setPlainText would emit textChanged again and re-enter this handler. It also puts
            // the cursor at the start, so the cursor is moved back to the end for continued
            // typing.
            const QSignalBlocker b(ui->mTekst);
            ui->mTekst->setPlainText(t.left(255));
            ui->mTekst->moveCursor(QTextCursor::End);
        }
    });
    for (QLineEdit *e : {ui->edFraTid, ui->edTilTid})
        connect(e, &QLineEdit::textChanged, this, [this] { oppdaterTid(); });
    connect(ui->cbAvtaleAnsatt, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { oppdaterTid(); });

    if (bOrderApp2) {
        fyllVarRef();
        if (platform::Query *o = ordre())
            ui->dbmFritekst->setPlainText(o->fieldByName(QStringLiteral("OR_FRITEKST")).asString());
        if (medKundepanel && frmOrdrekunde) {
            // The present parent is noted before Show moves the panel, as it is the fallback home
            // when the order window no longer exists.
            m_kundepanelHjem = frmOrdrekunde->parentWidget();
            frmOrdrekunde->Show(ui->pnlKunde);
            ui->pnlKunde->setVisible(true);
            m_kundepanel = true;
        }
        resize(m_kundepanel ? 900 : 460, m_kundepanel ? 600 : 300);
    } else {
        resize(420, 260);
    }
}

TfrmRedigerAvtale::~TfrmRedigerAvtale()
{
    // Must run while the dialog's widgets still exist: a panel left inside pnlKunde would be
    // destroyed together with its parent.
    tilbakeKundepanel();
    delete ui;
}

void TfrmRedigerAvtale::tilbakeKundepanel()
{
    // The flag is cleared on the first return, so a later call does nothing. It is also unset when
    // the panel was never borrowed.
    if (!m_kundepanel || !frmOrdrekunde)
        return;
    m_kundepanel = false;
    // A living order window takes precedence over the remembered parent. The latter is a QPointer
    // and turns null if that widget has been deleted.
    QWidget *hjem = frmOrdre ? frmOrdre->ui->pnlOrdreKunde : m_kundepanelHjem.data();
    if (hjem) {
        frmOrdrekunde->Show(hjem);
    } else {
        // With no home left, the panel is detached so that it outlives the dialog, and hidden
        // first so that it does not appear as a window of its own.
        frmOrdrekunde->hide();
        frmOrdrekunde->setParent(nullptr);
    }
}

bool TfrmRedigerAvtale::KundepanelInne() const
{
    return m_kundepanel && frmOrdrekunde && frmOrdrekunde->parentWidget() == ui->pnlKunde;
}

void TfrmRedigerAvtale::fyllVarRef()
{
    ui->dblcAnId->clear();
    // The blank row holds an invalid QVariant rather than 0, because Sjekk recognises a missing
    // reference by isNull().
    ui->dblcAnId->addItem(QString(), QVariant());
    platform::Query *o = ordre();
    const QVariant valgt = o ? o->fieldByName(QStringLiteral("OR_AN_ID")).value() : QVariant();
    if (!Maindatamodule || !Maindatamodule->dbMain || !Maindatamodule->dbMain->isOpen())
        return;
    // Only those still employed are offered; the order's own stays shown.
    QSqlQuery q = Maindatamodule->dbMain->exec(
        QStringLiteral("select an_id, an_navn::text from ansatt where coalesce(an_sluttet, 0) = 0 "
                       "or an_id = :valgt order by an_navn"),
        {{QStringLiteral("valgt"), valgt.isNull() ? -1 : valgt.toInt()}});
    while (q.next())
        ui->dblcAnId->addItem(q.value(1).toString(), q.value(0).toInt());
    // A reference that is not in the list gives -1 from findData, and max turns that into row 0,
    // the blank one.
    if (!valgt.isNull())
        ui->dblcAnId->setCurrentIndex(std::max(0, ui->dblcAnId->findData(valgt.toInt())));
}

void TfrmRedigerAvtale::SettAnsatte(const QList<QPair<int, QString>> &ansatte, int valgt)
{
    ui->cbAvtaleAnsatt->clear();
    for (const auto &a : ansatte)
        ui->cbAvtaleAnsatt->addItem(a.second, a.first);
    // An unknown id leaves no employee selected; Ansatt() then returns 0 and the time label omits
    // the name.
    ui->cbAvtaleAnsatt->setCurrentIndex(ui->cbAvtaleAnsatt->findData(valgt));
}

void TfrmRedigerAvtale::SettTider(int fraMinutt, int tilMinutt, const QDate &fra, const QDate &til)
{
    ui->edFraTid->setText(hhnn(fraMinutt));
    ui->edTilTid->setText(hhnn(tilMinutt));
    ui->dtpAvtaleDato->setDate(fra);
    ui->dtpAvtaleDatoTil->setDate(til);
    // Needed even though the time fields are connected: changes of date have no connection to the
    // label, and setText emits nothing when the text is unchanged.
    oppdaterTid();
}

int TfrmRedigerAvtale::FraMinutt() const { return minuttAv(ui->edFraTid->text()); }
int TfrmRedigerAvtale::TilMinutt() const { return minuttAv(ui->edTilTid->text()); }
QDate TfrmRedigerAvtale::FraDato() const { return ui->dtpAvtaleDato->date(); }
QDate TfrmRedigerAvtale::TilDato() const { return ui->dtpAvtaleDatoTil->date(); }
int TfrmRedigerAvtale::Ansatt() const { return ui->cbAvtaleAnsatt->currentData().toInt(); }
// Cut again here, so the caller gets at most 255 characters whatever the editor holds.
QString TfrmRedigerAvtale::Tekst() const { return ui->mTekst->toPlainText().left(255); }
void TfrmRedigerAvtale::SettTekst(const QString &tekst) { ui->mTekst->setPlainText(tekst.left(255)); }
bool TfrmRedigerAvtale::AutoAlarm() const { return ui->cbAutoAlarm->isChecked(); }

void TfrmRedigerAvtale::oppdaterTid()
{
    // What the hidden fields hold, so that the clerk sees what is booked.
    const auto tid = [](int m) {
        return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    };
    const QLocale nb(QLocale::NorwegianBokmal, QLocale::Norway);
    QString dag = nb.toString(FraDato(), QStringLiteral("dddd d. MMMM yyyy"));
    // The last day is shown only for a free-text appointment that ends on a later day than it
    // starts.
    if (TilDato() > FraDato() && !bOrderApp2)
        dag += L(" – ") + nb.toString(TilDato(), QStringLiteral("dddd d. MMMM yyyy"));
    QString t = dag + L("  ") + tid(FraMinutt()) + L("–") + tid(TilMinutt());
    if (!ui->cbAvtaleAnsatt->currentText().isEmpty())
        t = ui->cbAvtaleAnsatt->currentText() + L(", ") + t;
    ui->lblTid->setText(t);
}

// Checks run in order and stop at the first failure, with one message each. A free-text
// appointment always passes. The order record is touched only after all checks have succeeded.
bool TfrmRedigerAvtale::Sjekk()
{
    if (!bOrderApp2)
        return true;
    platform::Query *o = ordre();
    if (KundepanelInne()) {
        auto *post = frmOrdrekunde->findChild<QLineEdit *>(QStringLiteral("dblcPoststed"));
        // A blank postal place counts as an error only when the user can see the field and type in
        // it.
        if (post && post->isVisibleTo(frmOrdrekunde) && post->isEnabled() && !post->isReadOnly() &&
            post->text().trimmed().isEmpty()) {
            platform::showMessage(L("Du må taste inn et gyldig postnummer"));
            return false;
        }
    }
    // Without a current order this value stays null and the method returns below, so o is not null
    // in the code that follows.
    const QVariant ku = o ? o->fieldByName(QStringLiteral("OR_KU_ID")).value() : QVariant();
    if (ku.isNull() || ku.toInt() == 0) {
        platform::showMessage(L("Du må gi ordren en kunde før du kan lagre avtalen."));
        return false;
    }
    if (ui->dblcAnId->currentData().isNull()) {
        ui->dblcAnId->setFocus();
        platform::showMessage(L("Du må oppgi vår referanse (selger) før du kan lagre avtalen"));
        return false;
    }
    // The reference and the free text are the order's own fields.
    const QVariant an = ui->dblcAnId->currentData();
    const QString fritekst = ui->dbmFritekst->toPlainText();
    // The order is put in edit mode only when a value differs, so pressing OK without changes
    // leaves it untouched. The new values are set but not posted here.
    if (o->fieldByName(QStringLiteral("OR_AN_ID")).value() != an ||
        o->fieldByName(QStringLiteral("OR_FRITEKST")).asString() != fritekst) {
        if (!o->isEditing())
            o->edit();
        o->fieldByName(QStringLiteral("OR_AN_ID")).setValue(an);
        o->fieldByName(QStringLiteral("OR_FRITEKST")).setValue(fritekst);
    }
    return true;
}

void TfrmRedigerAvtale::accept()
{
    // Starts as false so that a check that throws keeps the dialog open, just like one that
    // returns false.
    bool ok = false;
    platform::guarded([&] { ok = Sjekk(); });
    if (ok)
        QDialog::accept();
}

void TfrmRedigerAvtale::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QWidget *f = nullptr;
    if (KundepanelInne())
        f = frmOrdrekunde->findChild<QWidget *>(QStringLiteral("dblcOrdreKunde"));
    // Focus goes to the customer field when the borrowed panel shows it, otherwise to the text
    // field of the current mode.
    if (!f || !f->isVisible())
        f = bOrderApp2 ? static_cast<QWidget *>(ui->dbmFritekst) : ui->mTekst;
    f->setFocus();
}
