/*
 * Collects a mobile number and a message for an SMS and has the user confirm them; nothing is sent
 * here. ApneMottagere fills the recipient list, and choosing a row copies its number to the field
 * lcMottager, which can also be typed in. mMeldingChange holds the message to MaksTegn characters
 * and updates the counter. Execute returns true after btnSendClick has found both number and text
 * and the user has said yes. Startmelding and MedKode build message text without touching the
 * window.
 */
#include "frmNySMS.h"

#include "foundation/Maindatamodule.h"
#include "shared/Beskjedmeny.h"
#include "platform/Conversions.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmNySMS.h"
#include "platform/utf8.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTextCursor>

namespace {

// The invoice recipient and the vehicle user of every customer in the range that has
// a mobile number, by name.
const char *const kMottagere =
    "select ku_id, ku_navn::text as kunde, ku_mobil::text as mobil,\n"
    "       'Fakturamottager'::text as type\n"
    "  from kunde\n"
    " where ku_id between :p1 and :p2 and coalesce(ku_mobil::text, '') <> ''\n"
    "union all\n"
    "select ku_id, coalesce(ku_bruker_navn::text, '') || ' (' || rtrim(ku_navn::text) || ')',\n"
    "       ku_bruker_mobil::text, 'Bilbruker'::text\n"
    "  from kunde\n"
    " where ku_id between :p1 and :p2 and coalesce(ku_bruker_mobil::text, '') <> ''\n"
    " order by kunde";

} // namespace

TfrmNySMS::TfrmNySMS(QWidget *parent) : QDialog(parent), ui(new Ui::frmNySMS)
{
    ui->setupUi(this);
    lcMottagerList = ui->lcMottagerList;
    lcMottager = ui->lcMottager;
    mMelding = ui->mMelding;
    lmelding = ui->lmelding;
    btnSend = ui->btnSend;
    btnLukk = ui->btnLukk;

    // The query gets its SQL here but is opened in ApneMottagere, when the customer range is
    // known.
    qryGeneral = new platform::Query(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    qryGeneral->setObjectName(QStringLiteral("qryGeneral"));
    qryGeneral->setSql(S(kMottagere));
    // A shop's whole register may be listed: the rows come as the list scrolls.
    qryGeneral->setFetchOnDemand(true, 200);
    dsGeneral = new platform::DataSource(qryGeneral, this);

    m_model = new platform::DatasetModel(dsGeneral, this);
    m_model->setColumns({QStringLiteral("kunde"), QStringLiteral("mobil")});
    // A table as the drop-down shows name and number side by side, which the combo box's usual
    // one-column list cannot.
    auto *liste = new QTableView(lcMottagerList);
    liste->setObjectName(QStringLiteral("lcMottagerListListe"));
    liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste->verticalHeader()->hide();
    // The name takes what the number leaves of the list's width.
    liste->horizontalHeader()->setStretchLastSection(false);
    liste->horizontalHeader()->setMinimumSectionSize(80);
    liste->setWordWrap(false);
    lcMottagerList->setModel(m_model);
    lcMottagerList->setView(liste);
    // Column 1 is the mobile number, so that is what the closed combo box shows.
    lcMottagerList->setModelColumn(1);
    // Sizing to the contents would read every row.
    lcMottagerList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lcMottagerList->setMinimumContentsLength(14);
    lcMottagerList->installEventFilter(this);

    // "activated" comes only when the user chooses a row. Setting the index from code, as
    // ApneMottagere does, therefore leaves the number field untouched.
    connect(lcMottagerList, &QComboBox::activated, this,
            [this](int row) { platform::guarded([&] { lcMottagerListPropertiesChange(row); }); });
    KobleBeskjedmeny(mMelding);
    connect(mMelding, &QPlainTextEdit::textChanged, this,
            [this] { platform::guarded([&] { mMeldingChange(); }); });
    connect(btnSend, &QPushButton::clicked, this,
            [this] { platform::guarded([&] { btnSendClick(); }); });
    connect(btnLukk, &QPushButton::clicked, this, &QDialog::reject);
    // Writes the counter for the first time, before anything is typed.
    mMeldingChange();
}

TfrmNySMS::~TfrmNySMS()
{
    // Closed while the model and data source still exist; as children of the window they are
    // deleted after this body.
    qryGeneral->close();
    delete ui;
}

// Both ends of the range are included, so the same id twice lists one customer. A customer with
// both mobile numbers gets two rows, one as invoice recipient and one as vehicle user. May be
// called again: the query is closed before the new parameters are set.
void TfrmNySMS::ApneMottagere(int p1, int p2)
{
    qryGeneral->close();
    qryGeneral->setParam(QStringLiteral("p1"), p1);
    qryGeneral->setParam(QStringLiteral("p2"), p2);
    qryGeneral->open();
    qryGeneral->first();
    qryGeneral->fieldByName(QStringLiteral("kunde")).setDisplayLabel(QStringLiteral("Kunde"));
    qryGeneral->fieldByName(QStringLiteral("mobil")).setDisplayLabel(QStringLiteral("Mobil"));
    // The name takes what the number leaves of the list's width (the open resets them).
    if (auto *liste = qobject_cast<QTableView *>(lcMottagerList->view())) {
        liste->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        liste->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
        liste->setColumnWidth(1, 100);
    }
    // The list opens on its first row; the number is proposed by the caller.
    lcMottagerList->setCurrentIndex(qryGeneral->isEmpty() ? -1 : 0);
}

// Focus is put in the message field, so the user can start writing at once.
bool TfrmNySMS::Execute()
{
    mMelding->setFocus();
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

// The space is added only between two texts that both have content: "Hei" and "AB12345" give "Hei
// AB12345", while an empty part gives the other one unchanged.
QString TfrmNySMS::Startmelding(const QString &standardtekst, const QString &suffiks)
{
    if (suffiks.isEmpty())
        return standardtekst;
    if (standardtekst.isEmpty())
        return suffiks;
    return standardtekst + QLatin1Char(' ') + suffiks;
}

// Replaces each <KODE>, in upper or lower case, with the same code: the time to the minute
// followed by the number, in Base64. Twelve digits of time and an eight-digit number are 20 bytes
// and give 28 characters, the last a "=" that becomes "_". With a nine-digit number the 21 bytes
// need no padding. Text without the mark is returned as it is.
QString TfrmNySMS::MedKode(const QString &tekst, const QDateTime &naa, const QString &nummer)
{
    static const QString plass = QStringLiteral("<KODE>");
    if (!tekst.contains(plass, Qt::CaseInsensitive))
        return tekst;
    QString kode = QString::fromLatin1(
        (naa.toString(QStringLiteral("yyyyMMddHHmm")) + nummer).toUtf8().toBase64());
    kode.replace(QLatin1Char('='), QLatin1Char('_'));
    QString r = tekst;
    r.replace(plass, kode, Qt::CaseInsensitive);
    return r;
}

void TfrmNySMS::btnSendClick()
{
    // The converted number is used only for this test; the field keeps what was typed. A number
    // that converts to nothing counts as missing.
    if (Conversions::MakeValidPhoneNo(lcMottager->text()).isEmpty()) {
        platform::showMessage(S("Du må angi en mottager før du kan sende!"));
        lcMottager->setFocus();
        return;
    }
    if (mMelding->toPlainText().trimmed().isEmpty()) {
        platform::showMessage(S("Du må skrive en melding før du kan sende!"));
        mMelding->setFocus();
        return;
    }
    // Answering no leaves the dialog open with number and text in place.
    if (platform::askYesNo(S("Vil du sende denne SMS`en nå?")))
        accept();
}

void TfrmNySMS::mMeldingChange()
{
    // Removing text below fires textChanged again; the flag makes that inner call return at once.
    if (m_begrenser)
        return;
    int lengde = int(mMelding->toPlainText().size());
    if (lengde > MaksTegn) {
        // What was typed or pasted beyond the limit is taken out where it went in.
        m_begrenser = true;
        // Clears the flag also if something below throws; left set, it would switch off the limit
        // and the counter.
        const auto slutt = qScopeGuard([this] { m_begrenser = false; });
        QTextCursor c = mMelding->textCursor();
        const int over = lengde - MaksTegn;
        const int pos = c.position();
        // The cursor stands just after what was put in, so the excess is taken from there
        // backwards. If a paste ends at position 60 and the text is 3 too long, characters 57 to
        // 60 go, and the text after the cursor is kept.
        if (pos >= over) {
            c.setPosition(pos - over);
            c.setPosition(pos, QTextCursor::KeepAnchor);
        } else {
            // The cursor is nearer the start than the excess is long, so everything beyond the
            // limit is cut from the end instead.
            c.setPosition(MaksTegn);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        c.removeSelectedText();
        // textCursor() gave a copy; it has to be set back for the widget's own cursor to follow.
        mMelding->setTextCursor(c);
        lengde = int(mMelding->toPlainText().size());
    }
    lmelding->setText(S("Melding (%1 av %2 tegn)").arg(lengde).arg(MaksTegn));
}

// Ignores a row outside the query's rows and a closed query. The number copied here is the one
// btnSendClick tests, and it replaces whatever was typed before.
void TfrmNySMS::lcMottagerListPropertiesChange(int row)
{
    if (row < 0 || !qryGeneral->isActive() || row >= qryGeneral->rowCount())
        return;
    lcMottager->setText(
        qryGeneral->valueAt(row, qryGeneral->fieldByName(QStringLiteral("mobil"))).toString());
}

bool TfrmNySMS::eventFilter(QObject *watched, QEvent *event)
{
    // Delete empties the list's choice.
    if (watched == lcMottagerList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Only the list's choice is cleared; a number already copied to the field stays, since
        // setting the index from code does not fire "activated".
        lcMottagerList->setCurrentIndex(-1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
