/*
 * Checks that numbers, dates and Qt's own texts come out in Norwegian Bokmål whatever the locale
 * of the machine. main() pins the system locale before it creates the application, and
 * initTestCase() installs the shop's locale once for all tests. The tests then compare formatted
 * values, translated strings and the labels of real file and print preview dialogs. The last one
 * covers which folder a dialog starts in, with the installation folder as the fallback.
 */
#include "platform/installation.h"
#include "platform/shoplocale.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>

// Runs under the machine locale C.UTF-8 (see CMakeLists.txt): what the program shows
// follows the shop's locale all the same.
class tst_ShopLocale : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        // The environment stays alive for all tests. The call after it has to make the shop's
        // locale the default one, since the tests below use a plain QLocale().
        env = std::make_unique<testsupport::TestEnvironment>();
        platform::installShopLocale();
    }

    void numbersAndDatesAreNorwegian_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        // Data functions run after initTestCase(), so the default locale is already in place when
        // the texts are formatted here.
        const QLocale l;
        QTest::newRow("amount") << l.toString(1505.0, 'f', 2) << QStringLiteral("1 505,00");
        QTest::newRow("decimal") << l.toString(49.69, 'f', 2) << QStringLiteral("49,69");
        QTest::newRow("short date")
            << l.toString(QDate(2025, 3, 7), QLocale::ShortFormat) << QStringLiteral("07.03.2025");
        QTest::newRow("month name") << l.monthName(12) << QStringLiteral("desember");
    }
    void numbersAndDatesAreNorwegian()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        // The group separator is a no-break space in Norwegian.
        shown.replace(QChar(0x00A0), QLatin1Char(' '));
        QCOMPARE(shown, expected);
        double v = 0;
        bool ok = false;
        // Reading must follow the locale as well: the comma is the decimal sign here, while the C
        // locale takes it for a group separator.
        v = QLocale().toDouble(QStringLiteral("1505,5"), &ok);
        QVERIFY(ok);
        QCOMPARE(v, 1505.5);
    }

    void qtTextsAreBokmaal_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // Qt looks a text up by context and source together, so a text translated for QFileDialog
        // says nothing about the same text in another context. Hence the rows from several
        // contexts.
        QTest::newRow("open") << "QFileDialog"
                              << "&Open"
                              << "&Åpne";
        QTest::newRow("save") << "QFileDialog"
                              << "&Save"
                              << "&Lagre";
        QTest::newRow("look in") << "QFileDialog"
                                 << "Look in:"
                                 << "Søk i:";
        QTest::newRow("file name") << "QFileDialog"
                                   << "File &name:"
                                   << "Fil&navn:";
        QTest::newRow("zoom in") << "QPrintPreviewDialog"
                                 << "Zoom in"
                                 << "Zoom inn";
        QTest::newRow("first page") << "QPrintPreviewDialog"
                                    << "First page"
                                    << "Første side";
        QTest::newRow("cancel") << "QPlatformTheme"
                                << "Cancel"
                                << "Avbryt";
        QTest::newRow("yes") << "QPlatformTheme"
                             << "&Yes"
                             << "&Ja";
        QTest::newRow("copies") << "QPrintSettingsOutput"
                                << "Copies:"
                                << "Kopier:";
        QTest::newRow("portrait") << "QPageSetupWidget"
                                  << "Portrait"
                                  << "Stående";
        QTest::newRow("paste") << "QLineEdit"
                               << "&Paste"
                               << "&Lim inn";
    }
    void qtTextsAreBokmaal()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // The source must match exactly, the ampersand of the shortcut included. Without a match
        // translate() returns the source itself, so a missing translation shows as English text in
        // the failure.
        QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(),
                                             source.toUtf8().constData()),
                 expected);
    }

    void systemLocaleIsTheShopsAndTheMachineKeepsItsOwn()
    {
        // The effect of the pinning in main(): Qt reports the shop's locale as the system's, while
        // LC_ALL keeps its value.
        QCOMPARE(QLocale::system().name(), QStringLiteral("nb_NO"));
        QCOMPARE(QLocale::system().toString(QDate(2026, 12, 17), QLocale::ShortFormat),
                 QStringLiteral("17.12.2026"));
        // The environment the shop's programs are started with is the machine's.
        QCOMPARE(qgetenv("LC_ALL"), QByteArrayLiteral("C.UTF-8"));
    }

    void fileDialogSpeaksBokmaal()
    {
        QFileDialog dlg(nullptr, QStringLiteral("Åpne rapport"), platform::dialogStartFolder());
        // The platform's own dialog would hold none of the Qt widgets searched for below.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.show();
        QStringList texts;
        // The texts are gathered from the widgets first, so that a failed check can print all that
        // the dialog says.
        for (auto *b : dlg.findChildren<QPushButton *>())
            texts << b->text();
        for (auto *l : dlg.findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("&Åpne")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Avbryt")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Søk i:")), qPrintable(texts.join(u'|')));
        // canonicalPath() resolves symbolic links on both sides, so two spellings of the same
        // folder compare as equal.
        QCOMPARE(QDir(dlg.directory()).canonicalPath(),
                 QDir(platform::installationFolder()).canonicalPath());
        // A folder's kind and date in the list are Norwegian too.
        QDir(platform::installationFolder()).mkpath(QStringLiteral("Rapport"));
        auto *model = dlg.findChild<QFileSystemModel *>();
        QVERIFY(model);
        const QModelIndex folder =
            model->index(platform::installationFolder() + QStringLiteral("/Rapport"));
        // The model gathers file details in the background, so the kind is polled until it
        // arrives. In QFileSystemModel column 2 is the kind and column 3 the time of the last
        // change.
        QTRY_COMPARE(model->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("Mappe"));
        const QString date = model->data(folder.siblingAtColumn(3)).toString();
        // Only the start is compared, as the time of day may follow the date. The folder has just
        // been made, so the date is today's.
        QVERIFY2(date.startsWith(platform::shopLocale().toString(QDate::currentDate(),
                                                                 QStringLiteral("dd.MM.yyyy"))),
                 qPrintable(date));
    }

    void printPreviewSpeaksBokmaal()
    {
        // The dialog need not be shown: its actions have their texts once it is constructed.
        QPrintPreviewDialog dlg;
        QStringList texts;
        for (QAction *a : dlg.findChildren<QAction *>())
            texts << a->text();
        for (const char *t : {"Zoom inn", "Zoom ut", "Første side", "Neste side", "Liggende"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), qPrintable(texts.join(u'|')));
    }

    void dialogsStartInTheNamedFolder()
    {
        const QString home = platform::installationFolder();
        QDir(home).mkpath(QStringLiteral("Rapport"));
        // No name and a name of nothing but spaces both give the installation folder.
        QCOMPARE(platform::dialogStartFolder(), home);
        QCOMPARE(platform::dialogStartFolder(QStringLiteral("   ")), home);
        // A path with a backslash comes back with slashes, and an existing folder is kept.
        QCOMPARE(platform::dialogStartFolder(home + QStringLiteral("\\Rapport")),
                 home + QStringLiteral("/Rapport"));
        // The file a.txt is not created here: a path whose folder exists is kept whole, file name
        // included. When the folder is missing too, as in the last case, the installation folder
        // is used.
        QCOMPARE(platform::dialogStartFolder(home + QStringLiteral("/Rapport/a.txt")),
                 home + QStringLiteral("/Rapport/a.txt"));
        QCOMPARE(platform::dialogStartFolder(QStringLiteral("/finnes/ikke/mappe")), home);
    }
};

int main(int argc, char **argv)
{
    // As the program starts: the system locale is pinned before the application exists.
    platform::pinSystemLocale();
    QApplication app(argc, argv);
    // Declared after the application and so destroyed before it. A return value of zero means that
    // no test failed.
    tst_ShopLocale t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_shoplocale.moc"
