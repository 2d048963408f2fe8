/*
 * Composes fixed-width payment records as text. ocrLines wraps the pair from rec30 and rec31 for
 * each transaction in start and end records whose counts and sum it works out, and ocrText turns
 * the lines into the bytes of a file. Tests can alter single lines between the two steps.
 */
#pragma once

// Builds the bank's OCR files for the tests and the benchmark: records of 80
// characters, one transmission with one assignment.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

struct OcrTrans
{
    QString kid;    // right-aligned in its 25 positions
    qint64 ore = 0; // the amount in øre
    QString ref;    // positions 22-31: SentralID, DagKode, DelavregnNr, LopeNr
    QString bbsDato = QStringLiteral("310119");
    QString bankDato = QStringLiteral("310119");
};

inline QString pad(const QString &s, int width, QChar fill = QLatin1Char('0'))
{
    // Fills on the right and cuts what is too long, so a record is 80 characters whatever its
    // fields hold.
    return s.leftJustified(width, fill, true);
}

inline QString digits(qint64 v, int width)
{
    // Never cuts: a number wider than its field pushes all later fields to the right.
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

inline QString rec30(int transNr, const OcrTrans &t)
{
    // The fields fill 8+7+6+10+1+17+25 = 74 positions, which puts the KID in 50-74. This holds
    // only if `ref` has 10 characters and the date 6; neither is checked.
    return pad(QStringLiteral("NY091030") + digits(transNr, 7) + t.bbsDato + t.ref +
                   QLatin1Char('0') + digits(t.ore, 17) +
                   t.kid.rightJustified(25, QLatin1Char(' ')),
               80);
}

inline QString rec31(int transNr, const OcrTrans &t)
{
    // The bank date lands in positions 42-47.
    return pad(QStringLiteral("NY091031") + digits(transNr, 7) + QStringLiteral("0000000000") +
                   QStringLiteral("000000000") + QStringLiteral("0000000") + t.bankDato +
                   QStringLiteral("12345678903"),
               80);
}

// The lines of a whole file: "10", "20", a "30" and "31" per transaction, "88", "89".
inline QStringList ocrLines(const QList<OcrTrans> &trans)
{
    QStringList l;
    l << pad(QStringLiteral("NY000010") + QStringLiteral("00008080") + QStringLiteral("0170604") +
                 QStringLiteral("00008080"),
             80);
    l << pad(QStringLiteral("NY090020") + QStringLiteral("001234567") + QStringLiteral("0000001") +
                 QStringLiteral("99991234567"),
             80);
    qint64 sum = 0;
    int nr = 0;
    for (const OcrTrans &t : trans) {
        ++nr;
        l << rec30(nr, t) << rec31(nr, t);
        sum += t.ore;
    }
    // The record count covers "20", "88" and two per transaction; "89" adds itself and "10". Three
    // transactions give 8 here and 10 there, the number of lines in the file.
    l << pad(QStringLiteral("NY090088") + digits(trans.size(), 8) +
                 digits(trans.size() * 2 + 2, 8) + digits(sum, 17) +
                 QStringLiteral("310119310119310119"),
             80);
    l << pad(QStringLiteral("NY000089") + digits(trans.size(), 8) +
                 digits(trans.size() * 2 + 4, 8) + digits(sum, 17) + QStringLiteral("310119"),
             80);
    return l;
}

inline QByteArray ocrText(const QStringList &lines)
{
    // The last line gets its line break too. Latin-1 keeps one byte per character, so 80
    // characters stay 80 bytes.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace testsupport
