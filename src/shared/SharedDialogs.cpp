/*
 * Gathers the prompts and small helpers that several windows share: message boxes, password
 * checks, reasons for orders, the search for duplicate customers, printer lookups and the picture
 * viewer. The yes/no functions return true when the caller may go on. Functions that need the
 * database reach it through db(), which raises an error when there is no connection. Reasons are
 * stored by one common routine for orders and order lines, and both duplicate checks use the same
 * customer search. PrinterNames gives the order that the index from FinnSkriverUtFraNavn refers
 * to.
 */
#include "SharedDialogs.h"

#include "ErrorLog.h"
#include "foundation/Credentials.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Hovedvindu.h"
#include "frmVisBilde.h"
#include "orders/Formular.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/prompt.h"
#include "platform/registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Checked at each call, so a missing connection becomes a readable platform::Error.
platform::Connection &db()
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen"));
    return *Maindatamodule->dbMain;
}

// A dialog of the password prompt, sized in dialog units of the application's font.
class PasswordDialog : public QDialog
{
public:
    PasswordDialog(const QString &caption, const QString &prompt, const QString &def)
    {
        setObjectName(QStringLiteral("PasswordInputBox"));
        setWindowTitle(caption);
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        setFont(QApplication::font());
        const QFontMetrics fm(font());
        // A horizontal dialog unit is a quarter of the average character width and a vertical one
        // an eighth of the font height. With an average of 6 pixels and a height of 16, hx(50) is
        // 75 and vy(14) is 28; the 0.5 rounds to the nearest pixel.
        const double avg = fm.horizontalAdvance(QStringLiteral(
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                           52.0;
        const auto hx = [avg](int units) { return int(units * avg / 4.0 + 0.5); };
        const auto vy = [&fm](int units) { return int(units * fm.height() / 8.0 + 0.5); };

        auto *label = new QLabel(prompt, this);
        label->setObjectName(QStringLiteral("lblPrompt"));
        label->setWordWrap(true);
        label->setMaximumWidth(hx(164));
        label->move(hx(8), vy(8));
        // A short prompt gets its own width plus 2 pixels; a long one is held to the width of the
        // input field and wraps. The height is derived from this width, so the width must be set
        // first.
        label->setFixedWidth(std::min(hx(164), fm.horizontalAdvance(prompt) + 2));
        label->setFixedHeight(label->heightForWidth(label->width()) > 0
                                  ? label->heightForWidth(label->width())
                                  : fm.height());

        edit = new QLineEdit(def, this);
        edit->setObjectName(QStringLiteral("edPassword"));
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        edit->setMaxLength(255);
        // The layout is built from the top down, each part placed below the one before.
        // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first free one,
        // and the 5 is the gap.
        edit->setGeometry(hx(8), label->geometry().bottom() + 1 + 5, hx(164),
                          edit->sizeHint().height());
        // With the default text selected, the first key typed replaces it.
        edit->selectAll();

        const int buttonsTop = edit->geometry().bottom() + 1 + 15;
        auto *ok = new QPushButton(QStringLiteral("Ok"), this);
        ok->setObjectName(QStringLiteral("btnOk"));
        ok->setDefault(true);
        ok->setGeometry(hx(38), buttonsTop, hx(50), vy(14));
        auto *cancel = new QPushButton(QStringLiteral("Avbryt"), this);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        cancel->setGeometry(hx(92), buttonsTop, hx(50), vy(14));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The height follows from the lowest button, so a prompt of several lines makes the whole
        // dialog taller.
        setFixedSize(hx(180), ok->geometry().bottom() + 1 + 13);
    }

    // Owned by the dialog as its child widget. PasswordInputBox reads it after the dialog has
    // closed, while the dialog object still exists.
    QLineEdit *edit;

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        // Centres on the full screen area. This happens at show time, when the dialog knows its
        // screen and has its final size.
        if (const QScreen *s = screen())
            move(s->geometry().center() - rect().center());
        edit->setFocus();
    }
};

// Replaces the reason of one order or order line. Delete and insert share a transaction, so a
// failing insert also brings the old reason back. The statements must use the parameters :id and
// :gr. The reason id is handed back so that callers can return it directly.
int recordReason(const QString &deleteSql, const QString &insertSql, int reasonId, int id)
{
    platform::Connection &c = db();
    platform::Transaction t(c);
    c.exec(deleteSql, {{QStringLiteral("id"), id}});
    c.exec(insertSql, {{QStringLiteral("gr"), reasonId}, {QStringLiteral("id"), id}});
    t.commit();
    return reasonId;
}

// Active customers with exactly this name and postcode, as "id, name, postcode place".
QList<QPair<QString, int>> sameCustomers(const QString &name, const QString &postcode)
{
    // The left join keeps customers whose postcode is missing from poststed; their place is then
    // blank. The sorting matters to SjekkOmKundeIkkeEksisterer, which takes the last row as the
    // one with the highest number.
    QSqlQuery q = db().exec(
        QStringLiteral("select ku_id || ', ' || ku_navn || ', ' || coalesce(ku_po_id, '') || ' ' "
                       "|| coalesce(po_navn, '') as tekst, ku_id "
                       "from kunde left join poststed on ku_po_id = po_id "
                       "where ku_status = 1 and ku_navn = :navn and ku_po_id = :postnr "
                       "order by ku_id"),
        {{QStringLiteral("navn"), name}, {QStringLiteral("postnr"), postcode}});
    QList<QPair<QString, int>> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toInt()});
    return rows;
}

const QString DuplicateHeading = QStringLiteral(
    "Kunden du vil opprette eksisterer kanskje allerede! Følgende kunder finnes allerede, vil "
    "du likevel opprette ny kunde?");

} // namespace

namespace SharedDialogs {

bool MolvexMessageDlg(const QString &sHeading, const QString &sMelding, TMsgDlgType DlgType)
{
    TfrmConfirmDialog dlg(HovedvinduWidget());
    return dlg.Execute(sHeading, sMelding, QString(), mrNone, DlgType, true, false, false);
}

bool MolvexMessageDlgBareOkBtn(const QString &sHeading, const QString &sMelding,
                               TMsgDlgType DlgType, bool bOkBtn, const QString &sFontName,
                               bool bUseMemo)
{
    TfrmConfirmDialog dlg(HovedvinduWidget());
    // Execute takes the memo flag before the OK-button flag, the reverse of this function's own
    // parameters. Both are bool, so the compiler would not notice a swap.
    return dlg.Execute(sHeading, sMelding, sFontName, mrNone, DlgType, true, bUseMemo, bOkBtn);
}

bool EgenDefinertAdvarsel(const QString &sHeading, const QString &sMelding)
{
    return MolvexMessageDlg(sHeading, sMelding, TMsgDlgType::mtWarning);
}

QString PasswordInputBox(const QString &ACaption, const QString &APrompt, const QString &ADefault)
{
    PasswordDialog dlg(ACaption, APrompt, ADefault);
    // Cancelling returns the default, so a caller cannot tell it from an accepted, unchanged text.
    // The password checks pass an empty default and therefore see a cancelled prompt as an empty
    // entry.
    if (platform::prompts().execDialog(dlg) == QDialog::Accepted)
        return dlg.edit->text();
    return ADefault;
}

bool SystemPasswordOk(const QString &sEkstraMelding)
{
    const QString stored = InnstillLagret(&db()).IN_ADM_PASSORD().text();
    // With no password stored the function is open to all, and no prompt is shown.
    if (stored.isEmpty())
        return true;
    const QString entered = PasswordInputBox(QStringLiteral("System passord") + sEkstraMelding,
                                             QStringLiteral("Angi system passord"), QString());
    // A cancelled or empty prompt ends quietly, without the message about a wrong password.
    if (entered.isEmpty())
        return false;
    if (!Credentials::AdminPasswordMatches(entered, stored)) {
        platform::showMessage(QStringLiteral("Feil passord!"));
        return false;
    }
    // A stored value that is not yet a hash is replaced by the hash of what was just entered. This
    // can only be done here, after the match, when the entry is known to be right.
    if (!Credentials::IsAdminPasswordHash(stored))
        db().exec(QStringLiteral("update innstill set in_adm_passord = :h"),
                  {{QStringLiteral("h"), Credentials::HashAdminPassword(entered)}});
    return true;
}

// This password is stored encrypted and not as a hash, so it is decrypted and compared as text.
// Unlike in SystemPasswordOk, an empty entry gets no special treatment and goes through the same
// comparison.
bool AutoDataPasswordOk()
{
    const QString stored = InnstillLagret(&db()).IN_AUTODATA_PASSORD().text();
    if (stored.isEmpty())
        return true;
    const QString entered =
        PasswordInputBox(QStringLiteral("Autodata bestillings passord"),
                         QStringLiteral("Angi Autodata bestillings passord"), QString());
    // A value this installation cannot open matches nothing.
    const std::optional<QString> clear =
        Credentials::Decrypt(Credentials::AutodataPasswordColumn, stored);
    if (!clear || entered != *clear) {
        platform::showMessage(QStringLiteral("Feil passord!"));
        return false;
    }
    return true;
}

int OppgiOrdreGrunn(TGrunnType GrType, int OR_ID)
{
    TfrmOppgiGrunn dlg(HovedvinduWidget());
    const int reason = dlg.Execute(int(GrType));
    // A negative result means that no reason was chosen. Nothing is written then, and a reason
    // stored earlier stays.
    if (reason < 0)
        return -1;
    return recordReason(
        QStringLiteral("delete from ordregrunn where og_or_id = :id"),
        QStringLiteral("insert into ordregrunn (og_gr_id, og_or_id) values (:gr, :id)"), reason,
        OR_ID);
}

// Works as OppgiOrdreGrunn does, but for a single order line with its own table, so an order and
// its lines can carry different reasons.
int OppgiOrdrelinjeGrunn(TGrunnType GrType, int OL_ID)
{
    TfrmOppgiGrunn dlg(HovedvinduWidget());
    const int reason = dlg.Execute(int(GrType));
    if (reason < 0)
        return -1;
    return recordReason(
        QStringLiteral("delete from ordrelinjegrunn where olg_ol_id = :id"),
        QStringLiteral("insert into ordrelinjegrunn (olg_gr_id, olg_ol_id) values (:gr, :id)"),
        reason, OL_ID);
}

bool SjekkOmKundeIkkeEksisterer(const TVCard &vCard, platform::Dataset *KundeDataset,
                                const QString &KundeNavnFelt, const QString &sTelefonNr,
                                int &FunnetKundeId)
{
    // Set first, so the caller gets -1 on every path that finds no duplicate, including the edit
    // question below.
    FunnetKundeId = -1;
    // A customer being edited is to be overwritten, not created, so only that is confirmed and no
    // search for duplicates is made.
    if (KundeDataset && KundeDataset->state() == platform::DatasetState::Edit)
        return platform::askYesNo(
            QStringLiteral("Vil du endre eksisterende kunde: ") +
            KundeDataset->fieldByName(KundeNavnFelt).asString() +
            QStringLiteral(" med nye data fra Eniro basert på telefonnummer ") + sTelefonNr +
            QStringLiteral("?"));

    QString name;
    const QString first = vCard.FirstName.trimmed();
    if (!first.isEmpty()) {
        // The name must be built in the order in which the shop stores names, or the exact
        // comparison finds nothing: with the setting at 1 it is surname first, otherwise first
        // name first. A card without a first name uses SurName alone.
        const bool surnameFirst = InnstillLagret(&db()).IN_ENIRO_ETTERNAVN().intOr(0) == 1;
        name = surnameFirst ? vCard.SurName + QLatin1Char(' ') + vCard.FirstName
                            : vCard.FirstName + QLatin1Char(' ') + vCard.SurName;
    } else {
        name = vCard.SurName;
    }
    name = name.trimmed();
    // A card without an address is searched under "0000", so it matches only customers stored with
    // that postcode.
    const QString postcode = vCard.Addresses.isEmpty()
                                 ? QStringLiteral("0000")
                                 : vCard.Addresses.first().PostalCode.trimmed();

    const auto rows = sameCustomers(name, postcode);
    if (rows.isEmpty())
        return true;
    // The customer with the highest id is reported. It is set before the question, so it holds an
    // id even when the user answers yes to creating a new customer; the return value decides.
    FunnetKundeId = rows.last().second;
    QString text = DuplicateHeading + QStringLiteral("\n\n");
    for (const auto &r : rows)
        text += r.first + QLatin1Char('\n');
    return platform::askYesNo(text);
}

// The check for a customer typed in by hand. The name and postcode are compared exactly as given,
// without trimming, and no id is returned: the user is told to search for the existing customer
// instead.
bool SjekkOmKundeIkkeEksistererManuell(const QString &sNyKunde, const QString &sNyPostnummer,
                                       platform::Dataset *KundeDataset)
{
    (void)KundeDataset;
    const auto rows = sameCustomers(sNyKunde, sNyPostnummer);
    if (rows.isEmpty())
        return true;
    QString text = DuplicateHeading + QStringLiteral("\n\n");
    for (const auto &r : rows)
        text += r.first + QLatin1Char('\n');
    text +=
        QLatin1Char('\n') +
        QStringLiteral("Velger du NO, må du søke frem kunden du vil bruke etterpå på vanlig måte!");
    return platform::askYesNo(text);
}

void WriteToErrorLog(const QString &sMessage)
{
    ErrorLog::write(sMessage);
}

QStringList PrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

int FinnSkriverUtFraNavn(const QString &SkriverNavn)
{
    QString name = SkriverNavn;
    const int paren = int(name.indexOf(QLatin1Char('(')));
    // Drops the bracket, the character before it and all that follows: in "Kasse (Kontor)" the
    // bracket is at 6, so left(5) gives "Kasse". A bracket at position 0 or 1 leaves an empty
    // name, which is turned down below.
    if (paren >= 0)
        name = name.left(std::max(0, paren - 1)).trimmed();
    // An empty name would be contained in every printer's name.
    if (name.isEmpty())
        return -1;
    const QStringList printers = PrinterNames();
    // The first printer containing the name wins, so "Kasse" also finds "Kasse 2" if that comes
    // earlier. The index counts in a list fetched just now and holds only while the set of
    // printers is unchanged.
    for (int i = 0; i < printers.size(); ++i)
        if (printers.at(i).contains(name, Qt::CaseInsensitive))
            return i;
    return -1;
}

void FillBinLists(QComboBox &combo)
{
    // The print system's paper sources of the current printer: CUPS names them in the
    // printer's "InputSlot" option ("InputSlot/Media Source: *Auto Tray1 Tray2").
    const QString printer = QPrinterInfo::defaultPrinter().printerName();
    if (printer.isEmpty())
        return;
    QProcess lp;
    lp.start(QStringLiteral("lpoptions"), {QStringLiteral("-p"), printer, QStringLiteral("-l")});
    // Blocks the caller for at most five seconds. A program that is missing, too slow or failing
    // leaves the list as it was.
    if (!lp.waitForFinished(5000) || lp.exitCode() != 0)
        return;
    QStringList names;
    const QStringList lines =
        QString::fromLocal8Bit(lp.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("InputSlot")))
            continue;
        const QString values = line.section(QLatin1Char(':'), 1);
        for (QString v : values.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The star marks the current choice and is not part of the name: "*Auto Tray1 Tray2"
            // gives "Auto", "Tray1" and "Tray2".
            if (v.startsWith(QLatin1Char('*')))
                v.remove(0, 1);
            names << v.left(24);
        }
    }
    // The list is cleared only further down, once there are names to put in, so earlier entries
    // survive when no paper source is found.
    if (names.isEmpty())
        return;
    // Each number is the position of the name in the list, so number i belongs to item i of the
    // combo box; both must keep the same order.
    QVector<int> numbers;
    for (int i = 0; i < names.size(); ++i)
        numbers << i;
    if (Hovedvindu)
        SettBinNumbers(numbers);
    combo.clear();
    combo.addItems(names);
}

int FinnAnsattVerdi(const QString &Felt, const QString &Where)
{
    QSqlQuery q = db().exec(QStringLiteral("select ") + Felt +
                            QStringLiteral(" from ansatt where ") + Where + QStringLiteral(" "));
    // No matching row and a null value both give 0, which a caller cannot tell from a stored 0.
    // Only the first row is read.
    if (!q.next() || q.value(0).isNull())
        return 0;
    return q.value(0).toInt();
}

void SlettRegistryKey(const QString &RegKey)
{
    platform::Registry registry;
    registry.deleteKey(RegKey);
    registry.sync();
}

// True when the focus is on an item view or inside a cell editor. Qt places such editors in the
// view's viewport, so the widget with the focus is often not the view itself.
bool IscxGridFocused()
{
    const QWidget *w = QApplication::focusWidget();
    if (!w)
        return false;
    if (qobject_cast<const QAbstractItemView *>(w))
        return true;
    // Climbs from the focused widget, because an editor may consist of several nested widgets. At
    // each step up is the possible viewport and its parent the possible view; a parent that is a
    // view is not enough, up must really be its viewport.
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        const QWidget *up = p->parentWidget();
        const auto *view =
            up ? qobject_cast<const QAbstractItemView *>(up->parentWidget()) : nullptr;
        if (view && up == view->viewport())
            return true;
    }
    return false;
}

// The name is fixed, so each call gives the same path, and a later use meets the file of an
// earlier one. GetTempFile2 has a different name so that both files can exist together.
QString GetTempFile()
{
    return platform::installationPath(QStringLiteral("wordflette.tmp"));
}

QString GetTempFile2()
{
    return platform::installationPath(QStringLiteral("wordflette2.tmp"));
}

void VisBilde(const QString &ImageFileName, int X, int Y)
{
    (void)X;
    (void)Y;
    TfrmVisBilde viewer(HovedvinduWidget());
    viewer.Execute(ImageFileName);
}

} // namespace SharedDialogs
