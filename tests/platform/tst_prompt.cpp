/*
 * Checks that a dialog or message box opened through WidgetPromptService can be answered although
 * its owner window is disabled. In both tests a zero-delay timer is queued before the blocking
 * call, so it fires inside the box's own event loop, notes whether the box is enabled and closes
 * it. The note is compared once the call has returned.
 */
#include "platform/prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

// The message boxes and dialogs of the program itself (not the scripted ones of tests).
class tst_Prompt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A dialog over a disabled owner (the main window while it prints) can be answered;
    // one disabled on purpose stays disabled.
    void dialogOverDisabledOwner_data()
    {
        QTest::addColumn<bool>("selvDeaktivert");
        QTest::addColumn<bool>("aktiv");
        QTest::newRow("owner disabled") << false << true;
        QTest::newRow("dialog disabled itself") << true << false;
    }
    void dialogOverDisabledOwner()
    {
        QFETCH(bool, selvDeaktivert);
        QWidget eier;
        eier.show();
        QDialog dlg(&eier);
        if (selvDeaktivert)
            dlg.setEnabled(false);
        // Disabling a widget also disables its children, so the dialog is disabled here in both
        // rows. In the second row it was also disabled explicitly, and that is the case the
        // service has to leave alone.
        eier.setEnabled(false);
        bool aktiv = !selvDeaktivert;
        QTimer::singleShot(0, &dlg, [&] {
            aktiv = dlg.isEnabled();
            dlg.reject();
        });
        platform::WidgetPromptService service;
        QCOMPARE(service.execDialog(dlg), int(QDialog::Rejected));
        QTEST(aktiv, "aktiv");
        QCOMPARE(eier.isEnabled(), false);
    }

    void messageOverDisabledOwner()
    {
        QWidget eier;
        eier.show();
        // message() takes no parent, yet the timer expects the box to belong to this window, so it
        // is made the active one first.
        QApplication::setActiveWindow(&eier);
        eier.setEnabled(false);
        // Set only by the timer, so the last check also proves that the box was up.
        bool aktiv = false;
        QTimer::singleShot(0, &eier, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->parentWidget(), &eier);
            aktiv = box->isEnabled();
            box->button(QMessageBox::Ok)->click();
        });
        platform::WidgetPromptService service;
        QCOMPARE(service.message(platform::MessageKind::Information, QStringLiteral("Skrives ut"),
                                 platform::Button::Ok, platform::Button::Ok, QString()),
                 platform::Button::Ok);
        QVERIFY(aktiv);
    }
};

QTEST_MAIN(tst_Prompt)
#include "tst_prompt.moc"
