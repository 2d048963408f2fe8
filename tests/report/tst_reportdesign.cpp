/*
 * Takes report forms through their whole life in the designer: loading from XML, writing back,
 * editing with undo, and handling by mouse, keyboard and drop on the canvas. Forms are compared in
 * two ways, by a dump of the loaded report and by the bytes the writer gives for it. The editing
 * tests run against one large form held as a constant, and each loads its own copy, so edits in
 * one test do not reach the next. Elements are addressed by band index and then by index within
 * the band, both counted from 0, and measured in millimetres; the canvas test converts these to
 * pixels with the canvas's own scale.
 */
#include "platform/errors.h"
#include "platform/report/design.h"
#include "platform/report/designcanvas.h"
#include "platform/report/report.h"
#include "platform/report/writer.h"
#include "reportdump.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace platform::report;
using testsupport::reportDump;

namespace {

// Every attribute the loader reads, each away from its default somewhere.
const char *everyAttribute = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<report name="Alt" title="Alle attributter" width="100" height="150" margins="5,6,7,8"
        orientation="landscape" font="Liberation Serif" size="9" bold="1" italic="1" underline="1"
        printIfEmpty="0" firstPageHeader="0" lastPageFooter="0" detail="RADER"
        floatFormat="# ##0.00" dateFormat="dd.mm.yyyy">
  <dataset name="RADER"><sql>select 1 as nr, 'a &lt; b' as tekst</sql></dataset>
  <dataset name="Andre"><sql>select 2 as nr</sql></dataset>
  <band type="title" name="qrbTitle" height="20.5" visible="0" printWhen="NR &gt; 0" atBottom="1"
        font="Liberation Mono" size="14">
    <label name="l1" x="1.5" y="2" w="30.25" h="4" font="Liberation Sans" size="11" bold="0"
           italic="0" underline="0" align="right|bottom" wrap="1" visible="0" color="#123456"
           fill="#80ff0000">Tekst &amp; "sitat" &lt;b&gt;</label>
    <label name="l2" x="0" y="0" w="10" h="4" align="center|top"/>
    <field name="f1" x="0" y="5" w="20" h="5" expr="RADER.TEKST" format="@" prefix="Nr. "/>
    <expr name="x1" x="0" y="10" w="20" h="5" expr="IF(NR = 1, 'en', 'annen')"/>
    <line name="ln" x1="0" y1="3" x2="80" y2="1.5" width="0.5" style="dash" color="#808080"/>
    <rect name="rc" x="2" y="2" w="10" h="10" style="dot" fill="#eeeeee"/>
    <ellipse name="el" x="3" y="3" w="5" h="5" style="dashdot" width="0"/>
    <richtext name="rt" x="0" y="0" w="50" h="10">&lt;i&gt;Sum:&lt;/i&gt; [NR]</richtext>
    <pagenumber name="pn" x="0" y="0" w="20" h="5" prefix="Side "/>
    <printtime name="pt" x="0" y="0" w="20" h="5" prefix="Skrevet " format="dd.MM.yy"/>
    <line name="none" x1="0" y1="0" x2="0" y2="9" style="none"/>
  </band>
  <group name="g1" expr="NR">
    <band type="groupheader" name="gh" height="5"/>
    <band type="detail" name="det" height="5"/>
    <group name="g2" expr="TEKST">
      <band type="groupheader" name="gh2" height="4"/>
      <band type="groupfooter" name="gf2" height="4"/>
    </group>
    <band type="groupfooter" name="gf" height="5"/>
  </group>
  <band type="summary" name="sum" height="5"/>
  <band type="summary" name="perRad" height="5" dataset="Andre"/>
  <band type="pagefooter" name="pf" height="5"/>
</report>
)xml";

// The standard forms the program ships.
QString formsFolder()
{
    // The macro is joined to the path while compiling, so the build has to define it as a string
    // literal. The forms are therefore read straight from the source tree.
    return QStringLiteral(MOLVEX_SOURCE_DIR "/resources/formular");
}

// Width and height differ, and the one red pixel lies off centre, so swapped dimensions or a
// mirrored picture would show up when a test reads the image back.
QImage testImage()
{
    // This constructor leaves the pixels uninitialised; the fill has to come before the single
    // pixel is set, or it would paint over it.
    QImage img(8, 4, QImage::Format_ARGB32);
    img.fill(QColor(10, 200, 30));
    img.setPixelColor(1, 1, Qt::red);
    return img;
}

} // namespace

// In the large form the title band is band 0, with l1, l2, f1, x1 as its elements 0 to 3. So {0,
// 2} in these tests means f1, which starts at (0, 5) and measures 20 by 5.
class tst_ReportDesign : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // load → save → load keeps every attribute the loader reads, and saving again
    // writes the same file.
    void roundTrip_data()
    {
        // The column name has to match the variable name in QFETCH, which looks the value up by
        // it.
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("every attribute") << QByteArray(everyAttribute);
        const QDir forms(formsFolder());
        // Guards against a wrong or emptied folder: without it the loop would add no rows and the
        // test would pass on the constant alone.
        QVERIFY(forms.entryList(QDir::Files).size() >= 7);
        for (const QString &f : forms.entryList(QDir::Files)) {
            QFile file(forms.filePath(f));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable(f)) << file.readAll();
        }
    }
    void roundTrip()
    {
        QFETCH(QByteArray, xml);
        // The file name is just a label here; the XML comes from memory in both loads.
        auto first = Report::fromXml(xml, QStringLiteral("form.xml"));
        const QByteArray saved = toXml(*first);
        auto second = Report::fromXml(saved, QStringLiteral("form.xml"));
        // Compares what was loaded, not the text of the files, so a form's own layout and
        // attribute order make no difference.
        QCOMPARE(reportDump(*second), reportDump(*first));
        // The dump cannot show whether the writer's output is stable. Here the second save has to
        // match the first byte for byte.
        QCOMPARE(toXml(*second), saved);
    }

    // A picture from the form folder stays a reference to its file; one the designer
    // embedded travels inside the form.
    void images()
    {
        QTemporaryDir dir;
        QVERIFY(testImage().save(dir.filePath(QStringLiteral("logo.png"))));
        const QByteArray xml = R"(<report><band type="title" height="20">
            <image name="imgLogo" x="0" y="0" w="20" h="10" src="logo.png"/></band></report>)";
        // a.FAK is not on disk. Its path only places the form in the folder where logo.png was
        // just saved.
        auto r = Report::fromXml(xml, dir.filePath(QStringLiteral("a.FAK")));
        QVERIFY(toXml(*r).contains("src=\"logo.png\""));
        ReportElement *e = r->element(QStringLiteral("imgLogo"));
        // With the file reference gone and a picture set in memory, the writer has nothing to
        // refer to and puts the picture itself into the form as PNG data.
        e->source.clear();
        e->image = testImage();
        const QByteArray embedded = toXml(*r);
        QVERIFY(embedded.contains("src=\"data:image/png;base64,"));
        // Loaded elsewhere, without the picture's file.
        auto back = Report::fromXml(embedded, QStringLiteral("/nowhere/b.FAK"));
        const QImage img = back->element(QStringLiteral("imgLogo"))->image;
        // PNG is lossless, so exact colours can be expected: the red pixel at (1, 1) and the fill
        // colour at (5, 2).
        QCOMPARE(img.size(), QSize(8, 4));
        QCOMPARE(img.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(img.pixelColor(5, 2), QColor(10, 200, 30));
        // A broken embedding is refused with the element's name.
        const QByteArray broken = R"(<report><band type="title" height="20">
            <image name="imgLogo" src="data:image/png;base64,QUJD"/></band></report>)";
        // The message matters as well as the exception, hence the catch block. QFAIL leaves the
        // test if the load succeeds.
        try {
            Report::fromXml(broken, QStringLiteral("c.FAK"));
            QFAIL("no error");
        } catch (const Error &err) {
            QVERIFY2(err.message().contains(QStringLiteral("imgLogo")), qPrintable(err.message()));
        }
    }

    // The file is written beside the old one and renamed over it: a reader that has the
    // old file open still reads the old form, and no temporary file is left behind.
    void atomicSave()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Tilbud.TIL"));
        QFile src(formsFolder() + QStringLiteral("/Tilbud.TIL"));
        QVERIFY2(src.copy(file), qPrintable(src.errorString()));
        // QFile::copy takes the permissions along, so a write-protected source tree would give a
        // write-protected copy. Owner write access is restored before the test edits it.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // Held open across the save: a file rewritten in place would read the new form here.
        QFile old(file);
        // Unbuffered, so that the second read below goes to the open file and cannot be answered
        // from data QFile kept from the first.
        QVERIFY(old.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        const QByteArray before = old.readAll();
        // Makes sure the form holds the text about to be replaced; otherwise the comparison after
        // the save would prove little.
        QVERIFY(before.contains("'TILBUD'"));

        auto r = Report::loadFile(file);
        // The inner quotes belong to the expression: it is a string constant in the report
        // language, not a field name.
        r->element(QStringLiteral("qrlblTitle"))->expression = QStringLiteral("'PRISTILBUD'");
        saveFile(*r, file);
        QFile now(file);
        QVERIFY(now.open(QIODevice::ReadOnly));
        // The first readAll left the position at the end. Without going back, the second would
        // return nothing.
        QVERIFY(old.seek(0));
        // After a rename the open handle still refers to the old file, while the path opened
        // afterwards in now leads to the new one.
        QCOMPARE(old.readAll(), before);
        QVERIFY(now.readAll().contains("PRISTILBUD"));
        // The exact listing is what catches a temporary file left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Tilbud.TIL")});

        // A folder that is not there: a Norwegian message, nothing written.
        try {
            saveFile(*r, dir.filePath(QStringLiteral("mangler/x.TIL")));
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Klarte ikke å lagre formularet")));
        }
    }

    // Every step is undone whole and redone; after undoing all of them the form is
    // the one that was opened.
    void undoRedo()
    {
        auto r = Report::fromXml(everyAttribute, QStringLiteral("alt.xml"));
        // Taken from the writer and not from the constant, so that later states, which also come
        // from the writer, can be compared byte for byte.
        const QByteArray original = toXml(*r);
        // The design takes over the report; from here on r is empty and the form is reached
        // through d.
        ReportDesign d(std::move(r), QStringLiteral("alt.xml"));
        QVERIFY(!d.isModified());
        d.select({{0, 0}, {0, 2}});
        // Moves l1 from (1.5, 2) to (-8.5, 2.5) and f1 from (0, 5) to (-10, 5.5). Positions left
        // of the band are kept as they are, not clamped to 0.
        d.moveSelection(-10, 0.5);
        QCOMPARE(d.element({0, 0})->rect.topLeft(), QPointF(-8.5, 2.5));
        QCOMPARE(d.element({0, 2})->rect.topLeft(), QPointF(-10, 5.5));
        // The amounts are added to the size of each selected element: f1 goes from 20 by 5 to 20.5
        // by 4.5.
        d.resizeSelection(0.5, -0.5);
        QCOMPARE(d.element({0, 2})->rect.size(), QSizeF(20.5, 4.5));
        // A new element lands on the half-millimetre grid: 3.26 is nearest to 3.5 and 7.74 to 7.5.
        // Its name is built from a prefix and the field part of the expression, without the
        // dataset.
        const ElementRef added = d.addElement(0, ReportElement::DataField, QPointF(3.26, 7.74),
                                              QStringLiteral("RADER.NR"));
        QCOMPARE(d.element(added)->name, QStringLiteral("qrdbtNR"));
        QCOMPARE(d.element(added)->rect.topLeft(), QPointF(3.5, 7.5));
        // The new element replaces the earlier selection, so the delete that follows removes it
        // alone and leaves l1 and f1.
        QCOMPARE(d.selection(), (QList<ElementRef>{added}));
        d.deleteSelection();
        QVERIFY(d.isModified());
        const QByteArray last = toXml(d.report());
        // Four steps: move, resize, add, delete. Selecting is not a step, or canUndo would still
        // be true after the loop.
        for (int i = 0; i < 4; ++i)
            d.undo();
        QVERIFY(!d.canUndo());
        QCOMPARE(toXml(d.report()), original);
        // The modified state follows the position in the history, so undoing back to the opened
        // form clears it again.
        QVERIFY(!d.isModified());
        for (int i = 0; i < 4; ++i)
            d.redo();
        QVERIFY(!d.canRedo());
        QCOMPARE(toXml(d.report()), last);
        // Presses of an arrow key in a row are one step; another kind of change or
        // another selection begins the next.
        d.select({{0, 1}});
        // l2 starts as (0, 0, 10, 4). Twenty moves of -0.5 bring it to x = -10, and two resizes of
        // 1 make it 12 wide.
        const QRectF start = d.element({0, 1})->rect;
        for (int i = 0; i < 20; ++i)
            d.moveSelection(-0.5, 0);
        d.resizeSelection(1, 0);
        d.resizeSelection(1, 0);
        QCOMPARE(d.element({0, 1})->rect,
                 QRectF(start.x() - 10, start.y(), start.width() + 2, start.height()));
        // One undo takes back both resizes, leaving the 10 mm move in place; the next takes back
        // all twenty moves.
        d.undo();
        QCOMPARE(d.element({0, 1})->rect, start.translated(-10, 0));
        d.undo();
        QCOMPARE(d.element({0, 1})->rect, start);
        // Going forward and back over the merged steps must end in the same form, so merging has
        // kept both end states.
        d.redo();
        d.redo();
        d.undo();
        d.undo();
        QCOMPARE(toXml(d.report()), last);
        // A change after an undo drops what could have been redone.
        d.undo();
        // At this point three steps could be redone: the delete just undone, and the merged move
        // and resize from before. The new move discards all three.
        d.select({{0, 1}});
        d.moveSelection(1, 0);
        QVERIFY(!d.canRedo());
    }

    void copyPasteAlign()
    {
        ReportDesign d(Report::fromXml(everyAttribute, QStringLiteral("alt.xml")),
                       QStringLiteral("alt.xml"));
        // Picks l1 and x1, which are not neighbours, so the copy has to carry separate elements
        // and keep their order.
        d.select({{0, 0}, {0, 3}});
        const QByteArray clip = d.copySelection();
        const int before = int(d.band(0)->elements.size());
        // The copies go to the end of the band: l1's copy at index before, x1's at before + 1.
        d.paste(clip, 0);
        QCOMPARE(int(d.band(0)->elements.size()), before + 2);
        const ReportElement *copy = d.element({0, before});
        // A copy over its original lands beside it, under a name of its own.
        QCOMPARE(copy->rect.topLeft(), QPointF(3.5, 4));
        // The name l1 is taken, and a 1 is added to the whole of it. The 2 mm shift in both
        // directions is what moved the copy from (1.5, 2) to (3.5, 4).
        QCOMPARE(copy->name, QStringLiteral("l11"));
        QCOMPARE(copy->text, d.element({0, 0})->text);
        QCOMPARE(copy->color, QColor(0x12, 0x34, 0x56));
        QCOMPARE(d.element({0, before + 1})->expression,
                 QStringLiteral("IF(NR = 1, 'en', 'annen')"));
        // Pasted into another band it keeps its place.
        d.paste(clip, 2);
        // This band had no elements, so the front one is the pasted l1, still at its original
        // (1.5, 2) with no shift.
        QCOMPARE(d.band(2)->elements.front()->rect.topLeft(), QPointF(1.5, 2));

        d.select({{0, 1}, {0, 2}, {0, 3}});
        // The expected values are those of l2, the first in the selection: its right edge is at 0
        // + 10 = 10 and its height is 4. f1 and x1 ended at 20 and were 5 high.
        d.alignSelection(ReportDesign::AlignRight);
        QCOMPARE(d.element({0, 2})->rect.right(), 10.0);
        QCOMPARE(d.element({0, 3})->rect.right(), 10.0);
        d.alignSelection(ReportDesign::SameHeight);
        QCOMPARE(d.element({0, 3})->rect.height(), 4.0);
    }

    void bandsAndGroups()
    {
        ReportDesign d(Report::fromXml(everyAttribute, QStringLiteral("alt.xml")),
                       QStringLiteral("alt.xml"));
        // Kept as the count to return to when the steps are undone.
        const int n = int(d.report().bands.size());
        const int ph = d.addBand(BandType::PageHeader);
        QCOMPARE(ph, 1); // after the title, before the groups
        QCOMPARE(d.band(ph)->name, QStringLiteral("qrbPageHeader"));
        const int level = d.addGroup(QStringLiteral("RADER.TEKST"));
        // The form already has groups at levels 0 and 1, so the new one becomes the innermost,
        // level 2.
        QCOMPARE(level, 2);
        // One band comes from the page header and two come with the new group.
        QCOMPARE(int(d.report().bands.size()), n + 3);
        // The three changes are three steps.
        auto again = Report::fromXml(toXml(d.report()), QStringLiteral("alt.xml"));
        QCOMPARE(reportDump(*again), reportDump(d.report()));
        // Removing the outermost group moves the others one level out: TEKST goes from 1 to 0 and
        // RADER.TEKST from 2 to 1. A band still holding 2 would point past the end of the group
        // list.
        d.removeGroup(0);
        QCOMPARE(int(d.report().groups.size()), 2);
        for (const auto &b : d.report().bands)
            QVERIFY(b->group <= 1);
        QCOMPARE(d.report().groups[0]->expression, QStringLiteral("TEKST"));
        // Takes back the removal, then the group, then the page header. A group's bands come and
        // go with it in a single step.
        d.undo();
        d.undo();
        d.undo();
        QCOMPARE(int(d.report().bands.size()), n);
        QVERIFY(!d.isModified());
        try {
            // The expression breaks off after the plus sign, so addGroup has to refuse it by
            // throwing.
            d.addGroup(QStringLiteral("NR +"));
            QFAIL("no error");
        } catch (const Error &) {
        }
    }

    // Expressions are checked with the engine's parser against the fields offered.
    void expressionCheck_data()
    {
        QTest::addColumn<QString>("expression");
        // True asks for a plain field; false allows a full expression. That is why the IF row
        // passes with false and the addition row fails with true.
        QTest::addColumn<bool>("field");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("field") << "ORDRE.OR_ID" << true << "";
        QTest::newRow("case") << "ordre.or_id" << true << "";
        // A field without a dataset name is accepted; this one is in the list of the detail
        // dataset.
        QTest::newRow("detail field") << "OL_NAVN" << true << "";
        QTest::newRow("expression") << "IF(ORDRE.OR_ID > 3, 'a', 'b')" << false << "";
        // The form defines RADER by its own SQL, and its columns are not known yet, so any field
        // name is let through.
        QTest::newRow("own dataset, not tried") << "RADER.WHATEVER" << true << "";
        QTest::newRow("unknown field")
            << "ORDRE.OR_KMSTANDD" << true
            << "Uttrykket «ORDRE.OR_KMSTANDD» i rapporten kan ikke brukes: feltet «OR_KMSTANDD» "
               "finnes ikke i datasettet «ORDRE».";
        QTest::newRow("unknown dataset") << "ORDER.OR_ID" << true
                                         << "Uttrykket «ORDER.OR_ID» i rapporten kan ikke brukes: "
                                            "datasettet «ORDER» finnes ikke.";
        QTest::newRow("not a field")
            << "ORDRE.OR_ID + 1" << true << "«ORDRE.OR_ID + 1» er ikke et felt.";
    }
    void expressionCheck()
    {
        QFETCH(QString, expression);
        QFETCH(bool, field);
        QFETCH(QString, message);
        // The form needs no bands: only its detail dataset and its own dataset RADER matter to the
        // check.
        auto r = Report::fromXml(R"(<report detail="ORDRELINJE">
            <dataset name="RADER"><sql>select 1</sql></dataset></report>)",
                                 QStringLiteral("x.xml"));
        ReportDesign d(std::move(r), QStringLiteral("x.xml"));
        // RADER is deliberately absent from these lists, which keeps it in the state of an own
        // dataset that has not been tried.
        d.setFieldLists(
            {{QStringLiteral("ORDRE"), {QStringLiteral("OR_ID"), QStringLiteral("OR_KMSTAND")}},
             {QStringLiteral("ORDRELINJE"), {QStringLiteral("OL_NAVN")}}});
        QCOMPARE(d.checkExpression(expression, field), message);
        // The engine's own parse errors come through as they are.
        QVERIFY(!d.checkExpression(QStringLiteral("IF(ORDRE.OR_ID")).isEmpty());
        // Once tried, an own dataset's fields are known.
        d.setOwnFields(QStringLiteral("RADER"), {QStringLiteral("NR")});
        QCOMPARE(d.checkExpression(QStringLiteral("RADER.NR")), QString());
        // Before the fields were set this would have passed like RADER.WHATEVER. With the list
        // known, a name outside it gets the same message as for other datasets.
        QCOMPARE(
            d.checkExpression(QStringLiteral("RADER.X")),
            QStringLiteral("Uttrykket «RADER.X» i rapporten kan ikke brukes: feltet «X» finnes "
                           "ikke i datasettet «RADER»."));
    }

    // The canvas: the bands stacked under their strips, elements where their millimetres
    // say, moved and resized on the snap by mouse and keys, fields taken by drop.
    void canvas()
    {
        const char *simple = R"(<report margins="10,10,10,10">
          <band type="title" name="t" height="20">
            <label name="a" x="5" y="5" w="20" h="5">A</label>
            <label name="b" x="40" y="5" w="20" h="5">B</label>
          </band>
          <band type="detail" name="d" height="10"/></report>)";
        ReportDesign d(Report::fromXml(simple, QStringLiteral("s.xml")), QStringLiteral("s.xml"));
        // The canvas is handed a pointer to the design, so d is declared first and is destroyed
        // last.
        DesignCanvas c;
        c.setDesign(&d);
        c.show();
        // The positions read below and the events sent later need a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        // Pixels per millimetre. The test positions are computed from it, so they hold at whatever
        // scale the canvas has chosen.
        const double s = c.scale();
        const QRectF b0 = c.bandRect(0), b1 = c.bandRect(1);
        QCOMPARE(b1.top() - b0.bottom(), 15.0); // one strip between
        QCOMPARE(b0.height(), 20 * s);
        QCOMPARE(c.elementRect({0, 0}).topLeft(), b0.topLeft() + QPointF(5 * s, 5 * s));

        // A click selects; a drag of 2.3 mm moves 2.5 mm (the snap), in one step.
        const QPointF inside = c.elementRect({0, 0}).center();
        QTest::mouseClick(&c, Qt::LeftButton, {}, inside.toPoint());
        QCOMPARE(d.selection(), (QList<ElementRef>{ElementRef{0, 0}}));
        QTest::mousePress(&c, Qt::LeftButton, {}, inside.toPoint());
        const QPointF to = inside + QPointF(2.3 * s, 0);
        // Built by hand to state the buttons exactly: a move changes no button, hence NoButton,
        // but the left one is held down, which makes it a drag.
        QMouseEvent move(QEvent::MouseMove, to, c.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&c, &move);
        QTest::mouseRelease(&c, Qt::LeftButton, {}, to.toPoint());
        // 5 + 2.3 = 7.3, and the nearest half millimetre is 7.5. The vertical position had no
        // movement and stays at 5.
        QCOMPARE(d.element({0, 0})->rect.topLeft(), QPointF(7.5, 5));
        // Keys: an arrow moves half a millimetre, with Shift it resizes.
        QTest::keyClick(&c, Qt::Key_Left);
        QTest::keyClick(&c, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(d.element({0, 0})->rect, QRectF(7, 5, 20, 5.5));
        // Takes back the Shift resize, the arrow's move and the drag, which brings the label back
        // to where the form placed it.
        d.undo();
        d.undo();
        d.undo();
        QCOMPARE(d.element({0, 0})->rect, QRectF(5, 5, 20, 5));
        // The handle at the lower right corner resizes.
        d.select({{0, 0}});
        // Two pixels inside the corner, so the press hits the handle and not the empty band beside
        // it.
        const QPointF corner = c.elementRect({0, 0}).bottomRight() - QPointF(2, 2);
        QTest::mousePress(&c, Qt::LeftButton, {}, corner.toPoint());
        const QPointF wider = corner + QPointF(4.9 * s, 1.1 * s);
        QMouseEvent grow(QEvent::MouseMove, wider, c.mapToGlobal(wider), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &grow);
        QTest::mouseRelease(&c, Qt::LeftButton, {}, wider.toPoint());
        // 20 + 4.9 = 24.9 snaps to 25 and 5 + 1.1 = 6.1 snaps to 6, while the upper left corner
        // stays put.
        QCOMPARE(d.element({0, 0})->rect, QRectF(5, 5, 25, 6));
        // Ctrl adds to the selection; Delete removes what is selected.
        QTest::mouseClick(&c, Qt::LeftButton, Qt::ControlModifier,
                          c.elementRect({0, 1}).center().toPoint());
        QCOMPARE(d.selection().size(), 2);
        QTest::keyClick(&c, Qt::Key_Delete);
        QVERIFY(d.band(0)->elements.empty());

        // A field dropped into the detail band.
        QMimeData mime;
        // The payload is the bare expression; the events below only point to this object, so it
        // has to outlive them.
        mime.setData(QLatin1String(DesignCanvas::fieldMimeType), "RADER.TEKST");
        const QPointF at = c.bandRect(1).topLeft() + QPointF(10.2 * s, 1.1 * s);
        // The enter event goes first, as in a real drag, where the widget decides there whether it
        // takes the data.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &drop);
        QCOMPARE(int(d.band(1)->elements.size()), 1);
        const ReportElement &f = *d.band(1)->elements.front();
        QCOMPARE(f.kind, ReportElement::DataField);
        QCOMPARE(f.expression, QStringLiteral("RADER.TEKST"));
        // 10.2 snaps to 10 and 1.1 to 1, counted from the band's corner and not from the canvas's.
        QCOMPARE(f.rect.topLeft(), QPointF(10, 1));
    }
};

// Supplies a main with a QApplication, which the canvas needs as a widget. The moc include after
// it is required because the Q_OBJECT class lives in a source file.
QTEST_MAIN(tst_ReportDesign)
#include "tst_reportdesign.moc"
