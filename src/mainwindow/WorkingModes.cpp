// The working modes of the workstation and the module options of the main window.
#include "frmMain.h"
#include "foundation/Driftsmodus.h"

#include "MainActions.h"
#include "articles/frmVareSok.h"
#include "foundation/Maindatamodule.h"
#include "ui_frmMain.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolBox>

int TfrmMain::CurrentModeIndex() const
{
    return pmiRomnes->isChecked() ? 0 : (pmiTovrik->isChecked() ? 1 : 2);
}

void TfrmMain::pmiRomnesClick(QAction *Sender)
{
    // The three buttons form one choice. Tovrik has no place in the menu, but a run
    // started in Tovrik mode has it checked, and it must lose the check when another
    // mode is chosen, or the next start would come back in Tovrik mode.
    for (QAction *a : {pmiRomnes, pmiTovrik, pmiDekk})
        a->setChecked(a == Sender);
    // Choosing a mode starts a new order with the installation's vehicle selection.
    if (QAction *newOrder = action(QStringLiteral("actiNewOrder")))
        newOrder->trigger();
}

void TfrmMain::SetModuleOptions()
{
    auto show = [this](const char *name, bool on) {
        if (QAction *a = action(QString::fromLatin1(name)))
            a->setVisible(on);
    };
    auto carry = [this](const char *name) {
        QAction *target = action(QString::fromLatin1(name));
        ui->dxbbStemplingTouchOrdre->setText(target ? target->text() : QString());
        ui->dxbbStemplingTouchOrdre->setProperty("carries", QString::fromLatin1(name));
    };

    show("actiHentMolvexFraNett",
         Driftsmodus().StandardInstalled ||
             (Driftsmodus().DekkInstalled && !Driftsmodus().SentralstyrtDekkInstalled));
    show("actiHuthcard", Driftsmodus().TovrikInstalled);
    for (QAction *a : {pmiRomnes, pmiDekk, pmiTovrik})
        a->setEnabled(true);
    ui->dxbbDekkhotell->setEnabled(Driftsmodus().DekkInstalled || Driftsmodus().StandardInstalled);
    show("actiSamtykke", !Driftsmodus().SentralstyrtDekkInstalled);

    if (Driftsmodus().UlmaroStyrt) {
        // The head office decides the bars: back to the designed layout, locked.
        restoreState(designedBarLayout());
        for (const QString &name : MainActions::UserButtonNames())
            if (QAction *a = action(name))
                ui->bmMainButtons->removeAction(a);
        for (QToolBar *bar : findChildren<QToolBar *>()) {
            bar->setMovable(false);
            bar->setFloatable(false);
        }
        setContextMenuPolicy(Qt::PreventContextMenu);
        ui->pmiModus->menuAction()->setVisible(false);
        // The shop is centrally managed only while the central connection is open; a
        // start-up that has tried already does not show its failure a second time.
        if (Maindatamodule && !Maindatamodule->dbUlmaro->isOpen() &&
            !Maindatamodule->UlmaroForsokt())
            Maindatamodule->ConnectUlmaro();
        Driftsmodus().UlmaroStyrt =
            Maindatamodule && Maindatamodule->dbUlmaro && Maindatamodule->dbUlmaro->isOpen();
    } else {
        ui->pmiModus->menuAction()->setVisible(true);
        carry("actiStemplingOrdre");
    }

    if (Driftsmodus().UlmaroStyrt && !Driftsmodus().sSentralDatabase.isEmpty()) {
        for (const char *name :
             {"actiReskontro", "actiHentMolvexFraNett", "actiOppdaterVarer", "actiRunSql",
              "actiVelgLayout", "actiVaremottak", "actiRabattmatrise", "actiPrisEndring",
              "actiADBestilling", "actiNyttDokument"})
            if (QAction *a = action(QString::fromLatin1(name))) {
                a->setVisible(false);
                a->setEnabled(false);
            }
        for (const char *name : {"actiRapportRedigering", "actiDataImport", "actiLeverandor",
                                 "actiMankoListe", "actiSalgsbudsjett", "actiNokkeltall",
                                 "actiOmsetningIPeriode", "actiInnstill", "actiVisKonto"})
            show(name, false);
        ui->mmiAdministrator->menuAction()->setVisible(false);
        const int rutiner = ui->dxNavBar1->indexOf(ui->dxNavBar1Rutiner);
        if (rutiner >= 0) {
            ui->dxNavBar1->removeItem(rutiner);
            ui->dxNavBar1Rutiner->hide();
        }
        carry("actiStemplingTouch");
        TfrmVareSok::Husket().bVarerBeholdning = true;
    }
}
