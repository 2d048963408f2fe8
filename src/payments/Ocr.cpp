/*
 * Parses a fixed-width giro file into a transmission of assignments and transactions, refusing
 * records that are out of order or do not add up. Execute settles which file to read and hands its
 * bytes to Les, which walks the lines once as a state machine: the open assignment, its running
 * count and sum, and the amount item awaiting its partner decide which record may follow. Linje
 * cuts the fields out and turns bad digits or dates into a TOcrFeil with the line number. The
 * result is built in a local and moved into Forsendelse last, so a refused file leaves earlier
 * content and Loaded untouched.
 */
#include "Ocr.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

QString kroner(qint64 ore)
{
    // Follows the default locale's decimal sign without grouping: 123456 øre reads "1234,56" where
    // that sign is a comma. The double is for display only; the sums themselves are compared as
    // integers.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(double(ore) / 100.0, 'f', 2);
}

// One line of the file; positions are 1-based and inclusive, as the record layouts
// give them.
struct Linje
{
    // A view into the buffer given to Les, valid only while that buffer lives. The record structs
    // therefore copy their characters out through TFastTekst::set.
    QByteArrayView tekst;
    int nr = 0;

    // siste is the field's last position, so a line of exactly that length passes.
    void kreve(int siste, const char *felt) const
    {
        if (tekst.size() < siste)
            throw TOcrFeil(nr, QStringLiteral("linjen er for kort for feltet %1 (posisjon %2, "
                                              "linjen har %3 tegn)")
                                   .arg(QString::fromLatin1(felt))
                                   .arg(siste)
                                   .arg(tekst.size()));
    }
    // A text field; where the line ends early the rest reads as blanks.
    QByteArrayView tekstfelt(int fra, int bredde) const
    {
        if (tekst.size() < fra)
            return QByteArrayView();
        // For a field at 50 with width 25, a line of 60 characters gives min(25, 60 - 50 + 1) = 11
        // characters. The view is shorter rather than padded, so callers must not count on the
        // full width.
        return tekst.sliced(fra - 1, std::min<qsizetype>(bredde, tekst.size() - fra + 1));
    }
    // A number field: digits only, all of them present.
    QByteArrayView sifferfelt(int fra, int bredde, const char *felt) const
    {
        // Has to come before the slice, because sliced requires the whole range to lie inside the
        // line.
        kreve(fra + bredde - 1, felt);
        const QByteArrayView s = tekst.sliced(fra - 1, bredde);
        for (char c : s)
            if (c < '0' || c > '9')
                throw TOcrFeil(nr, QStringLiteral("feltet %1 (posisjon %2-%3) er ikke et tall: "
                                                  "«%4»")
                                       .arg(QString::fromLatin1(felt))
                                       .arg(fra)
                                       .arg(fra + bredde - 1)
                                       .arg(QString::fromLatin1(s)));
        return s;
    }
    qint64 tall(int fra, int bredde, const char *felt) const
    {
        // At most 17 digits: always inside a 64-bit integer.
        qint64 v = 0;
        // Neither sign nor blank gets through sifferfelt, so the result is never negative. The
        // storing of payments formats amounts on that assumption.
        for (char c : sifferfelt(fra, bredde, felt))
            v = v * 10 + (c - '0');
        return v;
    }
    // DDMMYY, the year 2000 + YY.
    QDate dato(int fra, const char *felt) const
    {
        const QByteArrayView s = sifferfelt(fra, 6, felt);
        // Reads two digits at offset i: for "150324", to(4) is 24, to(2) is 3 and to(0) is 15,
        // giving 15 March 2024.
        auto to = [&](int i) { return (s[i] - '0') * 10 + (s[i + 1] - '0'); };
        const QDate d(2000 + to(4), to(2), to(0));
        // Digits alone are not enough: "310224" and "000000" are refused here. A date that comes
        // back is thus never null.
        if (!d.isValid())
            throw TOcrFeil(nr, QStringLiteral("feltet %1 (posisjon %2-%3) er ingen gyldig dato: "
                                              "«%4»")
                                   .arg(QString::fromLatin1(felt))
                                   .arg(fra)
                                   .arg(fra + 5)
                                   .arg(QString::fromLatin1(s)));
        return d;
    }
    TTransaksjonstype transType() const
    {
        const int kode = int(tall(5, 2, "TransType"));
        // Maps by position in the enum: 10 - 9 = 1 is ttGiroBelastetKonto and 17 - 9 = 8 is
        // ttGiroKontant, so the enum's order must follow the codes. Another numeric code is
        // accepted as ttUnknown, while non-digits have already thrown.
        return kode >= 10 && kode <= 17 ? TTransaksjonstype(kode - 9)
                                        : TTransaksjonstype::ttUnknown;
    }
};

TOcrRecordType recordType(QByteArrayView l)
{
    // Needs at least 8 characters; Les checks that before calling.
    const QByteArrayView t = l.sliced(6, 2);
    if (t == "10")
        return TOcrRecordType::Forsendelse;
    if (t == "20")
        return TOcrRecordType::StartOppdrag;
    if (t == "30")
        return TOcrRecordType::BelopPost1;
    if (t == "31")
        return TOcrRecordType::BelopPost2;
    if (t == "88")
        return TOcrRecordType::SluttOppdrag;
    if (t == "89")
        return TOcrRecordType::SluttForsendelse;
    return TOcrRecordType::Ukjent;
}

bool blank(QByteArrayView l)
{
    // 0x1A is the Ctrl-Z end-of-file mark of old DOS text files. Without it here, a last line
    // holding just that mark would be refused as too short.
    for (char c : l)
        if (c != ' ' && c != '\t' && c != '\x1a')
            return false;
    return true;
}

} // namespace

TOcrFeil::TOcrFeil(int linje, const QString &grunn)
    : platform::Error(QStringLiteral("Linje %1 i OCR-filen er ugyldig: %2").arg(linje).arg(grunn)),
      m_linje(linje)
{}

TOcr::TOcr(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Ocr"));
}

bool TOcr::Execute()
{
    // A directory or a missing path counts as no file and leads to the chooser. Without a chooser,
    // or with an empty answer, nothing is read and FileName keeps its old value.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) {
        const QString valgt = VelgFil ? VelgFil() : QString();
        if (valgt.isEmpty())
            return false;
        FileName = valgt;
    }
    // Runs once the name is settled but before the file is opened, so a handler that changes
    // FileName still decides what is read.
    if (OnExecute)
        OnExecute(*this);
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::Error(
            QStringLiteral("Kan ikke åpne OCR-filen %1: %2").arg(FileName, f.errorString()));
    const QByteArray data = f.readAll();
    // readAll has no failure result of its own, so a read that broke off is told apart from a
    // short file by the error state.
    if (f.error() != QFileDevice::NoError)
        throw platform::Error(
            QStringLiteral("Kan ikke lese OCR-filen %1: %2").arg(FileName, f.errorString()));
    Les(data);
    return true;
}

void TOcr::Les(const QByteArray &data)
{
    // Everything is collected here; a throw further down discards it and leaves the members as
    // they were.
    TForsendelse ny;
    bool harForsendelse = false;
    TOppdragItem *oppdrag = nullptr; // the open assignment, until its "88"
    // Both counters belong to the open assignment and start afresh at each "20", as does sumOre.
    int oppdragLinje = 0, antallRecords = 0;
    qint64 sumOre = 0;
    int ventLinje = 0; // the line of a "30" still waiting for its "31"

    Linje l;
    qsizetype start = 0;
    while (start < data.size()) {
        // A last line without a newline runs to the end of the data; start then passes the size
        // and ends the loop.
        qsizetype slutt = data.indexOf('\n', start);
        if (slutt < 0)
            slutt = data.size();
        l.tekst = QByteArrayView(data).sliced(start, slutt - start);
        start = slutt + 1;
        // Counted before blank lines are skipped, so the numbers in messages match what an editor
        // shows.
        ++l.nr;
        if (l.tekst.endsWith('\r'))
            l.tekst.chop(1);
        if (blank(l.tekst))
            continue;
        if (l.tekst.size() < 8)
            throw TOcrFeil(l.nr, QStringLiteral("linjen er for kort til å ha en posttype "
                                                "(posisjon 7-8)"));
        const TOcrRecordType type = recordType(l.tekst);
        // Called before the record's fields are checked, while OnRecordEnd follows only when the
        // record was accepted. A later line can still refuse the file, so handlers must not treat
        // what they see as final, and Forsendelse still holds the earlier content.
        if (OnRecordStart)
            OnRecordStart(*this, type, l.tekst.toByteArray());
        switch (type) {
        case TOcrRecordType::Forsendelse:
            if (oppdrag)
                throw TOcrFeil(l.nr, QStringLiteral("start på forsendelse før oppdraget på linje "
                                                    "%1 er avsluttet (88)")
                                         .arg(oppdragLinje));
            // Only the first transmission record counts; later assignments join it.
            if (!harForsendelse) {
                harForsendelse = true;
                TStartForsendelse &s = ny.StartRecord;
                s.FormatKode.set(l.tekstfelt(1, 2));
                s.TjenesteKode.set(l.tekstfelt(3, 2));
                s.ForsendelsesType.set(l.tekstfelt(5, 2));
                s.DataAvsender.set(l.tekstfelt(9, 8));
                s.ForsendelsesNr.set(l.tekstfelt(17, 7));
                s.DataMottaker.set(l.tekstfelt(24, 8));
            }
            break;
        case TOcrRecordType::StartOppdrag: {
            if (!harForsendelse)
                throw TOcrFeil(
                    l.nr, QStringLiteral("start på oppdrag (20) før start på forsendelse (10)"));
            if (oppdrag)
                throw TOcrFeil(l.nr, QStringLiteral("nytt oppdrag før oppdraget på linje %1 er "
                                                    "avsluttet (88)")
                                         .arg(oppdragLinje));
            ny.Oppdrag.append(TOppdragItem());
            // Points into the vector, which an append may reallocate. That holds up because an
            // append happens only when no assignment is open, and the pointer is taken anew right
            // after it.
            oppdrag = &ny.Oppdrag.last();
            oppdragLinje = l.nr;
            // The "20" itself counts. An assignment with two transactions ends at 1 + 2 * 2 + 1 =
            // 6 records, the "88" included.
            antallRecords = 1;
            sumOre = 0;
            TStartOppdrag &s = oppdrag->StartRecord;
            s.FormatKode.set(l.tekstfelt(1, 2));
            s.TjenesteKode.set(l.tekstfelt(3, 2));
            s.OppdragsType.set(l.tekstfelt(5, 2));
            s.AvtaleID.set(l.tekstfelt(9, 9));
            s.OppdragsNr.set(l.tekstfelt(18, 7));
            s.OppdragsKonto.set(l.tekstfelt(25, 11));
            break;
        }
        case TOcrRecordType::BelopPost1: {
            if (!oppdrag)
                throw TOcrFeil(l.nr, QStringLiteral("beløpspost 1 (30) utenfor et oppdrag (20)"));
            if (ventLinje)
                throw TOcrFeil(l.nr, QStringLiteral("beløpspost 1 på linje %1 mangler "
                                                    "beløpspost 2 (31)")
                                         .arg(ventLinje));
            TTransaksjon t;
            t.Linje = l.nr;
            TBelopPost1 &p = t.BelopPost1;
            p.FormatKode.set(l.tekstfelt(1, 2));
            p.TjenesteKode.set(l.tekstfelt(3, 2));
            p.TransType = l.transType();
            // The strict digit fields guarantee full width. TTransaksjon::Referanse copies fixed
            // lengths from positions 22 to 31 and would pick up filler bytes if a shorter field
            // got in.
            p.TransNr.set(l.sifferfelt(9, 7, "TransNr"));
            p.BbsDato = l.dato(16, "BbsDato");
            p.SentralID.set(l.sifferfelt(22, 2, "SentralID"));
            p.DagKode.set(l.sifferfelt(24, 2, "DagKode"));
            p.DelavregnNr.set(l.sifferfelt(26, 1, "DelavregnNr"));
            p.LopeNr.set(l.sifferfelt(27, 5, "LopeNr"));
            p.BelopOre = l.tall(33, 17, "Belop");
            p.Kid.set(l.tekstfelt(50, 25));
            oppdrag->Transaksjoner.append(t);
            sumOre += p.BelopOre;
            ++antallRecords;
            // From here until its "31" arrives, another "30" or an "88" is refused, with this line
            // number in the message.
            ventLinje = l.nr;
            break;
        }
        case TOcrRecordType::BelopPost2: {
            if (!oppdrag || !ventLinje)
                throw TOcrFeil(l.nr, QStringLiteral("beløpspost 2 (31) uten beløpspost 1 (30)"));
            // The last transaction is the waiting one, since nothing is appended while ventLinje
            // is set.
            TTransaksjon &t = oppdrag->Transaksjoner.last();
            TBelopPost2 &p = t.BelopPost2;
            p.FormatKode.set(l.tekstfelt(1, 2));
            p.TjenesteKode.set(l.tekstfelt(3, 2));
            p.TransType = l.transType();
            p.TransNr.set(l.sifferfelt(9, 7, "TransNr"));
            // Both numbers are seven digits, so comparing the characters is the same as comparing
            // the values, leading zeros included.
            if (p.TransNr != t.BelopPost1.TransNr)
                throw TOcrFeil(l.nr, QStringLiteral("beløpspost 2 har transaksjonsnummer %1, "
                                                    "beløpspost 1 på linje %2 har %3")
                                         .arg(p.TransNr.toString())
                                         .arg(ventLinje)
                                         .arg(t.BelopPost1.TransNr.toString()));
            p.BlankettNr.set(l.tekstfelt(16, 10));
            p.AvtaleID.set(l.tekstfelt(26, 9));
            p.PostgiroKonto.set(l.tekstfelt(35, 7));
            p.BankDato = l.dato(42, "BankDato");
            p.DebetKonto.set(l.tekstfelt(48, 11));
            ++antallRecords;
            ventLinje = 0;
            break;
        }
        case TOcrRecordType::SluttOppdrag: {
            if (!oppdrag)
                throw TOcrFeil(l.nr, QStringLiteral("slutt på oppdrag (88) uten start på "
                                                    "oppdrag (20)"));
            if (ventLinje)
                throw TOcrFeil(l.nr, QStringLiteral("beløpspost 1 på linje %1 mangler "
                                                    "beløpspost 2 (31)")
                                         .arg(ventLinje));
            TSluttOppdrag &s = oppdrag->SluttRecord;
            s.FormatKode.set(l.tekstfelt(1, 2));
            s.TjenesteKode.set(l.tekstfelt(3, 2));
            s.OppdragsType.set(l.tekstfelt(5, 2));
            s.AntallTranser = l.tall(9, 8, "AntallTranser");
            s.AntallRecords = l.tall(17, 8, "AntallRecords");
            s.SumBelopOre = l.tall(25, 17, "SumBelop");
            s.BbsDato = l.dato(42, "BbsDato");
            s.ForsteBbsDato = l.dato(48, "ForsteBbsDato");
            s.SisteBbsDato = l.dato(54, "SisteBbsDato");
            // Must come before the comparison below, as the stated number includes this closing
            // record.
            ++antallRecords;
            const qint64 n = oppdrag->Transaksjoner.size();
            if (s.AntallTranser != n)
                throw TOcrFeil(l.nr, QStringLiteral("sluttrecorden oppgir %1 transaksjoner, "
                                                    "oppdraget på linje %2 har %3")
                                         .arg(s.AntallTranser)
                                         .arg(oppdragLinje)
                                         .arg(n));
            if (s.AntallRecords != antallRecords)
                throw TOcrFeil(l.nr, QStringLiteral("sluttrecorden oppgir %1 records, "
                                                    "oppdraget på linje %2 har %3")
                                         .arg(s.AntallRecords)
                                         .arg(oppdragLinje)
                                         .arg(antallRecords));
            // Compared in whole øre, so the match is exact with no rounding tolerance.
            if (s.SumBelopOre != sumOre)
                throw TOcrFeil(l.nr, QStringLiteral("sluttrecorden oppgir summen %1, "
                                                    "transaksjonene i oppdraget på linje %2 "
                                                    "er til sammen %3")
                                         .arg(kroner(s.SumBelopOre))
                                         .arg(oppdragLinje)
                                         .arg(kroner(sumOre)));
            // Closes the assignment, which allows the next "20" or the "89".
            oppdrag = nullptr;
            break;
        }
        case TOcrRecordType::SluttForsendelse:
            if (oppdrag)
                throw TOcrFeil(l.nr, QStringLiteral("slutt på forsendelse før oppdraget på linje "
                                                    "%1 er avsluttet (88)")
                                         .arg(oppdragLinje));
            break;
        // Passed over without a refusal: it is not added to antallRecords and does not disturb a
        // "30" waiting for its "31".
        case TOcrRecordType::Ukjent:
            break;
        }
        if (OnRecordEnd)
            OnRecordEnd(*this, type, l.tekst.toByteArray());
    }
    // The missing record has no line, so the message names the assignment's first line. A "30"
    // still waiting needs no test of its own, because it implies an open assignment.
    if (oppdrag)
        throw TOcrFeil(oppdragLinje, QStringLiteral("oppdraget mangler slutt på oppdrag (88)"));
    // Also the outcome for an empty file. No line is at fault, so this is a plain platform::Error.
    if (!harForsendelse)
        throw platform::Error(QStringLiteral("Filen er ingen OCR-fil: den har ingen start på "
                                             "forsendelse (posttype 10)."));
    Forsendelse = std::move(ny);
    Loaded = true;
}
