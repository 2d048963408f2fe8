/*
 * Shows an image file in a scrollable modal window, where the user can turn it a quarter at a
 * time. Load reads the file into m_bilde and vis puts that on the label; Execute adds the
 * placement and the modal run. Roter works on the picture in memory and leaves its PNG form in
 * m_png, while the file on disk is not written.
 */
#include "frmVisBilde.h"

#include "platform/errors.h"
#include "platform/prompt.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

TfrmVisBilde::TfrmVisBilde(QWidget *parent) : TfrmGenericEmpty(parent)
{
    setObjectName(QStringLiteral("frmVisBilde"));
    setWindowTitle(QStringLiteral("Bilde: "));
    resize(640, 520);
    auto *lay = new QVBoxLayout(this);
    sbMain = new QScrollArea(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setAlignment(Qt::AlignCenter);
    imgMain = new QLabel;
    imgMain->setObjectName(QStringLiteral("imgMain"));
    imgMain->setAlignment(Qt::AlignCenter);
    sbMain->setWidget(imgMain);
    // The label fills the view, so a small picture is centred, while a larger one still gets
    // scroll bars.
    sbMain->setWidgetResizable(true);

    // The rotate button sits at the top right corner of the picture.
    auto *topp = new QHBoxLayout;
    topp->addStretch(1);
    btnRoter = new QToolButton(this);
    btnRoter->setObjectName(QStringLiteral("btnRoter"));
    btnRoter->setIcon(QIcon(QStringLiteral(":/icons/16/view-refresh.png")));
    btnRoter->setToolTip(QStringLiteral("Roter bildet"));
    btnRoter->setAutoRaise(true);
    connect(btnRoter, &QToolButton::clicked, this, [this] { platform::guarded([this] { Roter(); }); });
    topp->addWidget(btnRoter);
    lay->addLayout(topp);
    lay->addWidget(sbMain, 1);

    auto *knapper = new QHBoxLayout;
    knapper->addStretch(1);
    btnLukk = new QPushButton(QStringLiteral("Lukk/Esc"), this);
    btnLukk->setObjectName(QStringLiteral("btnLukk"));
    btnLukk->setDefault(true);
    connect(btnLukk, &QPushButton::clicked, this, &QDialog::accept);
    knapper->addWidget(btnLukk);
    lay->addLayout(knapper);
}

// Returns false for a file that is missing or cannot be decoded; the previous picture then stays,
// though the title already names the new file. m_png is emptied on success, so it holds data only
// after a turn.
bool TfrmVisBilde::Load(const QString &ImageFileName)
{
    setWindowTitle(QStringLiteral("Bilde: ") + ImageFileName);
    if (!QFileInfo::exists(ImageFileName))
        return false;
    QImage bilde(ImageFileName);
    if (bilde.isNull())
        return false;
    m_bilde = bilde;
    m_png.clear();
    vis();
    return true;
}

// If the file cannot be loaded, the window is not opened and no message is given.
void TfrmVisBilde::Execute(const QString &ImageFileName)
{
    if (!Load(ImageFileName))
        return;
    // Centred on the main window: the owner.
    if (QWidget *owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    platform::prompts().execDialog(*this);
}

// Turns the picture a quarter anticlockwise, so 640 x 480 becomes 480 x 640 and four turns bring
// it back. Does nothing before a picture is loaded.
void TfrmVisBilde::Roter()
{
    if (m_bilde.isNull())
        return;
    // A turn of the whole picture keeps every pixel, whatever its proportions.
    m_bilde = m_bilde.transformed(QTransform().rotate(-90));
    QBuffer buffer(&m_png);
    m_png.clear();
    buffer.open(QIODevice::WriteOnly);
    m_bilde.save(&buffer, "PNG");
    // Read back from the bytes just written, so the picture shown is the one m_png holds; PNG is
    // lossless, so repeated turns do not wear it down.
    m_bilde = QImage::fromData(m_png, "PNG");
    vis();
}

void TfrmVisBilde::vis()
{
    imgMain->setPixmap(QPixmap::fromImage(m_bilde));
}

void TfrmVisBilde::keyPressEvent(QKeyEvent *event)
{
    // Esc closes as the button does, with the OK result.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own handling of Esc would end in reject instead.
        accept();
        return;
    }
    TfrmGenericEmpty::keyPressEvent(event);
}
