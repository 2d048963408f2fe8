// The KID layout editor of the settings window: three parallel lists (kind, value,
// positions) mirrored in the main window's lists and in "KID.txt".

#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/frmInnstillPrivate.h"
#include "orders/OrdreBeregning.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/prompt.h"
#include "ui_frmInnstill.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

using platform::guarded;

QListWidget *list(QWidget *parent, const char *name)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

QString TfrmInnstill::KidFil()
{
    // The name is appended as it stands, so ProgramPath must already end in a separator.
    if (!Installasjon().ProgramPath.isEmpty())
        return Installasjon().ProgramPath + QStringLiteral("KID.txt");
    return platform::installationPath(QStringLiteral("KID.txt"));
}

// Creates the three lists the other KID methods reach through d, so it has to run before any of
// them.
void TfrmInnstill::buildKidTab()
{
    QWidget *page = ui->tsKidOppsett;
    auto *outer = qobject_cast<QVBoxLayout *>(page->layout());
    if (!outer)
        outer = new QVBoxLayout(page);
    auto *g = new QGridLayout;
    // The grid goes above whatever the page's layout already holds, and the stretch keeps it at
    // the top.
    outer->insertLayout(0, g);
    outer->addStretch(1);

    auto *felt = new QComboBox(page);
    felt->setObjectName(QStringLiteral("cbKIDFelt"));
    // The order counts: cbKIDFeltChange and btnKIDLeggTilClick take entry 0 as the fixed value and
    // the later ones as fields with a position count.
    felt->addItems({KidFastVerdi, KidKundenummer, KidFakturanummer});
    felt->setFixedWidth(160);
    auto *verdi = new QLineEdit(page);
    verdi->setObjectName(QStringLiteral("edKIDVerdi"));
    verdi->setFixedWidth(120);
    verdi->setValidator(nullptr);
    auto *ant = new QLineEdit(page);
    ant->setObjectName(QStringLiteral("edKIDAnt"));
    ant->setFixedWidth(60);
    auto *leggTil = new QPushButton(QStringLiteral(">>"), page);
    leggTil->setObjectName(QStringLiteral("btnKIDLeggTil"));
    auto *fjern = new QPushButton(QStringLiteral("<<"), page);
    fjern->setObjectName(QStringLiteral("btnKIDFjern"));
    d->kidFelt = list(page, "KIDOppsettFelt");
    d->kidVerdi = list(page, "KIDOppsettVerdi");
    d->kidAnt = list(page, "KIDOppsettAnt");

    g->addWidget(new QLabel(QStringLiteral("Felt"), page), 0, 0);
    g->addWidget(felt, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Verdi"), page), 2, 0);
    g->addWidget(verdi, 3, 0);
    g->addWidget(new QLabel(QStringLiteral("Antall posisjoner"), page), 4, 0);
    g->addWidget(ant, 5, 0);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(leggTil);
    buttons->addWidget(fjern);
    buttons->addStretch(1);
    g->addLayout(buttons, 0, 1, 7, 1);
    g->addWidget(d->kidFelt, 0, 2, 7, 1);
    g->addWidget(d->kidVerdi, 0, 3, 7, 1);
    g->addWidget(d->kidAnt, 0, 4, 7, 1);
    for (QListWidget *l : {d->kidFelt, d->kidVerdi, d->kidAnt})
        l->setFixedSize(160, 220);
    // Column 5 is empty and takes the spare width, which keeps the fixed-size lists together on
    // the left.
    g->setColumnStretch(5, 1);

    // Connected after the entries were added, so filling the box does not run the handler.
    // KidOppsettVis sets the first state of the two editors.
    connect(felt, &QComboBox::currentIndexChanged, this,
            [this](int i) { guarded([&] { cbKIDFeltChange(i); }); });
    connect(leggTil, &QPushButton::clicked, this,
            [this] { guarded([&] { btnKIDLeggTilClick(); }); });
    connect(fjern, &QPushButton::clicked, this, [this] { guarded([&] { btnKIDFjernClick(); }); });
    // A row chosen in one list is chosen in the other two.
    for (QListWidget *l : {d->kidFelt, d->kidVerdi, d->kidAnt})
        connect(l, &QListWidget::currentRowChanged, this, [this](int row) {
            for (QListWidget *o : {d->kidFelt, d->kidVerdi, d->kidAnt})
                if (o->currentRow() != row) {
                    // Without the blocker, setting the row here would raise the same signal from
                    // the other list and run this handler again.
                    const QSignalBlocker block(o);
                    o->setCurrentRow(row);
                }
        });
}

// Entry 0 opens the value editor and the later entries the count editor; with nothing chosen (-1)
// both are closed. Clearing both keeps text typed for one kind from being left over for another.
void TfrmInnstill::cbKIDFeltChange(int index)
{
    auto *verdi = findChild<QLineEdit *>(QStringLiteral("edKIDVerdi"));
    auto *ant = findChild<QLineEdit *>(QStringLiteral("edKIDAnt"));
    verdi->clear();
    ant->clear();
    verdi->setEnabled(index == 0);
    ant->setEnabled(index > 0);
}

void TfrmInnstill::KidOppsettVis()
{
    for (QListWidget *l : {d->kidFelt, d->kidVerdi, d->kidAnt})
        l->clear();
    if (Hovedvindu && Hovedvindu->FeltListe()) {
        // The kind list decides the number of rows. A missing value or count becomes an empty
        // text, so the three lists keep equal length and row i means the same element in each.
        for (int i = 0; i < Hovedvindu->FeltListe()->count(); ++i) {
            d->kidFelt->addItem(Hovedvindu->FeltListe()->item(i)->text());
            d->kidVerdi->addItem(Hovedvindu->VerdiListe()->item(i)
                                     ? Hovedvindu->VerdiListe()->item(i)->text()
                                     : QString());
            d->kidAnt->addItem(Hovedvindu->AntListe()->item(i)
                                   ? Hovedvindu->AntListe()->item(i)->text()
                                   : QString());
        }
    } else {
        // Without a main window the file is the layout.
        for (const TKidElement &e : LesKidOppsett(KidFil())) {
            d->kidFelt->addItem(e.Felt);
            d->kidVerdi->addItem(e.Verdi);
            // A fixed value has no count, so its 0 is shown blank, just as btnKIDLeggTilClick adds
            // it. Other kinds show the number, even a 0.
            d->kidAnt->addItem(e.Antall == 0 && e.Felt == KidFastVerdi ? QString()
                                                                       : QString::number(e.Antall));
        }
    }
    if (auto *felt = findChild<QComboBox *>(QStringLiteral("cbKIDFelt"))) {
        felt->setCurrentIndex(0);
        // Called directly because setCurrentIndex sends no signal when entry 0 was already chosen,
        // and the editors would then keep their old text.
        cbKIDFeltChange(0);
    }
}

void TfrmInnstill::btnKIDLeggTilClick()
{
    auto *felt = findChild<QComboBox *>(QStringLiteral("cbKIDFelt"));
    const QString verdi = findChild<QLineEdit *>(QStringLiteral("edKIDVerdi"))->text().trimmed();
    const QString ant = findChild<QLineEdit *>(QStringLiteral("edKIDAnt"))->text().trimmed();
    // A KID holds digits only: a fixed value of digits, a position count of 1 to 25.
    if (felt->currentIndex() == 0) {
        // The pattern needs at least one digit, so an empty value is refused as well.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!digits.match(verdi).hasMatch()) {
            platform::showMessage(QStringLiteral("En fast verdi i KID kan bare inneholde siffer."));
            return;
        }
    } else {
        bool ok = false;
        // Empty or non-numeric text clears ok and is refused with the same message as 0 or 26.
        const int n = ant.toInt(&ok);
        if (!ok || n < 1 || n > 25) {
            platform::showMessage(
                QStringLiteral("Antall posisjoner må være et tall fra 1 til 25."));
            return;
        }
    }
    // One entry goes into each list, blank where the kind has no use for it. A fixed value 123
    // adds its kind, "123" and a blank; a field of 6 positions adds its kind, a blank and "6".
    d->kidFelt->addItem(felt->currentText());
    d->kidVerdi->addItem(felt->currentIndex() == 0 ? verdi : QString());
    d->kidAnt->addItem(felt->currentIndex() == 0 ? QString() : ant);
    KidOppsettLagre();
}

void TfrmInnstill::btnKIDFjernClick()
{
    // The row is read once, before anything is taken out: removing an item can move the current
    // row of all three lists through the handler in buildKidTab.
    const int row = d->kidFelt->currentRow();
    if (row < 0)
        return;
    for (QListWidget *l : {d->kidFelt, d->kidVerdi, d->kidAnt})
        delete l->takeItem(row);
    KidOppsettLagre();
}

// Works from the lists on screen, which the callers have already changed. The file is written
// first; if that fails, the error leaves the main window's lists and KidEgenDef as they were.
void TfrmInnstill::KidOppsettLagre()
{
    QVector<TKidElement> layout;
    for (int i = 0; i < d->kidFelt->count(); ++i) {
        TKidElement e;
        e.Felt = d->kidFelt->item(i)->text();
        e.Verdi = d->kidVerdi->item(i) ? d->kidVerdi->item(i)->text() : QString();
        // A blank count reads as 0, which KidOppsettVis turns back into a blank for a fixed value.
        e.Antall = d->kidAnt->item(i) ? d->kidAnt->item(i)->text().toInt() : 0;
        layout << e;
    }
    const QString path = KidFil();
    if (!SkrivKidOppsett(path, layout))
        throw platform::Error(QStringLiteral("Kan ikke skrive filen %1").arg(path));
    if (!Hovedvindu || !Hovedvindu->FeltListe())
        return;
    // The new layout is used at once.
    auto copy = [](QListWidget *from, QListWidget *to) {
        // The target is emptied before the source is read, so the two must be different lists.
        to->clear();
        for (int i = 0; i < from->count(); ++i)
            to->addItem(from->item(i)->text());
    };
    copy(d->kidFelt, Hovedvindu->FeltListe());
    copy(d->kidVerdi, Hovedvindu->VerdiListe());
    copy(d->kidAnt, Hovedvindu->AntListe());
    // Removing the last element turns the flag off again.
    Installasjon().KidEgenDef = !layout.isEmpty();
}
