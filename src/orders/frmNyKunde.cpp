/*
 * Creates a customer in a modal window that borrows the global customer panel frmOrdrekunde
 * instead of having fields of its own. The constructor moves the panel in, Execute prepares a new
 * customer through FormShow before showing the window, and done runs FormClose once, which stores
 * what was typed, sets the sel fields and gives the panel back. Panel and window share the record
 * in OrdreDataModule's qryOrdreKunde, so that module must exist first.
 */
#include "frmNyKunde.h"

#include "OrdreDataModule.h"
#include "OrdreHusket.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmNyKunde.h"
#include "platform/utf8.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace platform;

TfrmNyKunde::TfrmNyKunde(QWidget *parent) : QDialog(parent), ui(new Ui::frmNyKunde)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_area = ui->pnlKundeOmraade;
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);

    if (!frmOrdrekunde)
        new TfrmOrdrekunde; // the global panel, kept for the program's life
    // Must be read before Show puts the panel in this window.
    m_forrigeForelder = frmOrdrekunde->parentWidget();
    frmOrdrekunde->Show(m_area);
}

TfrmNyKunde::~TfrmNyKunde()
{
    // The panel goes back even when the window was never closed properly.
    if (!m_lukket && frmOrdrekunde && frmOrdrekunde->parentWidget() == m_area) {
        // Left where it is, the panel would be deleted together with this window, as Qt deletes
        // children with their parent.
        frmOrdrekunde->hide();
        frmOrdrekunde->setParent(m_forrigeForelder, Qt::Widget);
    }
    delete ui;
}

bool TfrmNyKunde::Execute()
{
    FormShow();
    // FormClose runs for a rejected window too, so a customer may have been stored even when this
    // is false; selCustId tells.
    return prompts().execDialog(*this) == QDialog::Accepted;
}

void TfrmNyKunde::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (auto *e = frmOrdrekunde->findChild<QLineEdit *>(QStringLiteral("dbedKundeNavn")))
        if (!e->isHidden())
            e->setFocus();
}

void TfrmNyKunde::FormShow()
{
    TfrmOrdrekunde &p = *frmOrdrekunde;
    p.findChild<QLabel *>(QStringLiteral("lFakturaKunde"))->setText(S("Navn:"));
    p.bBisnodeKunde = bFromBisnode;
    selCustInvId = selCustId = -1;
    selCustName.clear();
    // Comes before the fields are filled, because the values below go into the new customer's
    // record.
    p.sbtnNewCustomerClick();
    p.findChild<QScrollArea *>(QStringLiteral("ScrollBox1"))
        ->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Query &kunde = *OrdreDataModule->qryOrdreKunde;
    auto *navn = p.findChild<QLineEdit *>(QStringLiteral("dbedKundeNavn"));
    if (bFromBisnode) {
        auto sett = [&kunde](const char *felt, const QString &verdi) {
            kunde.fieldByName(QString::fromLatin1(felt)).setValue(verdi);
        };
        sett("KU_NAVN", BisnodeKunde.KU_MOLVEXNAVN);
        sett("KU_ADRESSE1", BisnodeKunde.KU_ADDRESSE1);
        sett("KU_ADRESSE2", QString());
        // A blank postal code becomes 0000.
        sett("KU_PO_ID", BisnodeKunde.KU_PO_ID.trimmed().isEmpty() ? QStringLiteral("0000")
                                                                   : BisnodeKunde.KU_PO_ID);
        sett("KU_TELEFON", BisnodeKunde.KU_TELEFON);
        sett("KU_MOBIL", BisnodeKunde.KU_MOBIL);
        sett("KU_ORGNR", BisnodeKunde.KU_ORGANISASJONSNUMBER);
        navn->setText(BisnodeKunde.KU_MOLVEXNAVN);
    } else if (!Innstill().IN_AUTO_ENIRO().boolOr(false)) {
        const QString forslag = OrdreHusket().sNyOrdreKunde;
        if (!forslag.isEmpty()) {
            kunde.fieldByName(QStringLiteral("KU_NAVN")).setValue(forslag);
            navn->setText(forslag);
            // The cursor goes to the end, so the user can type on after the suggested name.
            navn->setCursorPosition(int(forslag.size()));
        }
    }
}

void TfrmNyKunde::done(int r)
{
    if (!m_lukket) {
        // Set before the call, so that FormClose isn't run again if done is entered once more.
        m_lukket = true;
        guarded([this] { FormClose(); });
    }
    QDialog::done(r);
}

void TfrmNyKunde::FormClose()
{
    TfrmOrdrekunde &p = *frmOrdrekunde;
    Query &kunde = *OrdreDataModule->qryOrdreKunde;
    auto *lagre = p.findChild<QPushButton *>(QStringLiteral("bbtnSaveCustomer"));
    // Storing the customer here gives the order no new terms.
    struct Flagg
    {
        // A destructor sets the flag back on each way out, exceptions included.
        ~Flagg()
        {
            OrdreHusket().bNyKundeFraOrdre = true;
        }
    } flagg;
    OrdreHusket().bNyKundeFraOrdre = false;
    // What is typed but not yet left belongs to the customer.
    Q_EMIT OrdreDataModule->dsOrdreKunde->updateRecord();
    // Read after updateRecord, or a name still being typed would count as missing.
    const bool harNavn =
        !kunde.fieldByName(QStringLiteral("KU_NAVN")).asString().trimmed().isEmpty();
    try {
        // Stores through the button's own handler, and only when the user could have pressed it; a
        // record still being edited afterwards is posted directly.
        if (harNavn && lagre->isEnabled() && !lagre->isHidden())
            p.bbtnSaveCustomerClick();
        if (harNavn && kunde.isEditing()) {
            OrdreDataModule->OppdaterBrukerIOrdre = false;
            kunde.post();
        }
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        // The error is shown but not passed on, since the steps below must still return the panel.
        showException(e);
    }
    if (kunde.state() == DatasetState::Insert) {
        // Never stored: no customer comes back.
        kunde.cancel();
    } else if (kunde.isActive() && !kunde.isEmpty() && harNavn) {
        selCustInvId = kunde.fieldByName(QStringLiteral("KU_FAKT_EIER_ID")).asInteger();
        selCustId = kunde.fieldByName(QStringLiteral("KU_ID")).asInteger();
        selCustName = kunde.fieldByName(QStringLiteral("KU_NAVN")).asString();
    }
    p.findChild<QLabel *>(QStringLiteral("lFakturaKunde"))->setText(S("Faktura til:"));
    p.findChild<QScrollArea *>(QStringLiteral("ScrollBox1"))
        ->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    p.bBisnodeKunde = false;
    p.hide();
    if (m_forrigeForelder)
        p.Show(m_forrigeForelder);
    else
        p.setParent(nullptr, Qt::Widget);
    // Show makes the panel visible in its old place, so it is hidden once more.
    p.hide();
}
