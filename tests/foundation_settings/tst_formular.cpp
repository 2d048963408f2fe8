/*
 * Tests how a TFormularListe fills its print jobs from stored settings and answers questions by
 * job name. makeList supplies three jobs, LoadFromRegistry lays the stored values over their
 * defaults, and the getters then report the result, with GetFileToUse joining folder and file
 * name. The settings outlive a single list, so they are cleared before each test, and what a test
 * stores must be written before its list loads.
 */
#include "orders/Formular.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "testenv.h"

#include <QSettings>
#include <QTest>

// The print jobs and the per-user print settings they load from "Printjob".
class tst_Formular : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Ends with a slash because the file name is appended directly.
    const QString path = QStringLiteral("/forms/");

    // The jobs have only a name and an extension here; the other fields keep the values a new
    // TFormular starts with until LoadFromRegistry runs.
    std::unique_ptr<TFormularListe> makeList()
    {
        auto list = std::make_unique<TFormularListe>();
        // Only the first entry names std::pair. It settles the element type, a pair of character
        // pointers, and the braces after it convert to that.
        for (const auto &[job, ext] :
             {std::pair{"Faktura", "FAK"}, {"Arbeidsordre", "ARB"}, {"Tilbud", "TIL"}}) {
            TFormular *f = list->Add();
            f->JobName = QString::fromLatin1(job);
            f->Extention = QString::fromLatin1(ext);
        }
        // The folder is asked for through a callback that captures this, so the list must not
        // outlive the test object.
        list->formularPath = [this] { return path; };
        return list;
    }

    // Writes raw text, as a settings file holds it after a reload.
    void writeRaw(const QString &job, const QString &name, const QVariant &value)
    {
        QSettings s(QStringLiteral("Trevask"), QStringLiteral("Molvex"));
        // QSettings takes the slash as a group separator: Faktura and Copies give the key
        // Printjob/Faktura/Copies.
        s.setValue(QStringLiteral("Printjob/%1/%2").arg(job, name), value);
        // Writes the value out now, so that the list loaded afterwards can read it through its own
        // access.
        s.sync();
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    // Qt Test runs init before every test function and every data row, so a value stored for
    // Faktura in one row cannot reach the next.
    void init() { env->clearSettings(); }

    void userWithoutSettingsGetsTheDefaults()
    {
        auto list = makeList();
        // The argument makes no difference to the outcome: the defaults expected here are the same
        // as after a call without one.
        list->LoadFromRegistry(QStringLiteral("ignored"));
        for (int i = 0; i < list->Count(); ++i) {
            const TFormular *f = list->GetItem(i);
            QCOMPARE(f->Copies, 1);
            QCOMPARE(f->Preview, true);
            QCOMPARE(f->OutputBin, TOutputBin::Auto);
            QCOMPARE(f->OutputBin2, TOutputBin::Auto);
            QCOMPARE(f->PrinterNo, -1);
            // Without a preferred file, the name is built from folder, job name, a dot and
            // extension, as the literal for Faktura spells out below.
            QCOMPARE(list->GetFileToUse(f->JobName), path + f->JobName + '.' + f->Extention);
        }
        QCOMPARE(list->GetFileToUse(QStringLiteral("Faktura")),
                 QStringLiteral("/forms/Faktura.FAK"));
    }

    void storedValuesAreLoaded()
    {
        platform::Registry reg;
        const QString key = QStringLiteral("Printjob\\Faktura");
        reg.writeString(key, QStringLiteral("PreferredFileName"), QStringLiteral("MinFaktura.FAK"));
        reg.writeInteger(key, QStringLiteral("Copies"), 3);
        reg.writeBool(key, QStringLiteral("Preview"), false);
        reg.writeInteger(key, QStringLiteral("OutputBin"), 4);
        reg.writeInteger(key, QStringLiteral("OutputBin2"), 13);
        reg.writeInteger(key, QStringLiteral("PrinterNo"), 2);
        reg.writeString(key, QStringLiteral("PrinterName"), QStringLiteral("Skranke"));
        // The values have to be written out before the list loads them.
        reg.sync();

        auto list = makeList();
        list->LoadFromRegistry();
        // The preferred name replaces both job name and extension; nothing is appended to it.
        QCOMPARE(list->GetFileToUse(QStringLiteral("Faktura")),
                 QStringLiteral("/forms/MinFaktura.FAK"));
        QCOMPARE(list->GetCopies(QStringLiteral("Faktura")), 3);
        QCOMPARE(list->GetPreview(QStringLiteral("Faktura")), false);
        // Bins are stored as the number of the enum value: the 4 written above comes back as
        // Manual and the 13 as Last.
        QCOMPARE(list->GetOutputBin(QStringLiteral("Faktura")), TOutputBin::Manual);
        QCOMPARE(list->GetOutputBin2(QStringLiteral("Faktura")), TOutputBin::Last);
        QCOMPARE(list->GetPrinterNo(QStringLiteral("Faktura")), 2);
        // The printer name is the print dialog's: the list does not load it.
        QVERIFY(list->GetFormular(QStringLiteral("Faktura"))->PrinterName.isEmpty());
        // Another job keeps its defaults.
        QCOMPARE(list->GetCopies(QStringLiteral("Tilbud")), 1);
        QCOMPARE(list->GetFileToUse(QStringLiteral("Tilbud")), QStringLiteral("/forms/Tilbud.TIL"));
    }

    void illTypedValuesKeepTheDefaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("raw");
        // A plain conversion of this text to a number would give 0, so a result of 1 shows that
        // the default was kept.
        QTest::newRow("copies text") << "Copies" << QVariant(QStringLiteral("tre"));
        QTest::newRow("preview text") << "Preview" << QVariant(QStringLiteral("kanskje"));
        QTest::newRow("bin text") << "OutputBin" << QVariant(QStringLiteral("Auto"));
        // The highest bin is 13, so 14 is the first number above the range, and the -1 in the next
        // row the first below it.
        QTest::newRow("bin out of range") << "OutputBin" << QVariant(14);
        QTest::newRow("bin negative") << "OutputBin2" << QVariant(-1);
        QTest::newRow("printer no text") << "PrinterNo" << QVariant(QStringLiteral("x"));
    }
    void illTypedValuesKeepTheDefaults()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, raw);
        writeRaw(QStringLiteral("Faktura"), name, raw);
        auto list = makeList();
        list->LoadFromRegistry();
        const TFormular *f = list->GetFormular(QStringLiteral("Faktura"));
        // All five fields are compared for each row, so one bad value must neither be taken over
        // nor disturb the others.
        QCOMPARE(f->Copies, 1);
        QCOMPARE(f->Preview, true);
        QCOMPARE(f->OutputBin, TOutputBin::Auto);
        QCOMPARE(f->OutputBin2, TOutputBin::Auto);
        QCOMPARE(f->PrinterNo, -1);
    }

    void copiesOfTheReportPrintDialog_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("dialog");
        QTest::newRow("zero gives one") << 0 << 1;
        QTest::newRow("negative gives one") << -2 << 1;
        QTest::newRow("two") << 2 << 2;
    }
    // GetFileToUse also passes the number of copies to the print dialog, raised to at least one. A
    // stored -2 reaches the dialog as 1, while GetCopies still returns -2.
    void copiesOfTheReportPrintDialog()
    {
        QFETCH(int, stored);
        QFETCH(int, dialog);
        platform::Registry reg;
        reg.writeInteger(QStringLiteral("Printjob\\Faktura"), QStringLiteral("Copies"), stored);
        reg.sync();
        auto list = makeList();
        list->LoadFromRegistry();
        // A number no row expects, so the test fails if the callback is not called.
        int copies = -99;
        list->setReportPrintCopies = [&](int c) { copies = c; };
        // Called for its effect on the callback; the file name is not needed.
        list->GetFileToUse(QStringLiteral("Faktura"));
        QCOMPARE(copies, dialog);
        QCOMPARE(list->GetCopies(QStringLiteral("Faktura")), stored);
    }

    void unknownJobs()
    {
        auto list = makeList();
        list->LoadFromRegistry();
        // Job names are compared with case, so "faktura" does not find "Faktura".
        const QString wrongCase = QStringLiteral("faktura");
        try {
            // GetFileToUse is the one getter here that throws for an unknown job; the others
            // answer with a fallback. The exception is caught by hand because its message is
            // checked too.
            list->GetFileToUse(wrongCase);
            QFAIL("an unknown job gives no file");
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Klarte ikke å finne formular objektet for jobb faktura"));
        }
        QCOMPARE(list->GetCopies(wrongCase), 1);
        // The fallbacks are not the defaults of a known job: preview is false instead of true, and
        // the printer number below is 1 instead of -1.
        QCOMPARE(list->GetPreview(wrongCase), false);
        QCOMPARE(list->GetPrinterNo(wrongCase), 1);
        QCOMPARE(list->GetOutputBin(wrongCase), TOutputBin::Auto);
        QCOMPARE(list->GetOutputBin2(wrongCase), TOutputBin::Auto);
        QCOMPARE(list->GetExtention(wrongCase), QString());
        QCOMPARE(list->GetDefaultFileName(wrongCase), QString());
        QCOMPARE(list->GetUserPreferredFileName(wrongCase), QString());
        QVERIFY(!list->GetFormular(wrongCase));
        // Setters ignore an unknown job and leave the known one alone.
        list->SetCopies(wrongCase, 5);
        // False differs from the default of Faktura, so a setter that hit the wrong job would show
        // in the checks below.
        list->SetPreview(wrongCase, false);
        QCOMPARE(list->GetCopies(QStringLiteral("Faktura")), 1);
        QCOMPARE(list->GetPreview(QStringLiteral("Faktura")), true);
    }

    void settersChangeMemoryOnly()
    {
        auto list = makeList();
        list->LoadFromRegistry();
        const QString job = QStringLiteral("Arbeidsordre");
        list->SetCopies(job, 4);
        list->SetPreview(job, false);
        list->SetPrinterNo(job, 3);
        list->SetOutputBin(job, TOutputBin::Lower);
        list->SetUserPreferredFileName(job, QStringLiteral("Egen.ARB"));
        list->SetPrinterName(job, QStringLiteral("Verksted"));
        QCOMPARE(list->GetCopies(job), 4);
        QCOMPARE(list->GetPreview(job), false);
        QCOMPARE(list->GetPrinterNo(job), 3);
        QCOMPARE(list->GetOutputBin(job), TOutputBin::Lower);
        // The preferred file set in memory is used at once, without a new load.
        QCOMPARE(list->GetFileToUse(job), QStringLiteral("/forms/Egen.ARB"));
        QCOMPARE(list->GetFormular(job)->PrinterName, QStringLiteral("Verksted"));
        // Nothing reached the registry: a new list loads the defaults again.
        auto again = makeList();
        // Loaded after the setters have run and while the changed list still exists, so the two
        // lists share nothing but the settings.
        again->LoadFromRegistry();
        QCOMPARE(again->GetCopies(job), 1);
        QCOMPARE(again->GetFileToUse(job), QStringLiteral("/forms/Arbeidsordre.ARB"));
        // Clearing the user's file goes back to the default one.
        list->SetUserPreferredFileName(job, QString());
        QCOMPARE(list->GetFileToUse(job), QStringLiteral("/forms/Arbeidsordre.ARB"));
    }

    // Two items may carry the same name. Lookup by name gives the later one, so ET2 is found and
    // ET1 is not, while the index still reaches the first.
    void lastItemOfANameWins()
    {
        TFormularListe list;
        list.formularPath = [this] { return path; };
        TFormular *a = list.Add();
        a->JobName = QStringLiteral("Etikett");
        a->Extention = QStringLiteral("ET1");
        TFormular *b = list.Add();
        b->JobName = QStringLiteral("Etikett");
        b->Extention = QStringLiteral("ET2");
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.GetItem(0), a);
        QCOMPARE(list.GetExtention(QStringLiteral("Etikett")), QStringLiteral("ET2"));
        QCOMPARE(list.GetDefaultFileName(QStringLiteral("Etikett")), QStringLiteral("Etikett.ET2"));
        // With two items the valid indexes are 0 and 1; an index past the end gives a null pointer
        // instead of an exception.
        QVERIFY(!list.GetItem(2));
    }
};

QTEST_MAIN(tst_Formular)
#include "tst_formular.moc"
