#include <QTest>
class tst_OrdreHodeKommando : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};
QTEST_MAIN(tst_OrdreHodeKommando)
#include "tst_ordrehodekommando.moc"
