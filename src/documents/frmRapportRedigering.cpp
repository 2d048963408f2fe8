/*
 * Manages the form files of each print job. Choosing a job sets FileExtention, and fyllFilListe
 * then lists the files in the form folder with that extension; editing, deleting and downloading
 * work on those files and refill the list. Which form is the default is kept in the shared
 * TFormularListe, and the delegate asks ErMerket at each paint, so a changed default needs only a
 * repaint. The print jobs must be read in before the window is made, since the constructor throws
 * without them. FormShow selects the first job and makes the first fill.
 */
#include "frmRapportRedigering.h"

#include "documents/SignertNedlasting.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmRapportRedigering.h"
#include "platform/utf8.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>

using platform::Error;

namespace {

// The red mark of the job's default form, and navy for the selected entry.
class FormularDelegate : public QStyledItemDelegate
{
public:
    FormularDelegate(const TfrmRapportRedigering &w, QObject *parent)
        : QStyledItemDelegate(parent), m_w(w)
    {}

    // Draws the whole row without calling the base class, so whatever else the style would add,
    // such as a focus frame or an icon, does not appear.
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(r, selected ? QColor(0, 0, 128) : QColor(Qt::white));
        // The text starts 2 pixels in, or 12 when the row is marked, as the red bar takes the
        // first 10. The bar is painted after the background and therefore stays visible on a
        // selected row.
        int left = r.left() + 2;
        if (m_w.ErMerket(index.row())) {
            p->fillRect(QRect(r.left(), r.top(), 10, r.height()), QColor(Qt::red));
            left += 10;
        }
        p->setPen(selected ? Qt::white : Qt::black);
        p->setFont(option.font);
        p->drawText(QRect(left, r.top(), r.right() - left, r.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
        p->restore();
    }

private:
    // The delegate is a child of the list, which belongs to this window, so the reference is not
    // outlived by its user.
    const TfrmRapportRedigering &m_w;
};

// Each entry keeps the file's own name: the list shows it without its extension, and a
// file system that tells case apart needs the name as it is ("x.qr2" for the job "QR2").
constexpr int FilRolle = Qt::UserRole + 1;

} // namespace

TfrmRapportRedigering::TfrmRapportRedigering(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(std::make_unique<Ui::frmRapportRedigering>())
{
    ui->setupUi(this);
    lbFormularType = ui->lbFormularType;
    FormularListBox = ui->FormularListBox;
    lblFilListe = ui->lblFilListe;
    btnGetFromInternet = ui->btnGetFromInternet;
    btnEditForm = ui->btnEditForm;
    btnDeleteForm = ui->btnDeleteForm;
    btnLukk = ui->btnLukk;
    ui->imgIkon->setPixmap(QPixmap(S(":/icons/32/document-print.png")));
    // setItemDelegate does not take ownership; the list is given as parent so that the delegate is
    // deleted with it.
    FormularListBox->setItemDelegate(new FormularDelegate(*this, FormularListBox));
    FormularListBox->setUniformItemSizes(true);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowContextHelpButtonHint);

    pmFormular = new QMenu(this);
    pmFormular->setObjectName(S("pmFormular"));
    auto action = [this](const char *name, const char *text) {
        auto *a = new QAction(S(text), this);
        a->setObjectName(S(name));
        return a;
    };
    actiRedigerFormular = action("actiRedigerFormular", "Rediger formular");
    actiSlettFormular = action("actiSlettFormular", "Slett formular");
    actiSetUserPreferredFileName = action("actiSetUserPreferredFileName", "Bruk som standard");
    actiSetNoUserPreferredFileName =
        action("actiSetNoUserPreferredFileName", "Ikke angi noe standard formular");
    pmFormular->addAction(actiRedigerFormular);
    pmFormular->addAction(actiSlettFormular);
    pmFormular->addSeparator();
    pmFormular->addAction(actiSetUserPreferredFileName);
    pmFormular->addAction(actiSetNoUserPreferredFileName);
    FormularListBox->setContextMenuPolicy(Qt::CustomContextMenu);

    // The shown job name is also the key: ValgtJobb returns this text, and the extension, default
    // file and preferred file are looked up by it. Changing the display text would break those
    // lookups.
    for (int i = 0; i < liste().Count(); ++i)
        lbFormularType->addItem(liste().GetItem(i)->JobName);
    rDesigner.DefaultSaveFolder = formularPath();
    rDesigner.DefaultOpenFolder = formularPath();
    lblFilListe->setText(S("Tilgjengelige formular i: ") +
                         QDir::toNativeSeparators(formularPath()));
    // fyllFilListe reads this enabled state too, so switching the button off also stops the
    // question about downloading a missing form.
    btnGetFromInternet->setEnabled(!Driftsmodus().UlmaroStyrt);
    resize(width(), 440);

    auto guard = [this](void (TfrmRapportRedigering::*fn)()) {
        return [this, fn] { platform::guarded([&] { (this->*fn)(); }); };
    };
    // Queued: the job shows as selected before its list may ask for the download.
    connect(lbFormularType, &QListWidget::currentRowChanged, this,
            guard(&TfrmRapportRedigering::lbFormularTypeClick), Qt::QueuedConnection);
    connect(FormularListBox, &QListWidget::itemDoubleClicked, this,
            guard(&TfrmRapportRedigering::btnEditFormClick));
    // The row is -1 when there is no current form, which turns both buttons off.
    connect(FormularListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        btnEditForm->setEnabled(row >= 0);
        btnDeleteForm->setEnabled(row >= 0);
        FormularListBox->viewport()->update();
    });
    connect(FormularListBox, &QListWidget::itemClicked, this,
            [this] { FormularListBox->viewport()->update(); });
    connect(FormularListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The fourth action, which clears the default, stays available without a selected form
        // because it concerns the job and not a file.
        const bool valgt = FormularListBox->currentRow() >= 0;
        for (QAction *a : {actiRedigerFormular, actiSlettFormular, actiSetUserPreferredFileName})
            a->setEnabled(valgt);
        pmFormular->popup(FormularListBox->viewport()->mapToGlobal(pos));
    });
    connect(btnEditForm, &QPushButton::clicked, this,
            guard(&TfrmRapportRedigering::btnEditFormClick));
    connect(btnDeleteForm, &QPushButton::clicked, this,
            guard(&TfrmRapportRedigering::btnDeleteFormClick));
    connect(btnGetFromInternet, &QPushButton::clicked, this,
            guard(&TfrmRapportRedigering::btnGetFromInternetClick));
    connect(btnLukk, &QPushButton::clicked, this, &QDialog::reject);
    connect(actiRedigerFormular, &QAction::triggered, this,
            guard(&TfrmRapportRedigering::btnEditFormClick));
    connect(actiSlettFormular, &QAction::triggered, this,
            guard(&TfrmRapportRedigering::btnDeleteFormClick));
    connect(actiSetUserPreferredFileName, &QAction::triggered, this,
            guard(&TfrmRapportRedigering::actiSetUserPreferredFileNameExecute));
    connect(actiSetNoUserPreferredFileName, &QAction::triggered, this,
            guard(&TfrmRapportRedigering::actiSetNoUserPreferredFileNameExecute));
}

TfrmRapportRedigering::~TfrmRapportRedigering() = default;

TFormularListe &TfrmRapportRedigering::liste() const
{
    // Fetched anew at each call instead of being kept in a member. A list that has not been read
    // in becomes an error the user can see rather than a null reference.
    TFormularListe *jobber = FormularListe();
    if (!jobber)
        throw Error(S("Utskriftsjobbene er ikke lest inn."));
    return *jobber;
}

QString TfrmRapportRedigering::formularPath() const
{
    return Installasjon().FormularPath;
}

QString TfrmRapportRedigering::ValgtJobb() const
{
    const QListWidgetItem *item = lbFormularType->currentItem();
    return item ? item->text() : QString();
}

QString TfrmRapportRedigering::valgtFil() const
{
    const QListWidgetItem *item = FormularListBox->currentItem();
    // Uses the stored file name, since the shown text lacks the extension and its case.
    return item ? QDir(formularPath()).filePath(item->data(FilRolle).toString()) : QString();
}

void TfrmRapportRedigering::FormShow()
{
    TfrmGenericEmpty::FormShow();
    // The remembered layout keeps its width; the height is the window's own.
    setFixedSize(width(), 440);
    // Only the first showing selects a job; when the window is shown again, the user's choice is
    // kept.
    if (m_aktivert)
        return;
    m_aktivert = true;
    if (lbFormularType->count() == 0)
        return;
    {
        // Without the blocker the row change would also queue a call of lbFormularTypeClick, on
        // top of the direct call below. The list would then be filled twice, and the download
        // question could come twice.
        const QSignalBlocker block(lbFormularType);
        lbFormularType->setCurrentRow(0);
    }
    // This call does not pass through the wrapper used for the signals, so it needs its own
    // guarded to catch what liste() or the download may throw.
    platform::guarded([this] { lbFormularTypeClick(); });
}

void TfrmRapportRedigering::lbFormularTypeClick()
{
    if (lbFormularType->currentRow() < 0)
        return;
    // Held to three characters because fyllFilListe takes a dot and three letters off each name. A
    // job with an empty extension gets an empty list.
    FileExtention = liste().GetExtention(ValgtJobb()).left(3);
    fyllFilListe(true);
}

// `spor` allows the question about downloading when no form is found, and `velg` is the shown name
// to select again. The download itself refills with `spor` off, so the two methods call each other
// at most once per question.
void TfrmRapportRedigering::fyllFilListe(bool spor, const QString &velg)
{
    FormularListBox->clear();
    if (!FileExtention.isEmpty()) {
        const QStringList filer =
            QDir(formularPath())
                .entryList({S("*.") + FileExtention}, QDir::Files | QDir::Hidden,
                           QDir::Name | QDir::IgnoreCase);
        for (const QString &fil : filer) {
            if (fil.startsWith(QLatin1Char('.')))
                continue;
            // Removes the dot and the three-letter extension: "Faktura.FAK" has 11 characters and
            // leaves the 7 of "Faktura".
            auto *item = new QListWidgetItem(fil.left(fil.size() - 4), FormularListBox);
            item->setData(FilRolle, fil);
        }
    }
    // If the wanted form no longer exists, or none was asked for, the first row is selected
    // instead, so a list with entries always ends with a current row.
    const auto igjen = FormularListBox->findItems(velg, Qt::MatchExactly);
    if (!velg.isEmpty() && !igjen.isEmpty())
        FormularListBox->setCurrentItem(igjen.first());
    else if (FormularListBox->count() > 0)
        FormularListBox->setCurrentRow(0);
    // Set here as well because a list that was empty and stays empty sends no row change.
    btnEditForm->setEnabled(FormularListBox->currentRow() >= 0);
    btnDeleteForm->setEnabled(FormularListBox->currentRow() >= 0);
    FormularListBox->viewport()->update();
    // Only where the download is offered: a centrally managed shop gets its forms
    // from the head office.
    if (FormularListBox->count() == 0 && spor && btnGetFromInternet->isEnabled() &&
        platform::messageDlg(S("Formularet finnes ikke. Vil du at Molvex automatisk skal hente "
                               "det fra Internett ?"),
                             platform::MessageKind::Confirmation,
                             platform::Button::Yes | platform::Button::No) == platform::Button::Yes)
        btnGetFromInternetClick();
}

// Decides which row gets the red mark. It is called while painting, so a job list that is not read
// in gives false here instead of the exception from liste().
bool TfrmRapportRedigering::ErMerket(int row) const
{
    const QListWidgetItem *item = FormularListBox->item(row);
    if (!item)
        return false;
    // A job's only form is marked whatever preference is stored.
    if (FormularListBox->count() == 1)
        return true;
    TFormularListe *jobber = FormularListe();
    if (!jobber)
        return false;
    const QString preferred = jobber->GetUserPreferredFileName(ValgtJobb());
    if (preferred.isEmpty())
        return false;
    // The stored name has an extension and the shown text has none, so the part after the last dot
    // is cut: "Faktura_med_giro.FAK" is compared as "Faktura_med_giro". A name with more dots,
    // such as "A.1.FAK", keeps the earlier one and becomes "A.1".
    const int dot = preferred.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? preferred : preferred.left(dot)) == item->text();
}

void TfrmRapportRedigering::btnEditFormClick()
{
    if (FormularListBox->currentRow() < 0)
        return;
    const QString file = valgtFil();
    if (!QFileInfo::exists(file))
        throw Error(S("Finner ikke filen %1").arg(QDir::toNativeSeparators(file)));
    // The forms print the current order: the designer offers its datasets.
    if (OrdreDataModule)
        rDesigner.SetDatasets(TOrdreUtskrift::Formulardatasett());
    // Copied before the designer opens, because the refill deletes the list items. The copy lets
    // the same form be selected again afterwards, and the refill does not ask about downloading.
    const QString valgt = FormularListBox->currentItem()->text();
    // "Lagre som" in the designer may have added a form of the job.
    const auto fyll = qScopeGuard([this, valgt] { fyllFilListe(false, valgt); });
    rDesigner.EditReport(file, this);
}

void TfrmRapportRedigering::btnDeleteFormClick()
{
    const QListWidgetItem *item = FormularListBox->currentItem();
    if (!item)
        return;
    // "<" marks the maker's own forms.
    if (item->text().startsWith(QLatin1Char('<'))) {
        platform::messageDlg(S("Kan ikke slette originalformularer !"),
                             platform::MessageKind::Error, platform::Button::Ok);
        return;
    }
    if (platform::messageDlg(S("Er du sikker på at du vil slette formularet ?"),
                             platform::MessageKind::Confirmation,
                             platform::Button::Yes | platform::Button::No) != platform::Button::Yes)
        return;
    const QString file = valgtFil();
    if (QFile::exists(file) && !QFile::remove(file))
        throw Error(S("Klarte ikke å slette formularet %1.").arg(QDir::toNativeSeparators(file)));
    // Deleting the job's last form leaves the list empty, so this refill may offer to download it
    // again.
    fyllFilListe(true);
}

void TfrmRapportRedigering::btnGetFromInternetClick()
{
    // A job without a default file name has nothing to fetch, and the step ends without a message.
    const QString standard = liste().GetDefaultFileName(ValgtJobb());
    if (standard.isEmpty())
        return;
    // The miscellaneous job's files are the tyre hotel's three forms.
    const bool annet = standard == QLatin1String("Annet.QR2");
    QStringList filer;
    if (annet) {
        filer = {S("DekkhotellAvtale.qr2"), S("DekkhotellMottak.qr2"),
                 S("DekkhotellUtlevering.qr2")};
    } else {
        filer << standard;
        // The default file always comes first. "Faktura.FAK" brings three variants along, four
        // files in all, and "Arbeidsseddel.ARB" brings one; other jobs fetch just their default.
        if (standard == QLatin1String("Faktura.FAK"))
            filer << S("Faktura_med_giro.FAK") << S("Faktura_uten_giro.FAK")
                  << S("Faktura_med_sub_total.FAK");
        else if (standard == QLatin1String("Arbeidsseddel.ARB"))
            filer << S("Arbeidsseddel_med_strekkode.ARB");
    }
    const SignertNedlasting::Resultat r =
        SignertNedlasting::HentFraFilserver(Installasjon().FtpFormularPath, filer, formularPath());
    // Refusals are shown instead of the success message. That message names only the default file,
    // which for the miscellaneous job is not among the files fetched, so there the download ends
    // without one.
    if (const QString avvist = SignertNedlasting::Avvisninger(r); !avvist.isEmpty())
        platform::showError(avvist);
    else if (!annet)
        platform::showInformation(
            S("Formularet %1 er nå lastet ned og klar til bruk").arg(standard));
    // Asked once: a list still empty after the download does not ask again.
    fyllFilListe(false);
}

void TfrmRapportRedigering::actiSetUserPreferredFileNameExecute()
{
    const QListWidgetItem *item = FormularListBox->currentItem();
    if (!item)
        return;
    // Joins the shown name and the job's extension: "Faktura_med_giro" and "FAK" are stored as
    // "Faktura_med_giro.FAK". ErMerket takes the extension off again when it compares.
    liste().SetUserPreferredFileName(ValgtJobb(), item->text() + QLatin1Char('.') +
                                                      liste().GetExtention(ValgtJobb()));
    // No file has changed, so a repaint is enough to move the red mark.
    FormularListBox->viewport()->update();
}

void TfrmRapportRedigering::actiSetNoUserPreferredFileNameExecute()
{
    // An empty name stands for no preference. ErMerket then marks no row, unless the job has a
    // single form.
    liste().SetUserPreferredFileName(ValgtJobb(), QString());
    FormularListBox->viewport()->update();
}
