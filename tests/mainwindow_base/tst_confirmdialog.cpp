/*
 * Checks the confirm dialog's answers, texts, button positions, size, automatic answer and date
 * choice. Each test registers a handler for "frmConfirmDialog" on a local ScriptedPrompt, then
 * opens the dialog through SharedDialogs or a TfrmConfirmDialog of its own. The handler gets the
 * prepared dialog, notes how it looks or works its buttons, and returns the result that ends it.
 * The prompt must be created and its handler registered before the dialog is executed.
 */
#include "shared/SharedDialogs.h"
#include "shared/frmConfirmDialog.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// The full width of the primary screen, from which the widest allowed dialog is worked out.
int screenWidth()
{
    return QGuiApplication::primaryScreen()->geometry().width();
}

// What the dialog looked like when it was shown.
struct Seen
{
    QString caption;
    QSize size;
    bool cancelVisible = false;
    QString okText;
    bool memoVisible = false;
    bool labelVisible = false;
    // cancelPos stays at (0, 0) if the dialog has no cancel button.
    QPoint okPos, cancelPos;
};

} // namespace

class tst_ConfirmDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // The OK button, the memo and the label must exist, since they are used unchecked; only the
    // cancel button may be missing.
    static Seen look(QDialog &d)
    {
        Seen s;
        s.caption = d.windowTitle();
        s.size = d.size();
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("OKBtn"));
        auto *cancel = d.findChild<QPushButton *>(QStringLiteral("CancelBtn"));
        s.okText = ok->text();
        s.okPos = ok->pos();
        // isHidden() tells whether the button itself was hidden, also while the dialog is not on
        // screen. isVisible() would then be false for every child.
        s.cancelVisible = cancel && !cancel->isHidden();
        if (cancel)
            s.cancelPos = cancel->pos();
        s.memoVisible = !d.findChild<QWidget *>(QStringLiteral("mMessage"))->isHidden();
        s.labelVisible = !d.findChild<QWidget *>(QStringLiteral("lblMessage"))->isHidden();
        return s;
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void answers_data()
    {
        QTest::addColumn<QString>("button"); // clicked, or "escape"
        QTest::addColumn<bool>("okOnly");
        QTest::addColumn<bool>("result");
        QTest::newRow("Ja") << "OKBtn" << false << true;
        QTest::newRow("Nei") << "CancelBtn" << false << false;
        QTest::newRow("single Ok") << "OKBtn" << true << true;
        // Even when Ok is the only button, Escape counts as no: the dialog closes with false.
        QTest::newRow("single Ok, Escape") << "escape" << true << false;
    }
    void answers()
    {
        QFETCH(QString, button);
        QFETCH(bool, okOnly);
        QFETCH(bool, result);
        testsupport::ScriptedPrompt prompt;
        Seen seen;
        prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &d) {
            seen = look(d);
            if (button == QLatin1String("escape")) {
                // The dialog is shown before the key is sent, so that it handles Escape as it
                // would on screen.
                d.show();
                QTest::keyClick(&d, Qt::Key_Escape);
            } else {
                d.findChild<QPushButton *>(button)->click();
            }
            return d.result();
        });
        const bool r = SharedDialogs::MolvexMessageDlgBareOkBtn(
            QStringLiteral("Slette ordre"), QStringLiteral("Vil du slette ordren?"),
            TMsgDlgType::mtConfirmation, okOnly, QString(), false);
        QCOMPARE(r, result);
        QCOMPARE(seen.caption, QStringLiteral("Slette ordre"));
        // The text of the OK button follows okOnly: alone it says "Ok", beside a cancel button it
        // says "Ja".
        QCOMPARE(seen.okText, okOnly ? QStringLiteral("Ok") : QStringLiteral("Ja"));
        QCOMPARE(seen.cancelVisible, !okOnly);
    }

    void buttonsSitSymmetricallyAroundTheCentre()
    {
        testsupport::ScriptedPrompt prompt;
        Seen seen;
        prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &d) {
            seen = look(d);
            return int(QDialog::Rejected);
        });
        SharedDialogs::MolvexMessageDlg(QStringLiteral("Bekreftelse"),
                                        QString(60, QLatin1Char('x')), TMsgDlgType::mtWarning);
        const int centre = seen.size.width() / 2;
        // With 109 as the width of the OK button, x + 109 is its right edge. In a dialog 500 wide
        // the centre is 250, so OK ends at 210 and the cancel button begins at 290, 40 on either
        // side.
        QCOMPARE(seen.okPos.x() + 109, centre - 40);
        QCOMPARE(seen.cancelPos.x(), centre + 40);
    }

    void widthFollowsTheMeasuredMessage()
    {
        testsupport::ScriptedPrompt prompt;
        QSize shortSize, longSize;
        int measured = 0;
        // A default QSize is invalid, so the first dialog shown fills shortSize and the second
        // longSize. The two blocks below must therefore keep their order.
        prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &d) {
            (shortSize.isValid() ? longSize : shortSize) = d.size();
            return int(QDialog::Rejected);
        });
        const QString medium = QString(40, QLatin1Char('M')) + QStringLiteral(" en melding");
        {
            TfrmConfirmDialog d;
            // Measured in the font of lblDummySizeLabel, so the expected width rests on the same
            // font as the dialog's own sizing.
            measured =
                QFontMetrics(d.findChild<QLabel *>(QStringLiteral("lblDummySizeLabel"))->font())
                    .horizontalAdvance(medium);
            // Read before Execute, which may change the width.
            const int designed = d.width();
            d.Execute(QStringLiteral("A"), medium, QString(), mrNone, TMsgDlgType::mtInformation,
                      true, false, false);
            // The width is the text plus 200, but never less than the designed one: a text of 600
            // gives 800 if the design is narrower than that.
            QCOMPARE(shortSize.width(), std::max(designed, measured + 200));
            // Makes sure that the medium text really takes the measured branch; otherwise the
            // check above would hold for a dialog that never grew.
            QVERIFY(measured + 200 > designed);
        }
        {
            TfrmConfirmDialog d;
            d.Execute(QStringLiteral("B"), QString(400, QLatin1Char('W')), QString(), mrNone,
                      TMsgDlgType::mtError, true, false, false);
            // A text this long is held to the screen width less 200, for example 1720 on a screen
            // 1920 wide.
            QCOMPARE(longSize.width(), screenWidth() - 200);
        }
    }

    void withoutAutoSizeTheDesignedWidthStays()
    {
        testsupport::ScriptedPrompt prompt;
        int seenWidth = 0;
        prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &d) {
            seenWidth = d.width();
            return int(QDialog::Rejected);
        });
        TfrmConfirmDialog d;
        const int designed = d.width();
        // The first false turns the sizing off. The 300 wide letters would otherwise have made the
        // dialog grow.
        d.Execute(QStringLiteral("A"), QString(300, QLatin1Char('W')), QString(), mrNone,
                  TMsgDlgType::mtInformation, false, false, false);
        QCOMPARE(seenWidth, designed);
    }

    void memoMakesTheDialog500High()
    {
        testsupport::ScriptedPrompt prompt;
        Seen seen;
        QString memoText;
        prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &d) {
            seen = look(d);
            memoText = d.findChild<QPlainTextEdit *>(QStringLiteral("mMessage"))->toPlainText();
            return int(QDialog::Accepted);
        });
        QStringList lines;
        for (int i = 0; i < 80; ++i)
            lines << QStringLiteral("Linje %1").arg(i);
        QVERIFY(SharedDialogs::MolvexMessageDlgBareOkBtn(QStringLiteral("Logg"), lines.join('\n'),
                                                         TMsgDlgType::mtInformation, true,
                                                         QStringLiteral("Courier New"), true));
        // The height is 500 whatever the number of lines; the 80 lines are all kept in the memo,
        // as the text comparison below shows.
        QCOMPARE(seen.size.height(), 500);
        QVERIFY(seen.memoVisible);
        QVERIFY(!seen.labelVisible);
        QCOMPARE(memoText, lines.join('\n'));
    }

    void plainMessageNeverGrowsBeyond792()
    {
        testsupport::ScriptedPrompt prompt;
        Seen seen;
        prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &d) {
            seen = look(d);
            d.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return d.result();
        });
        TfrmConfirmDialog d;
        QVERIFY(d.ExecuteMsg(QString(500, QLatin1Char('W')), TMsgDlgType::mtWarning));
        // ExecuteMsg takes no caption and sets "Melding" itself. Its single button says "OK", not
        // "Ok" as in the okOnly case.
        QCOMPARE(seen.caption, QStringLiteral("Melding"));
        QCOMPARE(seen.size.width(), 792);
        QCOMPARE(seen.okText, QStringLiteral("OK"));
        QVERIFY(!seen.cancelVisible);
        // The lone button is centred with whole-number division: 396 - 54 = 342.
        QCOMPARE(seen.okPos.x(), 792 / 2 - 109 / 2);
    }

    void automaticAnswer_data()
    {
        QTest::addColumn<int>("autoResult");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("result");
        // The automatic result decides both the word in the countdown and the value returned: mrOk
        // gives "Ja" and true, mrCancel "Nei" and false.
        QTest::newRow("Ja") << int(mrOk) << "Ja" << true;
        QTest::newRow("Nei") << int(mrCancel) << "Nei" << false;
    }
    void automaticAnswer()
    {
        QFETCH(int, autoResult);
        QFETCH(QString, word);
        QFETCH(bool, result);
        testsupport::ScriptedPrompt prompt;
        QString countdown;
        bool closedByTimeout = false;
        prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmConfirmDialog &>(dlg);
            // -1 is neither Accepted nor Rejected, so any result the timer sets can be told from
            // none. Without it an automatic "Nei" would look like an untouched dialog.
            d.setResult(-1);
            // Read before the deadline is moved, while it still shows the full time.
            countdown = d.findChild<QLabel *>(QStringLiteral("lblAutoTimeoutMsg"))->text();
            // The deadline is put one second into the past and the timer routine called by hand,
            // so the test need not wait out the countdown of about 600 seconds.
            d.AutoTimeoutResultTime = QDateTime::currentDateTime().addSecs(-1);
            d.aTimerTimer();
            closedByTimeout = d.result() != -1 && !d.aTimer->isActive();
            return d.result();
        });
        TfrmConfirmDialog d;
        const bool r =
            d.Execute(QStringLiteral("Utstempling"), QStringLiteral("Stemple ut nå?"), QString(),
                      autoResult, TMsgDlgType::mtConfirmation, true, false, false);
        QCOMPARE(r, result);
        QVERIFY(closedByTimeout);
        QVERIFY(countdown.startsWith(QStringLiteral("Svarer automatisk ") + word +
                                     QStringLiteral(" om ")));
        QVERIFY(countdown.endsWith(QStringLiteral(" sekunder")));
        // Split at the spaces, "Svarer automatisk Ja om 600 sekunder" has the number as field 4,
        // counted from 0. The range below allows for up to two seconds passing before the text is
        // read.
        const int seconds = countdown.section(QLatin1Char(' '), 4, 4).toInt();
        QVERIFY(seconds >= 598 && seconds <= 600);
    }

    void okTakesTheDateAndTime()
    {
        testsupport::ScriptedPrompt prompt;
        const QDateTime chosen(QDate(2027, 3, 4), QTime(16, 30));
        prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmConfirmDialog &>(dlg);
            d.findChild<QDateTimeEdit *>(QStringLiteral("dtpDatoTid"))->setDateTime(chosen);
            d.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return d.result();
        });
        TfrmConfirmDialog d;
        // The caller shows the date picker before Execute, whose arguments say nothing about a
        // date.
        d.findChild<QDateTimeEdit *>(QStringLiteral("dtpDatoTid"))->show();
        QVERIFY(d.Execute(QStringLiteral("Stempling"), QStringLiteral("Riktig tid?"), QString(),
                          mrNone, TMsgDlgType::mtConfirmation, true, false, false));
        // The choice is read from the dialog object after it has closed, so d has to outlive
        // Execute.
        QCOMPARE(d.SelectedDateTime, chosen);
    }
};

QTEST_MAIN(tst_ConfirmDialog)
#include "tst_confirmdialog.moc"
