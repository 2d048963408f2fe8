#pragma once

#include <QLabel>
#include <QObject>

// The hint window of the whole application: the standard hint, sized as wide as the
// application icon plus 5 pixels for each character, and twice the icon's height.
class TIconHintX : public QLabel
{
    Q_OBJECT
public:
    explicit TIconHintX(QWidget *parent = nullptr);
    // The size for a hint text.
    static QSize CalcHintRect(const QString &text);
    void ActivateHint(const QPoint &globalPos, const QString &text);
    static constexpr int IconSize = 32;

protected:
    void mousePressEvent(QMouseEvent *) override { hide(); }
};

// Shows the tool tips of every widget in TIconHintX.
class THintFilter : public QObject
{
    Q_OBJECT
public:
    explicit THintFilter(QObject *parent = nullptr);
    ~THintFilter() override { delete m_hint; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    TIconHintX *hint() const { return m_hint; }

private:
    TIconHintX *m_hint;
};

// Makes TIconHintX the hint window of the application.
void InstallIconHint();
