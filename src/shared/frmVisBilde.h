#pragma once

#include "shared/GenericEmpty.h"

#include <QImage>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

// "Bilde: <file>": one picture, shown modally, with a button that turns it a quarter
// to the left.
class TfrmVisBilde : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmVisBilde(QWidget *parent = nullptr);

    // Shows the picture modally; a file that does not exist shows nothing.
    void Execute(const QString &ImageFileName);
    // Caption and picture, without showing; false when the file is missing or unreadable.
    bool Load(const QString &ImageFileName);
    // Turns the picture by -90 degrees; it is then held as a PNG.
    void Roter();

    const QImage &Bilde() const { return m_bilde; }
    QByteArray BildePng() const { return m_png; }

    QScrollArea *sbMain = nullptr;
    QLabel *imgMain = nullptr;
    QToolButton *btnRoter = nullptr;
    QPushButton *btnLukk = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void vis();

    QImage m_bilde;
    QByteArray m_png;
};
