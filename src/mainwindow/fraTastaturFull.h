#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

namespace Ui {
class fraTastaturFull;
}
class QAbstractButton;

enum class TKeyboardLayout { CharABC, CharQWERTY };

// The character one button gives in each layout.
struct TKeyItem
{
    int ButtonTag = 0;
    QChar CharABC;
    QChar CharQWERTY;
};

class TKeyCollection
{
public:
    void Add(int tag, QChar abc, QChar qwerty) { m_items.append({tag, abc, qwerty}); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // The character of a button tag in a layout (the alphabetical entries translated),
    // the last item with the tag winning; -1 when none has it.
    int GetCharByteByTag(TKeyboardLayout AKeyboardLayout, int ATag) const;

private:
    QList<TKeyItem> m_items;
};

// A full Norwegian on-screen keyboard for touch screens that types into one text
// control of its host (a line edit or a multi-line editor). The host calls Initialize
// once, then sets EditControl.
class TfraTastaturFull : public QFrame
{
    Q_OBJECT
public:
    explicit TfraTastaturFull(QWidget *parent = nullptr);
    ~TfraTastaturFull() override;

    void Initialize();

    TKeyboardLayout KeyboardLayout() const { return FKeyboardLayout; }
    void SetKeyboardLayout(TKeyboardLayout Value);
    bool NumericOnly() const { return fNumericOnly; }
    void SetNumericOnly(bool Value);
    QWidget *EditControl() const { return m_editControl; }
    void SetEditControl(QWidget *control) { m_editControl = control; }
    QWidget *KeyMessageControl() const { return m_keyMessageControl; }
    void SetKeyMessageControl(QWidget *control) { m_keyMessageControl = control; }

    const TKeyCollection &KeyCollection() const { return m_keys; }

    Ui::fraTastaturFull *ui;

private:
    void OnButtonClick(QAbstractButton *button);
    void typeChar(QChar ch);
    void backSpace();

    TKeyCollection m_keys;
    bool fInitialized = false;
    TKeyboardLayout FKeyboardLayout = TKeyboardLayout::CharABC;
    bool fNumericOnly = false;
    QPointer<QWidget> m_editControl;
    QPointer<QWidget> m_keyMessageControl;
};
