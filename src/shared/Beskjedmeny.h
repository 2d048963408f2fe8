#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>

// The canned-text menu of the text fields: the stored standard texts (table BESKJED) as a
// tree of at most three levels, with "<ordretotal>" and "<REGNR>" filled from the current
// order, then "Kopier" and "Lim inn". A chosen text goes on the clipboard and, in the
// fields the menu knows, into the field.
class TpmBeskjed : public QMenu
{
    Q_OBJECT
public:
    explicit TpmBeskjed(QWidget *parent);

    // The text control the menu was opened on, and that control's form.
    QPointer<QWidget> sComponentSender;
    QString sComponentOwner;

    // Builds the menu for `sender`.
    void pmBeskjedPopup(QWidget *sender);
    void pmBeskjedItemClick(const QString &tekst);
    void pmBeskjedKopierClick();
    void pmBeskjedLimInnClick();

    // The placeholders of a canned text filled where the current order allows it.
    static QString FyllInn(const QString &tekst);
    // True for a control of the menu's table of target fields.
    static bool ErMaal(const QString &form, const QString &control);
    // The form a control sits on (its nearest ancestor named "frm…").
    static QString EierSkjema(const QWidget *control);

private:
    bool senderIsTarget() const;
};

// Gives a text field the canned-text menu as its context menu: one call per field.
void KobleBeskjedmeny(QWidget *tekstfelt);
// The menu of a field's window, built for that field (what its context menu shows).
TpmBeskjed *ByggBeskjedmeny(QWidget *tekstfelt);
