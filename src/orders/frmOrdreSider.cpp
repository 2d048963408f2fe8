// The order window's pages of the order's pictures, text messages and time-clock
// entries, the part picture of the current line with its supplier link, and the lock
// of a web order in centrally managed mode.

#include "frmOrdre.h"

#include "OrdreDataModule.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "ui_frmOrdre.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

using platform::Dataset;
using platform::DatasetModel;
using platform::DataSource;
using platform::Field;

namespace {

// A null, closed or empty dataset and an unknown field all give an empty string, so callers need
// no checks of their own.
QString tekst(Dataset *ds, const char *field)
{
    Field *f = ds && ds->isActive() && !ds->isEmpty() ? ds->findField(QString::fromLatin1(field))
                                                      : nullptr;
    return f ? f->asString().trimmed() : QString();
}

bool harRader(Dataset *ds)
{
    return ds && ds->isActive() && !ds->isEmpty();
}

// Closing first makes open() run the query again; without it the rows of the previous order could
// remain.
void igjen(Dataset *ds)
{
    if (!ds)
        return;
    ds->close();
    ds->open();
}

// A read-only grid of a dataset's named columns with their captions.
void visGrid(QTableView *grid, DataSource *source,
             std::initializer_list<std::pair<const char *, const char *>> kolonner, QObject *owner)
{
    // The order of the list is the order of the columns, and the column widths set in LagSider
    // depend on it. Captions are read as UTF-8 because they may hold Norwegian letters, while
    // field names are plain Latin-1.
    Dataset *ds = source->dataset();
    QStringList navn;
    for (const auto &[felt, tittel] : kolonner) {
        ds->declareField(QString::fromLatin1(felt)).setDisplayLabel(QString::fromUtf8(tittel));
        navn << QString::fromLatin1(felt);
    }
    // A view does not take ownership of its model, so the owner passed in keeps it alive and
    // deletes it.
    auto *modell = new DatasetModel(source, owner);
    modell->setColumns(navn);
    grid->setModel(modell);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);
    grid->setAlternatingRowColors(true);
}

// The picture folder of the main window with a separator at the end.
QString bildemappe()
{
    // An empty path stays empty and does not become "/", so that qryOrdrelinjeAfterScroll can see
    // that no folder is set.
    QString mappe = platform::nativePath(Installasjon().ImagePath());
    if (!mappe.isEmpty() && !mappe.endsWith(QLatin1Char('/')))
        mappe += QLatin1Char('/');
    return mappe;
}

} // namespace

// Meant to run once per window, since each call creates new data sources, a menu and connections.
// The data module must exist, and the order-line grid must already have its model.
void TfrmOrdre::LagSider()
{
    TOrdreDataModule &m = *OrdreDataModule;
    Ui::frmOrdre &u = *ui;
    // In these formats mm is the month, so the minutes are written nn.
    for (Dataset *ds :
         {static_cast<Dataset *>(m.qryOrdreDokument), static_cast<Dataset *>(m.qryOrdreSms)})
        ds->declareField(QStringLiteral("DO_DATO"))
            .setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    visGrid(u.dbgBilder, m.dsOrdreDokument,
            {{"DO_BESKRIVELSE", "Beskrivelse"}, {"DO_DATO", "Dato"}}, this);
    visGrid(u.dbgOrdreSms, m.dsOrdreSms,
            {{"DO_DATO", "Dato"}, {"DO_BESKRIVELSE", "Sendt til"}, {"DO_FILNAVN", "Melding"}},
            this);
    // Widths can be set only after visGrid has given the grid its columns. The last column has
    // none because it stretches to fill the rest.
    u.dbgOrdreSms->setColumnWidth(0, 110);
    u.dbgOrdreSms->setColumnWidth(1, 110);
    u.dbgBilder->setColumnWidth(0, 220);

    auto *stempling = new DataSource(m.qryStemplinger, this);
    Dataset &st = *m.qryStemplinger;
    st.declareField(QStringLiteral("start")).setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    st.declareField(QStringLiteral("stopp")).setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    st.declareField(QStringLiteral("tottid")).setDisplayFormat(QStringLiteral("0.000"));
    visGrid(u.dbgStemplinger, stempling,
            {{"navn", "Navn"},
             {"start", "Start"},
             {"stopp", "Stopp"},
             {"sumtid", "Sum tid"},
             {"tottid", "Sum tid des."},
             {"st_va_id", "Varenr"}},
            this);

    // The status bar follows the appointment and the customer of the order.
    auto *dsAvtale = new DataSource(m.qryAvtale, this);
    // Only a change reported without a field is passed on; an edit of a single field does not
    // touch the status bar.
    dsAvtale->onDataChange = [this](DataSource &, Field *f) {
        if (!f)
            platform::guarded([this] { dsAvtaleDataChange(); });
    };
    auto *dsKunde = new DataSource(m.qryOrdreKunde, this);
    dsKunde->onDataChange = [this](DataSource &, Field *f) {
        if (!f)
            platform::guarded([this] { dsOrdreKundeDataChange(); });
    };
    // The same value radId gives for no row. The first real row therefore always differs and is
    // written, while an empty dataset at the start writes nothing.
    m.Prev_Ab_Id = -1;
    m.Prev_Or_Ku_Id = -1;

    // The total's own menu.
    auto *pmFastpris = new QMenu(this);
    pmFastpris->setObjectName(QStringLiteral("pmFastpris"));
    QAction *gi = pmFastpris->addAction(QStringLiteral("Gi fastpris..."));
    gi->setObjectName(QStringLiteral("pmiGiFastpris"));
    connect(gi, &QAction::triggered, this, [this] { platform::guarded([this] { FastPris(); }); });
    u.dbtSumInklMva->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(u.dbtSumInklMva, &QWidget::customContextMenuRequested, this,
            [this, pmFastpris](const QPoint &p) {
                // The position arrives relative to the widget, but popup() wants screen
                // coordinates.
                platform::guarded([&] { pmFastpris->popup(ui->dbtSumInklMva->mapToGlobal(p)); });
            });

    // The part picture fills its page; the thumbnails are the Tovrik mode's.
    u.imgBilde->setScaledContents(false);
    u.imgBilde->setAlignment(Qt::AlignCenter);
    // Lets the page shrink below the size of the picture; otherwise the label's size hint would
    // follow its pixmap and hold the window open.
    u.imgBilde->setMinimumSize(1, 1);
    u.imgOrdreBildeNy->setScaledContents(false);
    u.sbLevUrl->setVisible(false);
    // Tied to the selection model the grid has now. Giving the grid another model later replaces
    // that object, and this connection would no longer follow the current line.
    connect(dbgOrdrelinjeNy()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { platform::guarded([this] { qryOrdrelinjeAfterScroll(); }); });
    // The picture is looked up only while its page is in front, so turning to the page must run
    // the same update as changing line.
    connect(u.pcTop, &QStackedWidget::currentChanged, this,
            [this] { platform::guarded([this] { qryOrdrelinjeAfterScroll(); }); });
    u.sbLevUrl->setToolTip(QStringLiteral("Åpne url angitt på leverandør..."));
    connect(u.sbLevUrl, &QToolButton::clicked, this, [this] {
        platform::guarded([this] {
            // Read at the click from the property that qryOrdrelinjeAfterScroll writes, so one
            // connection serves whichever line is current. fromUserInput also accepts an address
            // written without a scheme.
            const QString url = ui->sbLevUrl->property("HelpKeyword").toString().trimmed();
            if (!url.isEmpty())
                platform::launcher().openUrl(QUrl::fromUserInput(url));
        });
    });
}

void TfrmOrdre::VisDokumenter()
{
    TOrdreDataModule &m = *OrdreDataModule;
    Ui::frmOrdre &u = *ui;
    Dataset &h = *m.tblOrdre;
    // Without an order both queries are closed and both tabs lose their icon, so nothing from the
    // previous order stays behind.
    const bool ordre = h.isActive() && !h.isEmpty();
    const QIcon merke = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (auto [ds, side] :
         {std::pair{m.qryOrdreDokument, u.tsBilder}, std::pair{m.qryOrdreSms, u.tsSms}}) {
        bool har = false;
        if (ordre) {
            // The queries are run here, even if their pages are not in front, because the tab icon
            // depends on whether they return rows.
            igjen(ds);
            har = !ds->isEmpty();
        } else {
            ds->close();
        }
        u.pgcTekster->setTabIcon(u.pgcTekster->indexOf(side), har ? merke : QIcon());
    }
}

void TfrmOrdre::pgcTeksterDokumenter(int index)
{
    TOrdreDataModule &m = *OrdreDataModule;
    Ui::frmOrdre &u = *ui;
    QWidget *side = u.pgcTekster->widget(index);
    // Closed at every change of tab, so after one the picture rows are open only while their page
    // is in front. The text messages are not closed here.
    m.qryOrdreDokument->close();
    const bool ordre = m.tblOrdre->isActive() && !m.tblOrdre->isEmpty();
    if (side == u.tsBilder && ordre) {
        m.qryOrdreDokument->open();
        // Focus is requested only when the grid can take it, as the page may change while the
        // window is hidden.
        if (u.dbgBilder->isVisible() && u.dbgBilder->isEnabled())
            u.dbgBilder->setFocus();
    } else if (side == u.tsSms && ordre) {
        // VisDokumenter may have left this query open, so it is closed and reopened. The picture
        // query was closed above and needs only open().
        igjen(m.qryOrdreSms);
        if (u.dbgOrdreSms->isVisible() && u.dbgOrdreSms->isEnabled())
            u.dbgOrdreSms->setFocus();
    }
}

void TfrmOrdre::qryOrdrelinjeAfterScroll()
{
    TOrdreDataModule &m = *OrdreDataModule;
    Ui::frmOrdre &u = *ui;
    Dataset *l = m.qryOrdrelinje;
    // With no line or a hidden window, both picture and link stay as they were, and no files are
    // searched for.
    if (!harRader(l) || !isVisible())
        return;
    const QString vaId = tekst(l, "OL_VA_ID");
    if (u.pcTop->currentWidget() == u.tsImage) {
        const QString mappe = bildemappe();
        const QString bildefil = tekst(l, "va_bildefil");
        QStringList kandidater;
        // The line's own file name comes first; without one, the article number with .jpg is used.
        const QString fil = mappe + (bildefil.isEmpty() ? vaId + QStringLiteral(".jpg")
                                                        : platform::nativePath(bildefil));
        kandidater << fil;
        const QFileInfo fi(fil);
        // Only the part after the last dot is dropped, so article 12.34 gives 12.34.jpg and the
        // stem 12.34. Its candidates are then 12.34.jpg, 12.34.bmp and 12.34.jpg again, the repeat
        // being harmless. A stored vinter.png is tried as .png, .bmp and .jpg.
        const QString stamme = fi.path() + QLatin1Char('/') + fi.completeBaseName();
        kandidater << stamme + QStringLiteral(".bmp") << stamme + QStringLiteral(".jpg");
        if (!vaId.isEmpty()) {
            // Last resort, a picture shared by articles with the same dekkmonster value; it is
            // used only when none of the article's own names exists.
            const QString monster = tekst(l, "dekkmonster");
            if (!monster.isEmpty())
                kandidater << mappe + monster + QStringLiteral(".jpg")
                           << mappe + monster + QStringLiteral(".bmp");
        }
        QString funnet;
        // Without a folder the names would be resolved against the working directory, so the
        // search is skipped and the picture cleared. Otherwise the first existing file wins, which
        // makes the order of the candidates their priority.
        if (!mappe.isEmpty())
            for (const QString &k : kandidater)
                if (QFileInfo(k).isFile()) {
                    funnet = k;
                    break;
                }
        if (funnet.isEmpty()) {
            u.imgBilde->clear();
            // Emptied together with the picture, so the property does not keep naming the previous
            // line's file.
            u.imgBilde->setProperty("Fil", QString());
        } else if (!m.Context()->TovrikInstalled()) {
            u.sboxImages->setVisible(false);
            u.imgBilde->setVisible(true);
            QImageReader leser(funnet);
            // Applies the orientation stored in the file, which Qt ignores by default; photographs
            // could otherwise appear sideways.
            leser.setAutoTransform(true);
            const QPixmap bilde = QPixmap::fromImage(leser.read());
            // The label can be as small as 1 by 1 before it is laid out, so at least 64 by 64 is
            // assumed. The shape is kept: a 640 by 480 picture in a 300 by 300 label becomes 300
            // by 225.
            const QSize plass = u.imgBilde->size().expandedTo(QSize(64, 64));
            u.imgBilde->setPixmap(bilde.isNull() ? bilde
                                                 : bilde.scaled(plass, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation));
            u.imgBilde->setProperty("Fil", funnet);
        }
    }
    // The supplier's own pages; an article with no supplier leaves the link as it was.
    if (!vaId.isEmpty()) {
        // Null keeps the earlier link, whereas a value that is present but blank stores an empty
        // address and hides the button.
        Field *web = l->findField(QStringLiteral("levweb"));
        if (web && !web->isNull()) {
            const QString adresse = web->asString().trimmed();
            u.sbLevUrl->setProperty("HelpKeyword", adresse);
            u.sbLevUrl->setVisible(!adresse.isEmpty());
        }
    }
}

void TfrmOrdre::LaasNettordre()
{
    TOrdreDataModule &m = *OrdreDataModule;
    // In other modes nothing is touched, neither locked nor unlocked.
    if (!m.Context()->UlmaroStyrt())
        return;
    Ui::frmOrdre &u = *ui;
    // Compared in upper case, so the spelling of the stored value does not matter. A closed or
    // empty order gives an empty text and counts as not locked.
    const bool nett =
        tekst(m.tblOrdre, "OR_TOVRIKSYSTEMID").toUpper() == QLatin1String("NETTORDRE");
    QTableView *grid = dbgOrdrelinjeNy();
    // Set both ways, so going from a web order to an ordinary one gives the editing back. This
    // must therefore be called again whenever the order changes.
    grid->setEditTriggers(nett ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked |
                                     QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    grid->setProperty("Laast", nett);
    for (QWidget *w :
         std::initializer_list<QWidget *>{u.sbSettInn, u.sbNyOrdrelinje, u.sbtnSlettLinje,
                                          u.sbHentbestilling, u.sbtnFastpris, u.pnlBottom})
        w->setEnabled(!nett);
}

namespace {

// The row's id, or -1 when the dataset has no current row.
int radId(Dataset *ds, const char *field)
{
    // A null or missing id field also gives -1, the same as no row.
    if (!harRader(ds))
        return -1;
    Field *f = ds->findField(QString::fromLatin1(field));
    return f && !f->isNull() ? f->asInteger() : -1;
}

// The status-bar text of a dataset's current row, written when the row is another.
void visStatus(const char *label, Dataset *ds, const char *idField, int &prev,
               const char *textField, const QString &none)
{
    // Compared by id to avoid rewriting the status bar at every notification. Starting from -1, a
    // row with id 7 writes its text, a second notice for 7 does nothing, and an emptied dataset
    // gives -1 and writes the "none" text. A changed text on the same row is not picked up.
    const int id = radId(ds, idField);
    if (id == prev)
        return;
    if (Hovedvindu)
        Hovedvindu->SettStatustekst(QString::fromLatin1(label),
                                    harRader(ds) ? tekst(ds, textField) : none);
    // Remembered through the reference in the data module, which LagSider resets to -1 when the
    // window is set up.
    prev = id;
}

} // namespace

void TfrmOrdre::dsAvtaleDataChange()
{
    TOrdreDataModule &m = *OrdreDataModule;
    visStatus("barbtnStatusbarAppointment", m.qryAvtale, "ab_id", m.Prev_Ab_Id, "tidsrom",
              QStringLiteral("<Ingen avtale>"));
}

void TfrmOrdre::dsOrdreKundeDataChange()
{
    TOrdreDataModule &m = *OrdreDataModule;
    visStatus("barbtnStatusbarCustomer", m.qryOrdreKunde, "ku_id", m.Prev_Or_Ku_Id, "ku_navn",
              QStringLiteral("<Ingen kunde>"));
}
