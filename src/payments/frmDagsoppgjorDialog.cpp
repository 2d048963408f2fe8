/*
 * Runs the till's daily settlement as one modal dialog, either for new sales or as a reprint of an
 * earlier number. The constructor fills the employee and department lists, then LastOppgjor loads
 * opening cash and working rows from m_oppgjor into the edits and the grid. Edits there flow
 * through beregnUB into the closing balance, with fSumKontant as the cash figure between them.
 * OKBtnClick reads the grid back, calculates, previews the X report and, after a yes, posts and
 * previews the Z report. m_laster must be set while the department list is filled or restored, as
 * a change there otherwise reloads the figures.
 */
#include "frmDagsoppgjorDialog.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Sesjon.h"
#include "foundation/InnstillKommandoer.h"
#include "shared/SharedDialogs.h"
#include "payments/DagsoppgjorMorgenliste.h"
#include "payments/DagsoppgjorQR.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/prompt.h"
#include "ui_frmDagsoppgjorDialog.h"

#include <QHeaderView>
#include <QSqlQuery>

TfrmDagsoppgjorDialog::TfrmDagsoppgjorDialog(platform::Connection &db, bool bareKopi,
                                             QWidget *parent)
    : TfrmGenericEmpty(parent), ui(std::make_unique<Ui::frmDagsoppgjorDialog>()), m_db(db),
      m_oppgjor(db), m_bareKopi(bareKopi)
{
    ui->setupUi(this);
    ui->dbgBetaling->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->dbgBetaling->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    ui->dbgBetaling->setColumnWidth(1, 140);
    connect(ui->OKBtn, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { OKBtnClick(); }); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnVisSalg, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnVisSalgClick(); }); });
    connect(ui->btnZoppgjorBankterm, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnZoppgjorBanktermClick(); }); });
    connect(ui->rbNyeSalg, &QRadioButton::toggled, this, [this] { rgUtvalgClick(); });
    connect(ui->peAvdeling, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([this] { peAvdelingChange(); }); });
    // textEdited fires for typing but not for setText, so LastOppgjor can fill these three without
    // a recalculation per field.
    for (QLineEdit *e : {ui->ceIB, ui->ceKontantuttak, ui->ceBankInnskudd})
        connect(e, &QLineEdit::textEdited, this, [this] { beregnUB(); });
    connect(ui->dbgBetaling, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { dbgBetalingEndret(item); });

    const bool sentral = Driftsmodus().UlmaroStyrt;
    ui->btnZoppgjorBankterm->setVisible(Driftsmodus().bBankterminalActive);

    // The change handler is already connected, and the first addItem moves the current index from
    // -1 to 0; without the flag LastOppgjor would run on a half-filled list.
    m_laster = true;
    ui->peBruker2->addItem(QString(), 0);
    QSqlQuery a = m_db.exec(QStringLiteral("select an_id, an_navn from ansatt order by an_navn"));
    while (a.next())
        ui->peBruker2->addItem(a.value(1).toString(), a.value(0).toInt());
    const int i = ui->peBruker2->findData(Sesjon().LoginAnId);
    // Index 0 is the blank entry with id 0 and -1 means not found. Both leave the box blank, and
    // OKBtnClick then asks for a user.
    if (i > 0)
        ui->peBruker2->setCurrentIndex(i);
    if (sentral) {
        ui->peBruker2->setEnabled(false);
        ui->cbManuell->setChecked(false);
        ui->cbManuell->setVisible(false);
    }
    ui->peAvdeling->addItem(QString(), 0);
    QSqlQuery r = m_db.exec(QStringLiteral(
        "select ra_id, ra_navn from regnskapsavdeling where ra_aktiv = 1 order by ra_id"));
    int antallRa = 0;
    while (r.next()) {
        ui->peAvdeling->addItem(r.value(0).toString() + QStringLiteral(" ") + r.value(1).toString(),
                                r.value(0).toInt());
        // The shown text starts with the id, so the bare name is kept under a second role for the
        // title of the Z report.
        ui->peAvdeling->setItemData(ui->peAvdeling->count() - 1, r.value(1).toString(),
                                    Qt::UserRole + 1);
        ++antallRa;
    }
    // With one department the selector is hidden and stays on the blank entry, so raId is 0 and
    // the report titles carry no department name.
    m_flereAvdelinger = antallRa > 1;
    ui->peAvdeling->setVisible(m_flereAvdelinger);
    ui->lblAvdeling->setVisible(m_flereAvdelinger);
    m_laster = false;

    if (m_bareKopi) {
        ui->rbKopi->setChecked(true);
        ui->rgUtvalg->setEnabled(false);
        for (QWidget *w :
             {static_cast<QWidget *>(ui->btnVisSalg),
              static_cast<QWidget *>(ui->btnZoppgjorBankterm), static_cast<QWidget *>(ui->Label1),
              static_cast<QWidget *>(ui->Label2), static_cast<QWidget *>(ui->Label3)})
            w->setVisible(false);
    }
    // LastOppgjor reads the department from the list filled above. rgUtvalgClick is called
    // directly because the initial state of the radio buttons need not have sent a toggled signal.
    LastOppgjor();
    rgUtvalgClick();
}

TfrmDagsoppgjorDialog::~TfrmDagsoppgjorDialog()
{
    // Called from the destructor body, while ui and m_oppgjor still exist.
    FormDestroy();
}

void TfrmDagsoppgjorDialog::FormShow()
{
    // The box keeps its state per user, also where it is hidden; the employee is the one
    // signed in and the department the one loaded, whatever was chosen last time.
    const int bruker = ui->peBruker2->currentIndex();
    const int avdeling = ui->peAvdeling->currentIndex();
    TfrmGenericEmpty::FormShow();
    // Restoring the department must not reload: the working rows already belong to it, and a
    // reload would replace the figures in the edits and the grid.
    m_laster = true;
    ui->peBruker2->setCurrentIndex(bruker);
    ui->peAvdeling->setCurrentIndex(avdeling);
    m_laster = false;
}

bool TfrmDagsoppgjorDialog::Execute()
{
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

// A typed amount in øre; none when the text is empty or no number.
static std::optional<qint64> oreAv(QString t)
{
    t = t.trimmed();
    t.remove(QLatin1Char(' ')).remove(QChar(0xa0));
    if (t.isEmpty())
        return std::nullopt;
    // Comma and point are both taken as the decimal separator: "1 234,50" becomes "1234.50" and
    // then 123450 øre.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return TilOre(v);
}

std::optional<qint64> TfrmDagsoppgjorDialog::belop(QLineEdit *e) const
{
    return oreAv(e->text());
}

static QString tekst(qint64 ore)
{
    // Group separators are left out so that the text goes back through oreAv unchanged; 123450 øre
    // is written as 1234,50 where the locale has a decimal comma.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(TilKroner(ore), 'f', 2);
}

void TfrmDagsoppgjorDialog::LastOppgjor()
{
    // Set first, since the calls on m_oppgjor below take no department id of their own.
    m_oppgjor.raId = ui->peAvdeling->currentData().toInt();
    ui->ceIB->setText(tekst(m_oppgjor.InngaendeBeholdning(m_flereAvdelinger)));
    ui->ceBankInnskudd->setText(tekst(0));
    ui->ceKontantuttak->setText(tekst(0));
    m_oppgjor.LagArbeidsrader();
    fSumKontant = m_oppgjor.SumKontant();
    if (!(Driftsmodus().UlmaroStyrt))
        beregnUB();
    visLinjer();
}

void TfrmDagsoppgjorDialog::beregnUB()
{
    if (Driftsmodus().UlmaroStyrt)
        return;
    // All terms are whole øre, and an empty or unreadable edit counts as 0. Opening 1000, cash
    // 2500, withdrawal 300 and bank deposit 2000 give a closing balance of 1200 kroner.
    const qint64 ub = belop(ui->ceIB).value_or(0) + fSumKontant -
                      belop(ui->ceKontantuttak).value_or(0) - belop(ui->ceBankInnskudd).value_or(0);
    ui->ceUB->setText(tekst(ub));
}

void TfrmDagsoppgjorDialog::dbgBetalingEndret(QTableWidgetItem *item)
{
    if (!item || item->column() != 1 || item->row() >= m_oppgjor.linjer.size())
        return;
    // The cash counted is the cash in the till: the closing balance follows every edit of
    // it, so what is approved is what the clerk counted. A text that is no amount leaves
    // the balance as it was until OK names it.
    if (m_oppgjor.linjer.at(item->row()).bfId == 1) {
        const QString t = item->text();
        const std::optional<qint64> v = oreAv(t);
        if (!v && !t.trimmed().isEmpty())
            return;
        // An emptied cell counts as no cash at all, the same reading lesLinjer gives it at OK.
        fSumKontant = v.value_or(0);
    }
    beregnUB();
}

void TfrmDagsoppgjorDialog::visLinjer()
{
    QTableWidget *g = ui->dbgBetaling;
    // setItem sends itemChanged too. Unblocked, filling the grid would pass through
    // dbgBetalingEndret and set fSumKontant from the rows being written.
    const QSignalBlocker stille(g);
    g->setRowCount(0);
    g->setRowCount(int(m_oppgjor.linjer.size()));
    for (int i = 0; i < m_oppgjor.linjer.size(); ++i) {
        const TDagsoppgjorLinje &l = m_oppgjor.linjer.at(i);
        auto *navn = new QTableWidgetItem(l.navn);
        navn->setFlags(navn->flags() & ~Qt::ItemIsEditable);
        g->setItem(i, 0, navn);
        auto *b = new QTableWidgetItem(tekst(l.opptalt));
        b->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(i, 1, b);
    }
}

bool TfrmDagsoppgjorDialog::lesLinjer()
{
    QTableWidget *g = ui->dbgBetaling;
    // An open editor holds the last typed figure.
    if (QWidget *ed = g->focusWidget(); ed && ed != g)
        g->setCurrentItem(nullptr);
    // Copies the counts into m_oppgjor.linjer row by row, blank as 0. At the first text that is no
    // amount it stops with the cursor in that cell; rows above it are already copied, which does
    // no harm as the next OK reads them all again.
    for (int i = 0; i < m_oppgjor.linjer.size() && i < g->rowCount(); ++i) {
        const QString t = g->item(i, 1) ? g->item(i, 1)->text() : QString();
        const std::optional<qint64> v = oreAv(t);
        if (!v && !t.trimmed().isEmpty()) {
            platform::showWarning(QStringLiteral("Ugyldig beløp for %1: %2")
                                      .arg(m_oppgjor.linjer.at(i).navn, g->item(i, 1)->text()));
            g->setCurrentCell(i, 1);
            return false;
        }
        m_oppgjor.linjer[i].opptalt = v.value_or(0);
    }
    return true;
}

void TfrmDagsoppgjorDialog::rgUtvalgClick()
{
    const bool ny = ui->rbNyeSalg->isChecked();
    // The count panel belongs to a new settlement and the number field to a reprint, so exactly
    // one of them is shown.
    ui->pnlOppgjor->setVisible(ny);
    ui->btnVisSalg->setVisible(ny && !m_bareKopi);
    ui->btnZoppgjorBankterm->setVisible(ny && !m_bareKopi && Driftsmodus().bBankterminalActive);
    ui->edOppgjorsId->setVisible(!ny);
}

void TfrmDagsoppgjorDialog::peAvdelingChange()
{
    if (!m_laster)
        LastOppgjor();
}

void TfrmDagsoppgjorDialog::visDetaljer(int opId, const QString &undertittel)
{
    if (!platform::askYesNo(QStringLiteral("Vil du også ha en rapport med detaljer over hvert "
                                           "enkelt salg for dette dagsoppgjøret?")))
        return;
    // The unique_ptr deletes the report when Vis returns false. When it returns true the report
    // lives on with its preview, so ownership is released and the QPointer merely watches it.
    auto d = std::make_unique<TfrmDagsoppgjorDetaljer>(m_db);
    d->Velg(opId, m_oppgjor.raId, undertittel);
    if (d->Vis())
        detaljer = d.release();
}

void TfrmDagsoppgjorDialog::morgenliste()
{
    // Guarded on its own, so that a failure in sending does not stop the detail question and
    // accept() that follow it.
    if (Driftsmodus().TovrikInstalled)
        platform::guarded([this] { SendMorgenliste(m_db); });
}

void TfrmDagsoppgjorDialog::OKBtnClick()
{
    const bool ny = ui->rbNyeSalg->isChecked();
    const int anId = ui->peBruker2->currentData().toInt();
    std::optional<qint64> ub;
    if (ny) {
        if (anId == 0) {
            platform::showMessage(
                QStringLiteral("Du må angi en bruker før du får kjørt dagsoppgjør!"));
            return;
        }
        ub = belop(ui->ceUB);
        if (!ub) {
            platform::showMessage(QStringLiteral("Du må oppgi utgående kontantbeholdning før før "
                                                 "du får kjørt dagsoppgjør!"));
            ui->ceUB->setFocus();
            return;
        }
        if (!lesLinjer())
            return;
        // A closing balance of exactly 0 is accepted, but the clerk has to confirm it first.
        if (*ub == 0 &&
            !SharedDialogs::MolvexMessageDlg(
                QStringLiteral("Advarsel!"),
                QStringLiteral("Vil du fortsett oppgjøret med kr. 0 i kontantbeholdning?"),
                TMsgDlgType::mtWarning))
            return;
    }
    // Read once, so the posted settlement and the title of its Z report carry the same time: that
    // of the OK, not of the later approval.
    const QDateTime tidspunkt = platform::ShopClock::now();
    const bool manuell = ui->cbManuell->isChecked();

    if (!ny) {
        const QString nrTekst = ui->edOppgjorsId->text().trimmed();
        bool ok = true;
        // An empty field reprints settlement number 1; a text that is no whole number is refused
        // with a warning.
        const int nr = nrTekst.isEmpty() ? 1 : nrTekst.toInt(&ok);
        if (!ok) {
            platform::showWarning(QStringLiteral("Ugyldig oppgjørsnummer: %1").arg(nrTekst));
            return;
        }
        const TOppgjor o = TDagsoppgjor::LesOppgjor(m_db, nr);
        TfrmDagsoppgjorQR::Tall tall{o.linjer, o.uttak, o.bank, o.ib, o.ub};
        auto r = std::make_unique<TfrmDagsoppgjorQR>();
        r->VelgZ(tall,
                 DagsoppgjorZUndertittel(o.tidspunkt, o.raId ? o.raNavn : QString(), nr, o.ansatt));
        r->VisManuell(manuell);
        if (r->Vis())
            sammendrag = r.release();
        morgenliste();
        // visDetaljer reads the department from m_oppgjor, so it must first be that of the
        // reprinted settlement and not the one chosen in the list.
        m_oppgjor.raId = o.raId;
        visDetaljer(nr, QStringLiteral("Z-rapport. ") + QStringLiteral(" Oppgjørsnummer: ") +
                            QString::number(nr));
        accept();
        return;
    }

    // ub holds a value here, as the checks for a new settlement returned otherwise. The X and the
    // Z report below both print from the tall built after this call.
    m_oppgjor.Beregn(belop(ui->ceKontantuttak).value_or(0), belop(ui->ceIB).value_or(0), *ub,
                     belop(ui->ceBankInnskudd).value_or(0));
    TfrmDagsoppgjorQR::Tall tall{m_oppgjor.linjer, m_oppgjor.uttak, m_oppgjor.bank, m_oppgjor.ib,
                                 m_oppgjor.ub};
    {
        auto x = std::make_unique<TfrmDagsoppgjorQR>();
        x->VelgX(tall);
        x->VisManuell(manuell);
        if (x->Vis())
            sammendrag = x.release();
    }
    visDetaljer(0, QString::fromUtf8(kDagsoppgjorXUndertittel));
    // A no posts nothing but still ends in accept(), so Execute returns true in both cases. The
    // caller tells them apart by godkjentNummer, which is set on approval.
    if (platform::askYesNo(QStringLiteral("Vil du godkjenne oppgjøret? Det vil i så fall bli "
                                          "endelig postert, og kan ikke endres !"))) {
        const int nr = m_oppgjor.Godkjenn(anId, tidspunkt);
        // Stored before anything is printed, so the number is known even if a report fails after
        // the posting.
        godkjentNummer = nr;
        // The department by its name, as a reprint of the settlement names it.
        const QString avdeling =
            m_oppgjor.raId ? ui->peAvdeling->currentData(Qt::UserRole + 1).toString() : QString();
        const QString undertittel =
            DagsoppgjorZUndertittel(tidspunkt, avdeling, nr, ui->peBruker2->currentText());
        auto z = std::make_unique<TfrmDagsoppgjorQR>();
        z->VelgZ(tall, undertittel);
        z->VisManuell(manuell);
        if (z->Vis())
            sammendrag = z.release();
        morgenliste();
        visDetaljer(nr, undertittel);
    }
    accept();
}

void TfrmDagsoppgjorDialog::btnVisSalgClick()
{
    auto d = std::make_unique<TfrmDagsoppgjorDetaljer>(m_db);
    // Id 0 stands for the running, not yet approved settlement, as in the X branch of OKBtnClick.
    d->Velg(0, m_oppgjor.raId, QString::fromUtf8(kDagsoppgjorXUndertittel));
    if (d->Vis())
        detaljer = d.release();
}

void TfrmDagsoppgjorDialog::btnZoppgjorBanktermClick()
{
    AvstemBankterminal(TDagsoppgjor::Bankterminaltype(m_db));
}
