/*
 * Runs SQL typed by the user on the main database connection and shows what comes back. Text goes
 * one of two ways: RunQuery sends it as a single statement and copies the result into qryScript,
 * the item model behind the grid, while the update and compression handlers pass lines to
 * ExecuteMultipleSQL and leave the grid empty. ExportTo reads that model and not the database, so
 * a spreadsheet holds what the last query left there. The handlers that run SQL catch their own
 * failures and report them in two steps, a general message and then the server's text.
 */
#include "frmSqlScript.h"

#include "Maindatamodule.h"
#include "Program.h"
#include "foundation/Installasjon.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"
#include "ui_frmSqlScript.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStandardPaths>

namespace {

const QString kScriptFailed =
    QStringLiteral("Scriptet ditt inneholder feil. Korriger scriptet, og kjør på nytt!");

// Checks the data module, its connection and the open state in that order, so a caller gets a
// readable error instead of a null dereference. The connection stays the data module's own;
// callers fetch the reference anew and do not keep it.
platform::Connection &dbMain()
{
    if (!Maindatamodule || !Maindatamodule->dbMain || !Maindatamodule->dbMain->isOpen())
        throw platform::Error(QStringLiteral("Molvex har ingen forbindelse med databasen."));
    return *Maindatamodule->dbMain;
}

// The server's text without the driver's decorations.
QString errorText(const std::exception &e)
{
    if (const auto *err = dynamic_cast<const platform::Error *>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

// The Part's message first, then the server's own text, as the window reports failures.
void reportFailure(const QString &message, const std::exception &e)
{
    platform::showMessage(message);
    platform::showError(errorText(e));
}

} // namespace

TfrmSqlScript::TfrmSqlScript(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmSqlScript), pmGrid(new QMenu(this)),
      qryScript(new QStandardItemModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSqlScript"));
    ui->NavDbGrid1->setModel(qryScript);
    ui->btnKomprimer->setVisible(TWorkingMode::FromRegistry().StandardInstalled);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    QAction *exportAction = pmGrid->addAction(QStringLiteral("Eksporter til Excel"));
    exportAction->setObjectName(QStringLiteral("miEksporterTilExcel"));
    // An installation without a PrivPath of its own exports to the user's documents folder.
    PrivPath = !Installasjon().PrivPath.isEmpty()
                   ? Installasjon().PrivPath
                   : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    connect(ui->btnKjor, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnKjorClick(); }); });
    connect(ui->btnKjorOppdat, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnKjorOppdatClick(); }); });
    connect(ui->btnKomprimer, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnKomprimerClick(); }); });
    connect(ui->btnLukk, &QPushButton::clicked, this, &QDialog::accept);
    connect(exportAction, &QAction::triggered, this,
            [this] { platform::guarded([this] { EksporterTilExcelClick(); }); });
    // For a scroll area such as the grid the position comes in viewport coordinates, hence the
    // mapping through viewport() and not through the grid itself.
    connect(ui->NavDbGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        pmGrid->popup(ui->NavDbGrid1->viewport()->mapToGlobal(pos));
    });
}

TfrmSqlScript::~TfrmSqlScript()
{
    delete ui;
}

void TfrmSqlScript::RunQuery(const QString &sql)
{
    // Cleared before the statement is sent, so a failing script leaves an empty grid and not the
    // former result.
    qryScript->clear();
    // Sent as typed, unprepared: the driver's placeholder rewriting would change ":x".
    QSqlQuery q(dbMain().database());
    // The loop below reads the rows once from first to last, so nothing has to be kept for going
    // back.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw platform::Connection::translate(q.lastError());
    // The grid gets one column per field of the result, none for a statement without rows.
    const QSqlRecord rec = q.record();
    QStringList headers;
    for (int i = 0; i < rec.count(); ++i)
        headers << rec.fieldName(i);
    qryScript->setColumnCount(int(headers.size()));
    qryScript->setHorizontalHeaderLabels(headers);
    while (q.next()) {
        QList<QStandardItem *> row;
        for (int i = 0; i < rec.count(); ++i) {
            auto *item = new QStandardItem;
            // The value keeps its own type in the item; ExportTo reads the same role back, so
            // numbers and dates are not turned into text here.
            item->setData(q.value(i), Qt::DisplayRole);
            item->setEditable(false);
            row << item;
        }
        qryScript->appendRow(row);
    }
}

void TfrmSqlScript::btnKjorClick()
{
    try {
        RunQuery(ui->mSqlScript->toPlainText());
    } catch (const std::exception &e) {
        reportFailure(kScriptFailed, e);
    }
}

void TfrmSqlScript::btnKjorOppdatClick()
{
    // The old result goes before the question is asked, so the grid is empty also when the answer
    // is no.
    qryScript->clear();
    if (!platform::askYesNo(QStringLiteral("Du er i ferd med å endre data! Pass på at du har en "
                                           "sikkerhetskopi av dataene! Vil du fortsette?")))
        return;
    try {
        // Called only for its exception: without a data module dbMain() throws, and the null
        // pointer below is never used.
        if (!Maindatamodule)
            dbMain();
        // Each batch stands on its own: the ones before a failing batch stay done.
        Maindatamodule->ExecuteMultipleSQL(ui->mSqlScript->toPlainText().split(QLatin1Char('\n')));
        platform::showMessage(QStringLiteral("Script utført uten feil."));
    } catch (const std::exception &e) {
        reportFailure(kScriptFailed, e);
    }
}

void TfrmSqlScript::btnKomprimerClick()
{
    if (!platform::askYesNo(
            QStringLiteral("Vil du komprimere Molvex databasen din nå? Dette kan ta "
                           "litt tid. Ikke avbryt operasjonen før den er ferdig!!")))
        return;
    // The vehicle register is a schema of the shop database, so one VACUUM covers both;
    // FULL gives the space back to the system, as shrinking did.
    const QStringList lines{QStringLiteral("VACUUM (FULL, ANALYZE)"), QStringLiteral("go")};
    // The script box now shows the very lines that are run; whatever was typed there is gone once
    // the user has said yes.
    ui->mSqlScript->setPlainText(lines.join(QLatin1Char('\n')));
    qryScript->clear();
    try {
        if (!Maindatamodule)
            dbMain();
        // PostgreSQL refuses VACUUM inside a transaction block, so this batch has to run outside
        // one.
        Maindatamodule->ExecuteMultipleSQL(lines);
        platform::showMessage(QStringLiteral("Komprimering er ferdig utført uten feil."));
    } catch (const std::exception &e) {
        reportFailure(
            QStringLiteral("Komprimeringen feilet! Noter feilmelding som kommer etter denne, "
                           "og kontakt programvareleverandør!"),
            e);
    }
}

void TfrmSqlScript::ExportTo(const QString &fileName) const
{
    QFile::remove(fileName);
    platform::XlsxSheet sheet(fileName);
    for (int c = 0; c < qryScript->columnCount(); ++c)
        sheet.cell(0, c, qryScript->headerData(c, Qt::Horizontal).toString());
    // Row 0 of the sheet holds the column names, so model row r lands on sheet row r + 1: a result
    // of 3 rows fills rows 0 to 3. RunQuery puts an item in each cell, which is why item(r, c) can
    // be used without a null check.
    for (int r = 0; r < qryScript->rowCount(); ++r)
        for (int c = 0; c < qryScript->columnCount(); ++c)
            sheet.cell(r + 1, c, qryScript->item(r, c)->data(Qt::DisplayRole));
    sheet.close();
}

void TfrmSqlScript::EksporterTilExcelClick()
{
    // The file name is fixed, so a new export replaces the former one. If ExportTo raises,
    // openDocument is not reached.
    const QString fileName = QDir(PrivPath).filePath(QString::fromLatin1(ExportFileName));
    ExportTo(fileName);
    platform::launcher().openDocument(fileName);
}
