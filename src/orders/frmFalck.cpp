/*
 * Lets the user complete a registration held in the caller's dataset, then opens a web page with
 * the values as parameters in the address. The address of the page and its pass phrase are kept in
 * the registry, the phrase in protected form. Sending goes in a fixed order: commit the edits,
 * check the required values, build the address, save the row and open the browser. A row with
 * status 2 counts as sent and is shown locked.
 */
#include "frmFalck.h"

#include "platform/Conversions.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/protect.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "ui_frmFalck.h"
#include "platform/utf8.h"

#include <QDateTime>

using namespace platform;

namespace {

// Reading and writing share these names. Changing one makes values already stored under the old
// name read as missing.
const QString kNokkel = QStringLiteral("Viking");
const QString kAdresse = QStringLiteral("Adresse");
const QString kPassfrase = QStringLiteral("Passfrase");
const QString kSlot = QStringLiteral("VikingPassfrase");

// The values that must all be filled in before the registration can be sent.
const char *const kPaakrevd[] = {
    "FALCK_DATO_OPPRETTET", "Falck_RegistrationNumber", "Falck_CarBrand",     "Falck_CarModel",
    "Falck_HomeDealerName", "Falck_HomeDealerOrgId",    "Falck_Firstname",    "Falck_LastName",
    "Falck_AddressInsured", "Falck_ZipInsured",         "Falck_PlaceInsured", "Falck_PhoneInsured"};

QString statusTekst(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("Ny registrering.");
    case 1:
        return QStringLiteral("Registrert / ikke sendt inn.");
    case 2:
        return S("Sendt inn, og låst for redigering her.");
    // An unknown status gives an empty text and leaves the form open for editing, since only 2
    // locks it.
    default:
        return QString();
    }
}

} // namespace

TVikingOppsett LesVikingOppsett()
{
    Registry reg;
    TVikingOppsett o;
    o.Adresse = reg.stringOr(kNokkel, kAdresse, QString()).trimmed();
    // The phrase is used exactly as stored, while the address is trimmed both here and on saving.
    // Spaces around a phrase may belong to it.
    o.Passfrase = protect::unprotectSecret(kSlot, reg.stringOr(kNokkel, kPassfrase, QString()));
    return o;
}

void LagreVikingOppsett(const TVikingOppsett &oppsett)
{
    Registry reg;
    reg.writeString(kNokkel, kAdresse, oppsett.Adresse.trimmed());
    reg.writeString(kNokkel, kPassfrase, protect::protectSecret(kSlot, oppsett.Passfrase));
    reg.sync();
}

// An empty QUrl means failure, with the reason in feil when the caller passed one; a null pointer
// is allowed.
QUrl VikingRegistreringsside(const TVikingOppsett &oppsett, Query &falck, QString *feil)
{
    auto nei = [feil](const QString &grunn) {
        if (feil)
            *feil = grunn;
        return QUrl();
    };
    // The pass phrase travels in the address, so only to a verified partner page.
    const QUrl side(oppsett.Adresse, QUrl::StrictMode);
    // The parameters are appended as plain text starting with "?", so the address must not have a
    // query already. A fragment is refused because browsers do not send what follows "#", and
    // every parameter would be lost there.
    if (oppsett.Adresse.isEmpty() || !side.isValid() ||
        side.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        side.host().isEmpty() || side.hasQuery() || side.hasFragment())
        return nei(S("Adressen til registreringssiden er ikke satt opp, eller den er ikke en "
                     "sikker (https) adresse."));
    if (oppsett.Passfrase.isEmpty())
        return nei(S("Passordfrasen for registreringssiden er ikke satt opp."));

    // Trims and encodes each value, so an "&" in a dealer name stays part of the name and does not
    // start a new parameter.
    auto v = [&falck](const char *name) {
        return Conversions::MakeUrl(
            falck.fieldByName(QString::fromLatin1(name)).asString().trimmed());
    };
    QString adresse = oppsett.Adresse;
    adresse += QStringLiteral("?RegistrationNumber=") + v("Falck_RegistrationNumber");
    adresse += QStringLiteral("&FirstName=") + v("Falck_Firstname");
    adresse += QStringLiteral("&LastName=") + v("Falck_LastName");
    adresse += QStringLiteral("&AddressInsured=") + v("Falck_AddressInsured");
    adresse += QStringLiteral("&ZipInsured=") + v("Falck_ZipInsured");
    adresse += QStringLiteral("&PlaceInsured=") + v("Falck_PlaceInsured");
    adresse += QStringLiteral("&PhoneInsured=") + v("Falck_PhoneInsured");
    // Year, month and day without separators: 5 March ends in 0305.
    adresse += QStringLiteral("&PolicyStart=") +
               Conversions::MakeUrl(falck.fieldByName(QStringLiteral("FALCK_DATO_OPPRETTET"))
                                        .asDateTime()
                                        .toString(QStringLiteral("yyyyMMdd")));
    adresse += QStringLiteral("&WarrantyPeriod=12");
    adresse += QStringLiteral("&CarBrand=") + v("Falck_CarBrand");
    adresse += QStringLiteral("&CarModel=") + v("Falck_CarModel");
    adresse += QStringLiteral("&BusinessName=") + v("Falck_HomeDealerName");
    adresse += QStringLiteral("&OrgId=") + v("Falck_HomeDealerOrgId");
    // Encoded as well: letters and digits stay as they are, and a phrase holding "&"
    // or "#" cannot add parameters of its own.
    adresse += QStringLiteral("&Passphrase=") + Conversions::MakeUrl(oppsett.Passfrase);
    // The values are encoded already, so the text is read as encoded and not encoded again. Strict
    // mode rejects a malformed address where the tolerant one would try to repair it.
    const QUrl url = QUrl::fromEncoded(adresse.toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        return nei(S("Adressen til registreringssiden er ugyldig."));
    return url;
}

// The dataset is held by reference and must outlive the dialog. The binders are collected so that
// btnSendClick can commit them together.
TfrmFalck::TfrmFalck(Query &qryFalck, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmFalck), m_falck(qryFalck)
{
    ui->setupUi(this);
    dsFalck = new DataSource(&m_falck, this);
    dsFalck->setObjectName(QStringLiteral("dsFalck"));
    m_binders.push_back(
        bindDateEdit(ui->edFALCK_DATO_OPPRETTET, dsFalck, QStringLiteral("FALCK_DATO_OPPRETTET")));
    const std::pair<QLineEdit *, const char *> felt[] = {
        {ui->edFalck_Firstname, "Falck_Firstname"},
        {ui->edFalck_LastName, "Falck_LastName"},
        {ui->edFalck_AddressInsured, "Falck_AddressInsured"},
        {ui->edFalck_ZipInsured, "Falck_ZipInsured"},
        {ui->edFalck_PlaceInsured, "Falck_PlaceInsured"},
        {ui->edFalck_PhoneInsured, "Falck_PhoneInsured"},
        {ui->edFalck_CarBrand, "Falck_CarBrand"},
        {ui->edFalck_CarModel, "Falck_CarModel"}};
    for (const auto &[edit, name] : felt)
        m_binders.push_back(bindLineEdit(edit, dsFalck, QString::fromLatin1(name)));
    connect(ui->btnSend, &QPushButton::clicked, this,
            [this] { guarded([this] { btnSendClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this,
            [this] { guarded([this] { btnAvbrytClick(); }); });
    connect(ui->btnSlett, &QPushButton::clicked, this,
            [this] { guarded([this] { btnSlettClick(); }); });
    // Runs once, during construction, so the texts and the lock reflect the row as it was when the
    // dialog was made.
    guarded([this] { FormShow(); });
}

TfrmFalck::~TfrmFalck()
{
    delete ui;
}

bool TfrmFalck::sendt() const
{
    Field *status = m_falck.findField(QStringLiteral("FALCK_STATUS"));
    // A missing status field, a closed dataset or no row all count as not sent.
    return m_falck.isActive() && !m_falck.isEmpty() && status && status->asInteger() == 2;
}

void TfrmFalck::FormShow()
{
    auto tekst = [this](const char *name) {
        Field *f = m_falck.findField(QString::fromLatin1(name));
        return f && m_falck.isActive() && !m_falck.isEmpty() ? f->asString() : QString();
    };
    ui->lblFalck_RegistrationNumber->setText(tekst("Falck_RegistrationNumber"));
    ui->lblFalck_HomeDealerName->setText(tekst("Falck_HomeDealerName"));
    ui->lblFalck_HomeDealerOrgId->setText(tekst("Falck_HomeDealerOrgId"));
    Field *status = m_falck.findField(QStringLiteral("FALCK_STATUS"));
    ui->lblStatusTekst->setText(status && m_falck.isActive() && !m_falck.isEmpty()
                                    ? statusTekst(status->asInteger())
                                    : QString());
    // In a sent row the Send button becomes the way to close, through the first test in
    // btnSendClick; the other two buttons are hidden.
    const bool laast = sendt();
    ui->pnlData->setEnabled(!laast);
    ui->btnSlett->setVisible(!laast);
    ui->btnAvbryt->setVisible(!laast);
    ui->btnSend->setText(laast ? QStringLiteral("Lukk") : QStringLiteral("Send"));
}

void TfrmFalck::btnSendClick()
{
    if (sendt()) {
        accept(); // sent before: nothing is sent again
        return;
    }
    // The required values are read from the dataset, so text still in the edits has to be moved
    // there first. A value that is refused stops the sending.
    for (FieldBinder *b : m_binders)
        if (!b->commit())
            return;
    // The list also holds values shown only as labels, such as the registration number and the
    // dealer. If one of those is empty, it cannot be filled in from this form. Spaces alone count
    // as empty.
    for (const char *name : kPaakrevd)
        if (m_falck.fieldByName(QString::fromLatin1(name)).asString().trimmed().isEmpty()) {
            showMessage(S("Alle felt må være fylt ut før skjemaet kan sendes!"));
            return;
        }
    QString feil;
    // The setup is read at every click, so a corrected address works without reopening the form.
    // The address is built before the row is saved: if it fails, the changes are still pending and
    // can be cancelled.
    const QUrl side = VikingRegistreringsside(LesVikingOppsett(), m_falck, &feil);
    if (side.isEmpty()) {
        showMessage(feil);
        return;
    }
    // Saved before the browser is opened, which is what the error text below relies on. After such
    // an error the form stays open for another try, but Cancel no longer takes back what was
    // saved.
    if (m_falck.isEditing())
        m_falck.post();
    if (!launcher().openUrl(side)) {
        showMessage(S("Klarte ikke å åpne registreringssiden i nettleseren. Registreringen er "
                      "lagret, men ikke sendt."));
        return;
    }
    // What happened here is that the page was opened; the registration itself is
    // completed and confirmed there.
    showInformation(S("Registreringssiden er åpnet i nettleseren. Fullfør registreringen "
                      "der."));
    accept();
}

void TfrmFalck::btnAvbrytClick()
{
    if (m_falck.isEditing())
        m_falck.cancel();
    reject();
}

void TfrmFalck::btnSlettClick()
{
    // Pending changes are dropped first, so the delete does not meet a row in the middle of an
    // edit. The dialog then ends as rejected, and the caller cannot tell a deletion from a cancel.
    if (m_falck.isEditing())
        m_falck.cancel();
    if (m_falck.isActive() && !m_falck.isEmpty())
        m_falck.deleteRecord();
    reject();
}

bool VisFalckDialog(Query &qryFalck, QWidget *parent)
{
    TfrmFalck dlg(qryFalck, parent);
    // True when the page was opened, and also when an already sent registration was closed with
    // its button.
    return prompts().execDialog(dlg) == QDialog::Accepted;
}
