/*
 * Takes a giro file from confirmation to stored payments. Kjor asks the user, reads the file
 * through TOcr and passes the transactions to LagreOcrBetalinger, which finds each invoice from
 * its KID, sorts the payments into stored, duplicate and not found, and writes the new ones in one
 * transaction. Only after that commit come the journal, the archive copy and the list of discarded
 * payments. The small TOcrInnlesing methods fetch what the run needs from the data modules, the
 * installation settings and the file dialog.
 */
#include "OcrInnlesing.h"

#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreContext.h"
#include "orders/OrdreDataModule.h"
#include "payments/InnbetalingJournal.h"
#include "platform/connection.h"
#include "platform/launcher.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/shoplocale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProgressDialog>
#include <QSet>
#include <QSqlQuery>

using platform::Connection;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The transactions are stored in packets, so that a big file shows its progress.
constexpr int kPakke = 5000;

QString belop(qint64 ore)
{
    // For people to read, in the default locale; SQL text goes through oreTekst, whose decimal
    // sign is fixed.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(double(ore) / 100.0, 'f', 2);
}

// "%8.2f" with the locale's decimal sign.
QString belop8(qint64 ore)
{
    // Pads without cutting: "12,50" gets three leading blanks, and a text longer than 8 characters
    // stays whole.
    return belop(ore).rightJustified(8, QLatin1Char(' '));
}

// Whole øre as the decimal text the server reads into a float exactly as the program
// divides: both give the double nearest to the amount.
QString oreTekst(qint64 ore)
{
    // The sign is taken off first because integer division would lose it: -5 gives 0 whole kroner
    // but must read "-0.05". 123405 gives "1234" and "05", hence "1234.05".
    const bool neg = ore < 0;
    const quint64 a = neg ? quint64(-ore) : quint64(ore);
    return (neg ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
           QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
}

// An array literal of whole numbers.
template <class C> QString heltallsliste(const C &tall)
{
    QByteArray a;
    a.reserve(tall.size() * 8 + 2);
    a += '{';
    for (int n : tall) {
        // More than the opening brace means a number is already there. 12 and 345 give {12,345},
        // and an empty container gives {}.
        if (a.size() > 1)
            a += ',';
        a += QByteArray::number(n);
    }
    a += '}';
    return QString::fromLatin1(a);
}

// One line of the discard list; the fields must keep the order named in the headings Kjor writes.
QString listelinje(const TOcrUtfall &u)
{
    const TTransaksjon &t = u.transaksjon;
    return u.fakturanr + QStringLiteral(" / ") + t.BelopPost1.Kid.trimmed() +
           QStringLiteral(" / ") + t.BelopPost2.BankDato.toString(QStringLiteral("dd.MM.yyyy")) +
           QStringLiteral(" / ") + belop(t.BelopPost1.BelopOre) + CRLF;
}

} // namespace

// Derives the invoice number from a KID in one of three ways: the shop's own layout through
// decode, or by length, where up to 10 characters lose their last one and a longer KID yields
// characters 8 to 14. So "1234567" gives "123456", and "000012300045678" gives "0004567", returned
// as "4567". An empty KID gives an empty text.
QString FakturanrFraKid(const QString &kidFelt, bool egenDef,
                        const std::function<int(const QString &)> &decode)
{
    const QString kid = kidFelt.trimmed();
    if (kid.isEmpty())
        return QString();
    QString nr;
    if (egenDef) {
        try {
            nr = QString::number(decode(kid));
        } catch (const platform::Error &) {
            // Only platform::Error counts as "no number"; other exceptions pass through to the
            // caller.
            return QString(); // the layout finds no number in it: not found
        }
    } else if (kid.size() <= 10) {
        nr = kid.left(kid.size() - 1);
    } else {
        nr = kid.mid(7, 7);
    }
    // Listed and looked up as the number it is, without its leading zeros.
    bool ok = false;
    const qlonglong n = nr.toLongLong(&ok);
    // A part that is no number is returned as it stands, so the discard list can still show it;
    // the look-up then treats it as not found.
    return ok ? QString::number(n) : nr;
}

TOcrResultat LagreOcrBetalinger(Connection &db, const TForsendelse &f,
                                const std::function<QString(const QString &)> &fakturanr,
                                const std::function<void(int, int)> &fremdrift)
{
    TOcrResultat r;
    // Runs parallel to r.utfall: both are appended once per transaction, so one index serves both.
    QVector<int> nummer; // per transaction its invoice number, -1 for none
    {
        qsizetype n = 0;
        for (const TOppdragItem &o : f.Oppdrag)
            n += o.Transaksjoner.size();
        r.utfall.reserve(n);
        nummer.reserve(n);
    }
    for (const TOppdragItem &o : f.Oppdrag)
        for (const TTransaksjon &t : o.Transaksjoner) {
            TOcrUtfall u;
            u.transaksjon = t;
            u.fakturanr = fakturanr(t.BelopPost1.Kid.toString());
            bool ok = false;
            const int n = u.fakturanr.toInt(&ok);
            // toInt fails on empty text, letters and values beyond int. These and negative numbers
            // become -1, which the look-up leaves out.
            nummer.append(ok && n >= 0 ? n : -1);
            r.utfall.append(u);
        }

    // The look-up and both inserts share this transaction, and the only commit is at the end;
    // Kjor's message that nothing was stored on a database error rests on that.
    platform::Transaction tx(db);
    // The invoices the KIDs point to and the references already stored on them, in one
    // look-up. A number that is no whole number of the column's range finds nothing. A
    // reference is ten digits (the reader refuses any other), so it is kept as its number.
    QHash<int, int> ordre; // invoice number → order
    QSet<QPair<int, qint64>> lagret;
    lagret.reserve(r.utfall.size());
    {
        QSet<int> ulike(nummer.cbegin(), nummer.cend());
        ulike.remove(-1);
        if (!ulike.isEmpty()) {
            ordre.reserve(ulike.size());
            // Gives one row per stored reference. The inner select picks the lowest order id where
            // several orders carry the same invoice number, and the left join keeps orders without
            // payments, with a null text. Repeated rows for an order insert the same pair into
            // ordre again.
            QSqlQuery q = db.exec(
                QStringLiteral("select f.or_fakturanr, f.or_id, b.be_tekst::text "
                               "from (select distinct on (o.or_fakturanr) o.or_fakturanr, o.or_id "
                               "from unnest(:nr::int[]) n join ordre o on o.or_fakturanr = n "
                               "order by o.or_fakturanr, o.or_id) f "
                               "left join betaling b on b.be_or_id = f.or_id and "
                               "b.be_tekst is not null"),
                {{QStringLiteral("nr"), heltallsliste(ulike)}});
            while (q.next()) {
                const int orId = q.value(1).toInt();
                ordre.insert(q.value(0).toInt(), orId);
                const QVariant v = q.value(2);
                if (v.isNull())
                    continue;
                const QString tekst = v.toString();
                // Signs are ruled out because toLongLong accepts them: "+123456789" also has ten
                // characters and would be taken for the reference "0123456789". With exactly ten
                // digits, dropping leading zeros cannot make two references equal.
                bool ok = tekst.size() == 10 && !tekst.startsWith(QLatin1Char('+')) &&
                          !tekst.startsWith(QLatin1Char('-'));
                const qint64 ref = ok ? tekst.toLongLong(&ok) : 0;
                if (ok)
                    lagret.insert({orId, ref});
            }
        }
    }

    QVector<int> nye; // indexes into utfall of the payments to store
    for (int i = 0; i < r.utfall.size(); ++i) {
        TOcrUtfall &u = r.utfall[i];
        const int n = nummer.at(i);
        // The -1 entries go straight to "not found".
        const auto o = n >= 0 ? ordre.constFind(n) : ordre.constEnd();
        if (o == ordre.constEnd()) {
            u.kind = TOcrUtfall::IkkeFunnet;
        } else {
            // The reference counts per order: the same ten digits on another order are not a
            // duplicate.
            u.orId = *o;
            // A second line of the same file with the same reference is a duplicate too.
            const QPair<int, qint64> key{u.orId, u.transaksjon.Referanse().view().toLongLong()};
            if (lagret.contains(key)) {
                u.kind = TOcrUtfall::Duplikat;
            } else {
                // Added at once rather than after the loop, so a repeat further down the file is
                // caught.
                lagret.insert(key);
                u.kind = TOcrUtfall::Lagret;
                nye.append(i);
            }
        }
        const qint64 ore = u.transaksjon.BelopPost1.BelopOre;
        if (u.kind == TOcrUtfall::Lagret) {
            r.importertOre += ore;
            ++r.antallLagret;
        } else {
            r.forkastetOre += ore;
            (u.kind == TOcrUtfall::Duplikat ? r.duplikater : r.ikkeFunnet) += listelinje(u);
        }
    }

    if (!nye.isEmpty()) {
        // The first payment's id is the one its own insert gave, whatever other
        // workstations store meanwhile; the rest follow in one bulk load.
        const TOcrUtfall &u0 = r.utfall.at(nye.first());
        // This id goes to SkrivJournal through Kjor. When nothing is new the insert is skipped, so
        // the id means something only if antallLagret is above 0.
        r.forsteBeId =
            db.scalar(
                  QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, "
                                 "be_statuskode, be_tekst) values (:o, 10, :b::float8, "
                                 ":d::timestamp, 0, :t) returning be_id"),
                  {{QStringLiteral("o"), u0.orId},
                   {QStringLiteral("b"), oreTekst(u0.transaksjon.BelopPost1.BelopOre)},
                   {QStringLiteral("d"), u0.transaksjon.BelopPost2.BankDato.toString(Qt::ISODate)},
                   {QStringLiteral("t"), u0.transaksjon.Referanse().toString()}})
                .toInt();
        // Starts at 1 because index 0 went in through the insert above. The constant column values
        // in the rows below must match that insert.
        int k = 1;
        // Begins as a null date, so the first row fills datoTekst; the reader's dates are always
        // valid and therefore differ from it.
        QDate sisteDato;
        QByteArray datoTekst;
        db.copyIn(
            QStringLiteral("copy betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode, "
                           "be_tekst) from stdin"),
            [&](QByteArray &rows) {
                // Each call appends one packet and returns true; the call that finds nothing left
                // returns false. With 12000 new payments the packets end at 5001, 10001 and 12000,
                // and those are the values reported as progress.
                if (k >= nye.size())
                    return false;
                const int to = std::min<int>(int(nye.size()), k + kPakke);
                for (; k < to; ++k) {
                    const TOcrUtfall &u = r.utfall.at(nye.at(k));
                    const TTransaksjon &t = u.transaksjon;
                    // A file's payments mostly share their bank date.
                    if (t.BelopPost2.BankDato != sisteDato) {
                        sisteDato = t.BelopPost2.BankDato;
                        datoTekst = sisteDato.toString(Qt::ISODate).toLatin1();
                    }
                    const qint64 ore = t.BelopPost1.BelopOre;
                    rows += QByteArray::number(u.orId);
                    rows += "\t10\t";
                    rows += QByteArray::number(ore / 100);
                    rows += '.';
                    // Tens and then ones of the øre: for 123405 the remainder is 5, giving '0' and
                    // '5'. This needs a non-negative amount, which the reader's digit check
                    // ensures.
                    rows += char('0' + ore % 100 / 10);
                    rows += char('0' + ore % 10);
                    rows += '\t';
                    rows += datoTekst;
                    rows += "\t0\t";
                    rows += t.Referanse().view(); // ten digits: nothing to escape
                    rows += '\n';
                }
                if (fremdrift)
                    fremdrift(to, int(nye.size()));
                return true;
            });
        // A single payment never gets as far as a packet, so its progress is reported here.
        if (fremdrift && nye.size() == 1)
            fremdrift(1, 1);
    }
    tx.commit();
    return r;
}

// ---- the run

TOcrInnlesing::~TOcrInnlesing() = default;

Connection &TOcrInnlesing::Db()
{
    return *Maindatamodule->dbMain;
}

// False when the order module or its context is absent. FakturanrFraKid then never calls decode,
// which is why DecodeKid can use OrdreDataModule without testing it.
bool TOcrInnlesing::KidEgenDef() const
{
    return OrdreDataModule && OrdreDataModule->Context() &&
           OrdreDataModule->Context()->KidEgenDef();
}

int TOcrInnlesing::DecodeKid(const QString &kid)
{
    return OrdreDataModule->DecodeKid(kid);
}

QString TOcrInnlesing::OcrFilPathNew() const
{
    return Installasjon().OcrFilPathNew;
}

QString TOcrInnlesing::PrivPath() const
{
    return Installasjon().PrivPath;
}

int TOcrInnlesing::GetID(const QString &name, const QString &display)
{
    return Maindatamodule->GetID(name, display);
}

// The leading :: reaches the free function; without it the name would resolve to this member.
void TOcrInnlesing::SkrivJournal(int forsteBeId)
{
    ::SkrivJournal(forsteBeId, 0, 0, QDate(), QDate());
}

QString TOcrInnlesing::VelgFil()
{
    // Cancelling gives an empty name, which makes TOcr::Execute return false and ends the run
    // without a message.
    return QFileDialog::getOpenFileName(nullptr, QString(), platform::dialogStartFolder(),
                                        QStringLiteral("Text files (*.txt *.TXT)"));
}

QString TOcrInnlesing::Arkiver(const QString &fileName)
{
    const QString mappe = OcrFilPathNew();
    if (mappe.isEmpty() || !QFileInfo(fileName).isFile())
        return QString();
    // Drawn only once there is a folder and a file, but before the copy, so a failed copy still
    // uses up a number. The prefix keeps files of the same name apart: number 57 gives "57_" and
    // the original name.
    const int nr = GetID(QStringLiteral("OCR_ID"), QStringLiteral("Ocr filnr"));
    const QString maal = QDir(mappe).filePath(QString::number(nr) + QLatin1Char('_') +
                                              QFileInfo(fileName).fileName());
    // QFile::copy never replaces a file that is there.
    QDir().mkpath(mappe);
    return QFile::copy(fileName, maal) ? maal : QString();
}

// Returns false when the user declines, chooses no file or an error was shown, and resultat is
// then left alone. True means the run went through, even if each payment was discarded.
bool TOcrInnlesing::Kjor(const QString &fileName, TOcrResultat *resultat)
{
    if (!platform::askYesNo(QStringLiteral("Vil du lese inn innbetalingsfilen ") + fileName +
                            QStringLiteral(" nå?")))
        return false;
    TOcr ocr;
    ocr.FileName = fileName;
    ocr.VelgFil = [this] { return VelgFil(); };
    TOcrResultat r;
    try {
        if (!ocr.Execute())
            return false;
        // Read once, so the whole file is decoded by the same rule.
        const bool egen = KidEgenDef();
        auto nummer = [&](const QString &kid) {
            return FakturanrFraKid(kid, egen, [this](const QString &k) { return DecodeKid(k); });
        };
        int antall = 0;
        for (const TOppdragItem &o : ocr.Forsendelse.Oppdrag)
            antall += int(o.Transaksjoner.size());
        std::unique_ptr<QProgressDialog> fremdrift;
        // Only files of more than one packet get a dialog, and only under a QApplication, since
        // widgets cannot exist under a plain QCoreApplication.
        if (antall > kPakke && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            fremdrift = std::make_unique<QProgressDialog>(
                QStringLiteral("Leser inn innbetalinger..."), QString(), 0, antall);
            fremdrift->setObjectName(QStringLiteral("dlgOcrFremdrift"));
            fremdrift->setWindowTitle(QStringLiteral("OCR innbetalinger"));
            fremdrift->setMinimumDuration(0);
            fremdrift->setValue(0);
        }
        r = LagreOcrBetalinger(Db(), ocr.Forsendelse, nummer, [&](int n, int) {
            if (fremdrift) {
                fremdrift->setValue(n);
                // Storing runs on this thread, so the dialog repaints only when events are handled
                // here.
                QCoreApplication::processEvents();
            }
        });
    } catch (const platform::DatabaseError &e) {
        platform::showError(QStringLiteral("Innlesingen av OCR-filen ble avbrutt, ingen "
                                           "innbetalinger er lagret.\r\n") +
                            e.message());
        return false;
    } catch (const platform::Error &e) {
        // A refused file arrives here, as TOcrFeil is a platform::Error; its message already names
        // the line.
        platform::showError(e.message());
        return false;
    }
    // The payments are committed by now, so the journal and the archive copy run outside the try
    // block, each in its own guarded call.
    if (r.antallLagret > 0)
        platform::guarded([&] { SkrivJournal(r.forsteBeId); });
    platform::Pause::wait(2000);
    // Uses ocr.FileName rather than the parameter, because the reader may have asked for another
    // file.
    platform::guarded([&] { Arkiver(ocr.FileName); });
    platform::showMessage(QStringLiteral("Det er importert totalt %1 og forkastet totalt %2")
                              .arg(belop8(r.importertOre), belop8(r.forkastetOre)));
    if (r.harForkastet()) {
        const QString tekst =
            QStringLiteral("Følgende transaksjoner er allerede lest inn tidligere, og er "
                           "forkastet (Fakturanr / KID nummer / Dato / Beløp):") +
            CRLF + r.duplikater + CRLF +
            QStringLiteral("Følgende transaksjoner er ikke lest inn da fakturanummeret i KID "
                           "feltet ikke finnes (Fakturanr / KID nummer / Dato / Beløp):") +
            CRLF + r.ikkeFunnet;
        const QString fil = QDir(PrivPath()).filePath(QStringLiteral("kid_error.txt"));
        QFile f(fil);
        // Truncate drops the list of an earlier run. The mode has no Text flag, so the CRLF line
        // ends are written as they are.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(tekst.toUtf8());
            // Closed before it is opened for viewing, so that the buffered text is on disk by
            // then.
            f.close();
            platform::launcher().openDocument(fil);
        } else {
            platform::showError(QStringLiteral("Kan ikke skrive %1: %2").arg(fil, f.errorString()));
        }
    }
    if (resultat)
        *resultat = std::move(r);
    return true;
}
