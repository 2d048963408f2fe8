/*
 * Puts the current order line's article, or a whole order, into a purchase order. The constructor
 * loads the suppliers and shows the line's stock, taking the pending quantity from
 * OrdreDataModule, so that quantity must be set before the dialog is created. VisSomHelOrdre,
 * called after construction, switches to the whole-order form. The button checks the input, lets
 * BestillingDataModule settle which purchase order to use and hands the lines to it. The result is
 * left in BeId.
 */
#include "frmLeggIBestilling.h"
#include "ui_frmLeggIBestilling.h"

#include "BestillingDataModule.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QString tall(double v)
{
    return QLocale().toString(v, 'f', 2);
}

} // namespace

TfrmLeggIBestilling::TfrmLeggIBestilling(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmLeggIBestilling)
{
    ui->setupUi(this);
    // A number left from an earlier use must not carry over into this one.
    if (BestillingDataModule)
        BestillingDataModule->Mvx_BestNr = -1;
    fyllLeverandorer();
    visBeholdning();
    // Activated fires on the user's choice only, which is why SetLeverandor sets m_leverandor
    // itself. The blank first row has no data and gives -1.
    connect(ui->dblcLeverandor, &QComboBox::activated, this, [this](int i) {
        const QVariant id = ui->dblcLeverandor->itemData(i);
        m_leverandor = id.isValid() ? id.toInt() : -1;
    });
    connect(ui->btnBestill, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnBestillClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmLeggIBestilling::~TfrmLeggIBestilling()
{
    delete ui;
}

// Row 0 is a blank entry meaning no supplier, and it is there even without a database connection.
// SetLeverandor relies on that position.
void TfrmLeggIBestilling::fyllLeverandorer()
{
    ui->dblcLeverandor->addItem(QString());
    if (!Maindatamodule || !Maindatamodule->dbMain)
        return;
    QSqlQuery q = Maindatamodule->dbMain->exec(
        QStringLiteral("select le_id, le_navn::text from leverandor order by le_navn"));
    while (q.next())
        ui->dblcLeverandor->addItem(q.value(1).toString(), q.value(0));
}

void TfrmLeggIBestilling::SetLeverandor(int leId)
{
    const int i = ui->dblcLeverandor->findData(leId);
    // An unknown id gives i = -1, which selects the blank row and leaves m_leverandor at -1. A
    // real supplier is at row 1 or later, hence the test for i > 0.
    ui->dblcLeverandor->setCurrentIndex(std::max(i, 0));
    m_leverandor = i > 0 ? leId : -1;
}

// The article and its stock as the order line shows them; the quantity is the pending
// reorder quantity, taken once, else the line's.
void TfrmLeggIBestilling::visBeholdning()
{
    if (!OrdreDataModule || !OrdreDataModule->qryOrdrelinje->isActive() ||
        OrdreDataModule->qryOrdrelinje->isEmpty())
        return;
    platform::Dataset &l = *OrdreDataModule->qryOrdrelinje;
    auto f = [&l](const char *n) { return l.fieldByName(QString::fromLatin1(n)).asFloat(); };
    const QString vaId = l.fieldByName(QStringLiteral("OL_VA_ID")).asString();
    ui->dbtVarenummer->setText(vaId);
    ui->dbtVarenavn->setText(l.fieldByName(QStringLiteral("OL_NAVN")).asString());
    ui->dbtPaaLager->setText(tall(f("bh_antall")));
    ui->dbtIOrdre->setText(tall(f("iordre")));
    ui->dbtDisponibelt->setText(tall(f("Disponibelt")));
    const int avd =
        OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).asInteger();
    if (Maindatamodule && Maindatamodule->dbMain) {
        // What the department's purchase orders still have outstanding of the article.
        QSqlQuery q = Maindatamodule->dbMain->exec(
            QStringLiteral("select (select coalesce(sum(bl_bestilt - coalesce(bl_levert, 0)), 0)"
                           " from bestillinglinje join bestilling on be_id = bl_be_id"
                           " where bl_va_id = :va::citext and be_av_ku_id = :avd"
                           " and be_status in (0, 1, 2, 42)"
                           " and coalesce(bl_levert, 0) < bl_bestilt),"
                           " (select coalesce(va_minlager, 0) from vare where va_id = :va::citext)"),
            {{QStringLiteral("va"), vaId}, {QStringLiteral("avd"), avd}});
        if (q.next()) {
            ui->dbtIBestilling->setText(tall(q.value(0).toDouble()));
            ui->dbtMinLager->setText(tall(q.value(1).toDouble()));
        }
    }
    // Zero means that no reorder quantity is pending. Clearing the field afterwards keeps the
    // quantity from turning up again for another article. When there is no order line, the early
    // return above leaves it untouched.
    double antall = OrdreDataModule->fBestillingsantall;
    if (antall == 0)
        antall = f("OL_LEVERT");
    OrdreDataModule->fBestillingsantall = 0;
    // This format drops trailing zeros, so 2 is shown as 2 and not with two decimals like the
    // stock figures.
    ui->BestillAntallEdit->setText(QLocale().toString(antall, 'g', 15));
}

// There is no way back to the single-line form on the same dialog. The quantity set to 0 here is
// not read, since btnBestillClick skips it for a whole order.
void TfrmLeggIBestilling::VisSomHelOrdre()
{
    bLagBestillingAvOrdreDirekte = true;
    ui->gbBeholdning->hide();
    for (QWidget *w : {ui->lblVarenummer, ui->dbtVarenummer, ui->lblVarenavn, ui->dbtVarenavn})
        w->hide();
    ui->btnBestill->setText(QStringLiteral("Ok"));
    ui->gbArtikkel->setTitle(S("Opprett bestilling ut fra ordre"));
    setWindowTitle(S("Bestilling av varer basert på ordre"));
    ui->BestillAntallEdit->setText(QStringLiteral("0"));
}

void TfrmLeggIBestilling::btnBestillClick()
{
    // Both the text and the id are tested, so a name without a supplier id behind it is refused
    // too.
    if (ui->dblcLeverandor->currentText().trimmed().isEmpty() || m_leverandor < 0) {
        platform::showMessage(S("Du må velge en leverandør før du kan lage en bestilling."));
        return;
    }
    if (!BestillingDataModule || !OrdreDataModule)
        return;
    TBestillingDataModule &dm = *BestillingDataModule;
    platform::Dataset &o = *OrdreDataModule->tblOrdre;
    const QString orNr = o.fieldByName(QStringLiteral("OR_ORDRENUMMER")).asString();
    // Ties the purchase order to the customer order, for example "Ordrenr.: 1001 - AB12345".
    // Without a registration number the text ends after the dash.
    const QString fritekst = S("Ordrenr.: ") + orNr + QStringLiteral(" - ") +
                             o.fieldByName(QStringLiteral("OR_BILREGNR")).asString();
    double antall = 0;
    if (!bLagBestillingAvOrdreDirekte) {
        bool ok = false;
        // The user's locale is tried first, then a plain parse with commas turned into points.
        // With a Norwegian locale "2,5" passes the first and "2.5" the second, and both give 2.5.
        QString tekst = ui->BestillAntallEdit->text().trimmed();
        antall = QLocale().toDouble(tekst, &ok);
        if (!ok)
            antall = tekst.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) {
            platform::showMessage(S("Bestill antall må være et tall."));
            return;
        }
    }
    // A negative answer stops here with the dialog still open and BeId unchanged. This comes after
    // the input checks, so a mistyped quantity is reported before an order is chosen.
    const int valgt = dm.VelgApenBestilling(m_leverandor, iFraLager);
    if (valgt < 0)
        return;
    if (bLagBestillingAvOrdreDirekte) {
        BeId = dm.LagBestillingAvOrdre(valgt, m_leverandor, iFraLager, fritekst,
                                       o.fieldByName(QStringLiteral("OR_ID")).asInteger(), orNr);
        platform::showMessage(S("Bestilling i Molvex har fått bestillingsnummer: ") +
                              QString::number(BeId));
    } else {
        // Article, name and cost price are read from the row that is current at the click, while
        // the quantity comes from the edit field.
        platform::Dataset &l = *OrdreDataModule->qryOrdrelinje;
        BeId = dm.LeggVareIBestilling(valgt, m_leverandor, iFraLager, fritekst,
                                      l.fieldByName(QStringLiteral("OL_VA_ID")).asString(),
                                      l.fieldByName(QStringLiteral("OL_NAVN")).asString(), antall,
                                      l.fieldByName(QStringLiteral("OL_KOSTPRIS")).asFloat(), orNr);
    }
    accept();
}

// Accept and reject both end here, so after exec() Leverandor() gives -1 and only BeId tells what
// happened. The base call comes first because it emits the finished signals, whose directly
// connected slots can still read the supplier and the department.
void TfrmLeggIBestilling::done(int r)
{
    // The list's choice and the department are for one use.
    QDialog::done(r);
    m_leverandor = -1;
    iFraLager = -1;
}
