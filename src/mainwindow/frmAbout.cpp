/*
 * Builds the about box in code, without a form file, and closes it on almost any mouse press. The
 * constructor stacks picture, label grid and legal notice, then fixes the window's size. Presses
 * reach the close by two paths: child widgets are watched through eventFilter(), while the bare
 * window area comes in through mousePressEvent(). VisOmProgrammet() makes a new box for each call
 * and runs it as a dialog.
 */
#include "frmAbout.h"

#include "shared/Adresser.h"
#include "foundation/Hovedvindu.h"
#include "foundation/SelfUpdate.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/prompt.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Om Molvex"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *lay = new QVBoxLayout(this);

    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    QPixmap splash(QStringLiteral(":/images/splash.jpg"));
    // The picture is only scaled down: 960 by 600 becomes 480 by 300, while a narrower one keeps
    // its size. A picture that fails to load has width 0 and skips this.
    if (splash.width() > 480)
        splash = splash.scaledToWidth(480, Qt::SmoothTransformation);
    imgSplash->setPixmap(splash);
    imgSplash->setAlignment(Qt::AlignCenter);
    lay->addWidget(imgSplash);

    auto *grid = new QGridLayout;
    auto *lblVersjon = new QLabel(QStringLiteral("Versjon:"), this);
    lblVersjon->setObjectName(QStringLiteral("lblVersjon"));
    VersjonLabel = new QLabel(SelfUpdate::RunningVersion(), this);
    VersjonLabel->setObjectName(QStringLiteral("VersjonLabel"));
    CopyRightLabel = new QLabel(
        QStringLiteral("Copyright © 2000–%1 Molvex").arg(platform::ShopClock::today().year()), this);
    CopyRightLabel->setObjectName(QStringLiteral("CopyRightLabel"));
    auto *lblMer = new QLabel(QStringLiteral("Mer informasjon på:"), this);
    lblMer->setObjectName(QStringLiteral("lblMerInformasjon"));
    const QString adresse = Adresse("Hjemmeside");
    lblNettside = new QLabel(this);
    lblNettside->setObjectName(QStringLiteral("lblNettside"));
    // The one argument fills both places of %1, the target and the visible text. Escaping keeps
    // characters such as & or a quote from breaking the markup.
    lblNettside->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(adresse.toHtmlEscaped()));
    lblNettside->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblNettside->setCursor(Qt::PointingHandCursor);
    // QLabel opens no link by itself unless told to, so the click is passed on to the platform
    // launcher here.
    connect(lblNettside, &QLabel::linkActivated, this,
            [](const QString &url) { platform::launcher().openUrl(QUrl(url)); });
    grid->addWidget(lblVersjon, 0, 0);
    grid->addWidget(VersjonLabel, 0, 1);
    grid->addWidget(CopyRightLabel, 1, 0, 1, 2);
    grid->addWidget(lblMer, 2, 0);
    grid->addWidget(lblNettside, 2, 1);
    grid->setColumnStretch(1, 1);
    lay->addLayout(grid);

    memLovtekst = new QPlainTextEdit(this);
    memLovtekst->setObjectName(QStringLiteral("memLovtekst"));
    memLovtekst->setReadOnly(true);
    memLovtekst->setPlainText(QStringLiteral(
        "Advarsel: Dette dataprogrammet er beskyttet av lov om opphavsrett og internasjonale "
        "avtaler. Uautorisert kopiering eller distribusjon av dette programmet, eller deler av "
        "det, kan føre til strenge sivile og strafferettslige sanksjoner, og vil bli "
        "forfulgt så langt loven tillater."));
    memLovtekst->setFixedHeight(80);
    lay->addWidget(memLovtekst);

    // A click on the window, the picture or the notice closes it; the link opens the page.
    for (QWidget *w : {static_cast<QWidget *>(imgSplash), static_cast<QWidget *>(memLovtekst),
                       memLovtekst->viewport(), static_cast<QWidget *>(VersjonLabel),
                       static_cast<QWidget *>(CopyRightLabel), static_cast<QWidget *>(lblVersjon),
                       static_cast<QWidget *>(lblMer)})
        w->installEventFilter(this);
    adjustSize();
    // This must come after every widget is in the layout, since the size hint is worked out from
    // them.
    setFixedSize(sizeHint());
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

// Returning true swallows the press, so the notice does not start a text selection. The link label
// is not among the watched widgets, which lets its press through to linkActivated.
bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    accept();
}

void VisOmProgrammet()
{
    TfrmAbout about(HovedvinduWidget());
    platform::prompts().execDialog(about);
}
