/*
 * Gives actions their pictures by looking up the action's object name in a fixed table. Apply
 * walks the actions below a widget and asks For about each one; For turns the file name in the
 * table into one icon built from up to three sizes in the resources. An unknown name or missing
 * pictures end as a null icon, which Apply passes over, so such an action keeps the picture it
 * had. Names are matched exactly, and an action must have its object name before Apply runs.
 */
#include "ActionIcons.h"

#include <QAction>
#include <QFile>
#include <QWidget>

#include <map>

namespace ActionIcons {

namespace {

// Action name → icon file name under resources/icons/<size>/. The toolbar and
// navigation-bar actions first; an action may share its picture with none other there.
const std::map<QString, const char *> &table()
{
    // Built once, at the first call, and shared by the later lookups.
    static const std::map<QString, const char *> t = {
        // Navigation bar
        {QStringLiteral("actiOrdre"), "x-office-document"},
        {QStringLiteral("actiAvtale"), "x-office-calendar"},
        {QStringLiteral("actiArbSeddel"), "text-x-generic"},
        {QStringLiteral("actiFaktura"), "x-office-spreadsheet-template"},
        {QStringLiteral("dxbbDekkhotell"), "media-optical"},
        {QStringLiteral("actiKunde"), "system-users"},
        {QStringLiteral("actiBestilling"), "mail-send-receive"},
        {QStringLiteral("actiVare"), "package-x-generic"},
        {QStringLiteral("actiVaretelling"), "accessories-calculator"},
        {QStringLiteral("actiPrisEndring"), "x-office-presentation"},
        {QStringLiteral("actiSupport"), "internet-web-browser"},
        // Toolbars
        {QStringLiteral("actiInsert"), "document-new"},
        {QStringLiteral("actiPost"), "document-save"},
        {QStringLiteral("actiCancel"), "process-stop"},
        {QStringLiteral("actiRefresh"), "view-refresh"},
        {QStringLiteral("actiDelete"), "edit-delete"},
        {QStringLiteral("actiPrint"), "document-print"},
        {QStringLiteral("actiFind"), "edit-find"},
        {QStringLiteral("actiFirst"), "go-first"},
        {QStringLiteral("actiPrior"), "go-previous"},
        {QStringLiteral("actiNext"), "go-next"},
        {QStringLiteral("actiLast"), "go-last"},
        {QStringLiteral("actiHistorikk"), "appointment"},
        {QStringLiteral("actiReskontro"), "x-office-spreadsheet"},
        // "Velg bil" of the navigation bar carries the one of the working mode.
        {QStringLiteral("actiVelgRomes"), "vcard"},
        {QStringLiteral("actiVelgDekk"), "vcard"},
        {QStringLiteral("actiVelgTovrik"), "vcard"},
        // Menus
        {QStringLiteral("actiNewOrder"), "document-new"},
        {QStringLiteral("actiLeverandor"), "x-office-address-book"},
        {QStringLiteral("actiVaremottak"), "go-bottom"},
        {QStringLiteral("actiTilbud"), "x-office-document-template"},
        {QStringLiteral("actiBilHistorikk"), "office-calendar"},
        {QStringLiteral("actiFindOrder"), "system-search"},
        {QStringLiteral("actiCut"), "edit-cut"},
        {QStringLiteral("actiCopy"), "edit-copy"},
        {QStringLiteral("actiPaste"), "edit-paste"},
        {QStringLiteral("actiInnstill"), "preferences-system"},
        {QStringLiteral("actiHelpContents"), "help-browser"},
        {QStringLiteral("actiTerminateApplication"), "system-log-out"},
    };
    return t;
}

} // namespace

QIcon For(const QString &actionName)
{
    const auto it = table().find(actionName);
    if (it == table().end())
        return {};
    QIcon icon;
    // For actiInsert this tries ":/icons/16/document-new.png", then the same name under 24 and 32.
    // A size without a file is skipped, so the icon stays null when none of the three exists.
    for (int size : {16, 24, 32}) {
        const QString file =
            QStringLiteral(":/icons/%1/%2.png").arg(size).arg(QString::fromLatin1(it->second));
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

void Apply(QWidget &owner)
{
    // The search covers the whole tree below owner, so actions of nested widgets are found too. An
    // action that is only added to a widget here but has its parent elsewhere is not reached.
    for (QAction *a : owner.findChildren<QAction *>()) {
        const QIcon icon = For(a->objectName());
        if (!icon.isNull())
            a->setIcon(icon);
    }
}

} // namespace ActionIcons
