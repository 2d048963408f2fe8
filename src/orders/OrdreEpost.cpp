/*
 * Composes the outgoing mails of an order and an appointment, and builds the iCalendar file that
 * goes with the latter. A send routine checks what it needs, fills a TEpost from Innstill() and
 * its arguments, and returns false or passes it to SendEpost. For an appointment,
 * SendEnAvtaleEpost takes the text from AvtaleTekst and the bytes from Kalenderfil, stores them
 * under KalenderfilNavn and ends in SendAvtaleEpost, which requires the file to exist. The invoice
 * mail instead reads the current row of OrdreDataModule and records the sending afterwards. The
 * file names for printed documents are derived separately, from that same row.
 */
#include "OrdreEpost.h"

#include "OrdreDataModule.h"
#include "OrdreUtskrift.h"
#include "documents/EpostUtsending.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

using namespace platform;

namespace OrdreEpost {

namespace {

// A TEXT value of RFC 5545: backslash, semicolon, comma and line breaks escaped.
QString tekstverdi(const QString &v)
{
    QString out;
    out.reserve(v.size());
    // One pass over the input, so a backslash added as an escape is not itself escaped again.
    for (int i = 0; i < v.size(); ++i) {
        const QChar c = v.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(','))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\r')) {
            // CR LF counts as one break: "a", CR, LF, "b" gives a\nb with a single \n. A lone CR
            // or a lone LF gives one as well.
            if (i + 1 < v.size() && v.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c.unicode() < 32 || c.unicode() == 127)
            continue; // control characters have no place in a content line
        else
            out += c;
    }
    return out;
}

// One content line, folded so that no line is longer than 75 octets; a continuation
// starts with a blank, and a UTF-8 sequence is never split.
QByteArray foldet(const QString &linje)
{
    const QByteArray u = linje.toUtf8();
    QByteArray out;
    // Positions count UTF-8 octets, not characters. The blank that opens a continuation takes one
    // of the 75 octets, so 74 are left for text after the first line: 200 ASCII octets are cut
    // into 75, 74 and 51.
    int pos = 0, plass = 75;
    while (u.size() - pos > plass) {
        int slutt = pos + plass;
        // The octet at `slutt` would open the next line. While it is a UTF-8 continuation byte
        // (10xxxxxx) the cut moves back: an "å" in octets 74 and 75 makes the cut fall at 74, and
        // the whole letter goes to the next line.
        while (slutt > pos && (uchar(u.at(slutt)) & 0xC0) == 0x80)
            --slutt;
        out += u.mid(pos, slutt - pos) + "\r\n ";
        pos = slutt;
        plass = 74;
    }
    return out + u.mid(pos) + "\r\n";
}

// The zone the TZID names, as Windows calls Central European time (Oslo's offsets and
// changes since 1996).
const char *const vtimezone[] = {
    "BEGIN:VTIMEZONE",
    "TZID:W. Europe Standard Time",
    "BEGIN:STANDARD",
    "DTSTART:16011028T030000",
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10",
    "TZOFFSETFROM:+0200",
    "TZOFFSETTO:+0100",
    "END:STANDARD",
    "BEGIN:DAYLIGHT",
    "DTSTART:16010325T020000",
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3",
    "TZOFFSETFROM:+0100",
    "TZOFFSETTO:+0200",
    "END:DAYLIGHT",
    "END:VTIMEZONE",
};

} // namespace

QString KalenderfilNavn(const QString &id)
{
    // The name depends on the id alone, so a new confirmation of the same appointment replaces its
    // earlier file.
    const QString mappe = Installasjon().DokPath;
    return QDir(mappe).filePath(S("Avtale_") + id + S(".ics"));
}

QByteArray Kalenderfil(const TAvtaleKalender &k)
{
    // The name must match the TZID line in `vtimezone`; a calendar finds the offsets through it.
    // `dt` writes the clock time as it stands, without converting.
    const QString tz = S(";TZID=\"W. Europe Standard Time\":");
    auto dt = [](const QDateTime &t) { return t.toString(S("yyyyMMdd'T'HHmmss")); };
    QString slutt, start;
    if (k.medTid) {
        slutt = S("DTEND") + tz + dt(k.til);
        start = S("DTSTART") + tz + dt(k.fra);
    } else {
        // A date alone is a DATE value, and the end is exclusive: the day after.
        slutt = S("DTEND;VALUE=DATE:") + k.til.date().addDays(1).toString(S("yyyyMMdd"));
        // An appointment on 5 March 2024 gets DTSTART 20240305 and DTEND 20240306.
        start = S("DTSTART;VALUE=DATE:") + k.fra.date().toString(S("yyyyMMdd"));
    }
    QStringList linjer{S("BEGIN:VCALENDAR"), S("VERSION:2.0"),
                       S("PRODID:-//Molvex//") + tekstverdi(k.navn) + S("/0/v1.0//NO")};
    // DATE values refer to no time zone, so the definition is included just for timed
    // appointments.
    if (k.medTid)
        for (const char *l : vtimezone)
            linjer << QString::fromLatin1(l);
    // The UID holds no time or counter, so the same appointment keeps its UID when it is sent
    // again. DTSTAMP must be converted before formatting, because the literal Z declares it to be
    // UTC. Property names and parameters stay outside tekstverdi, which would escape their
    // semicolons.
    linjer << S("BEGIN:VEVENT") << slutt
           << S("DTSTAMP:") + k.stempel.toUTC().toString(S("yyyyMMdd'T'HHmmss'Z'")) << start
           << S("LOCATION;LANGUAGE=no:") + tekstverdi(k.navn)
           << S("UID:") + Conversions::MakeOrgNr(k.orgnr) + S("_") + tekstverdi(k.id)
           << S("SUMMARY;LANGUAGE=no:") + tekstverdi(k.tekst)
           << S("DESCRIPTION;LANGUAGE=no:En avtale fra ") + tekstverdi(k.navn)
           << S("BEGIN:VALARM") << S("TRIGGER:-PT1H") << S("ACTION:DISPLAY")
           // A display alarm must say what it shows.
           << S("DESCRIPTION:") + tekstverdi(k.tekst) << S("END:VALARM") << S("END:VEVENT")
           << S("END:VCALENDAR");
    // The mark is put in front of the finished lines, outside the folding; foldet then ends each
    // line with CR LF.
    QByteArray out("\xEF\xBB\xBF");
    for (const QString &l : linjer)
        out += foldet(l);
    return out;
}

QString AvtaleTekst(const QString &mal, const QString &regnr, const QDateTime &fra, bool medTid)
{
    QString t = mal;
    // With AB12345, "Time <FOR_REGNR> den" becomes "Time for AB12345 den". Without a number the
    // blank before the placeholder goes too, giving "Time den" and no double space.
    if (!regnr.isEmpty())
        t.replace(S("<FOR_REGNR>"), S("for ") + regnr, Qt::CaseInsensitive);
    else
        t.replace(S(" <FOR_REGNR>"), QString(), Qt::CaseInsensitive);
    t.replace(S("<TIDSPUNKT>"), fra.toString(medTid ? S("dd.MM.yyyy HH:mm") : S("dd.MM.yyyy")),
              Qt::CaseInsensitive);
    return t;
}

bool SendFakturaEpost(const QString &Filnavn)
{
    if (Filnavn.isEmpty() || !QFileInfo::exists(Filnavn) || !OrdreDataModule)
        return false;
    Query &hode = *OrdreDataModule->tblOrdre;
    Query *kunde = OrdreDataModule->qryOrdreKunde;
    // Without an open customer query that has a row, the address stays empty and no field is read.
    const QString mottaker = kunde && kunde->isActive() && !kunde->isEmpty()
                                 ? kunde->fieldByName(S("KU_FAKTURA_EPOST")).asString().trimmed()
                                 : QString();
    // These values are read before the sending, so the log and the document row concern the order
    // that was mailed even if tblOrdre has moved on since.
    const int orId = hode.fieldByName(S("OR_ID")).asInteger();
    const QString fakturanr = hode.fieldByName(S("OR_FAKTURANR")).asString();
    const Field &eier = hode.fieldByName(S("OR_BILEIER_ID"));
    // OR_BILEIER_ID goes before OR_KU_ID as the customer the document is filed under; OR_KU_ID is
    // used when it is null.
    const int kuId = eier.isNull() ? hode.fieldByName(S("OR_KU_ID")).asInteger() : eier.asInteger();

    TEpost e;
    e.mottaker = mottaker;
    e.emne = S("Et dokument fra ") + Innstill().IN_NAVN().text();
    e.tekst = S("Vedlagte følger en faktura i PDF format.");
    e.vedlegg << Filnavn;
    e.lesebekreftelseTil = Innstill().IN_EPOST().text().trimmed();
    if (!SendEpost(e, TSmtpPort::MedKonto))
        return false;

    // The mail has gone: what follows only records it, and a failure there must not
    // make the send look failed.
    try {
        LoggEpostFritekst("ordre", "or_fritekst", "or_id", orId,
                          S("Faktura/kontantnota sendt pr. e-post til ") + mottaker + S(" den ") +
                              ShopClock::now().toString(S("dd.MM.yyyy HH:mm")));
        // The refresh brings the new note into the row. It is left out when the row is being
        // edited or the dataset stands on another order.
        if (hode.state() == DatasetState::Browse &&
            hode.fieldByName(S("OR_ID")).asInteger() == orId)
            hode.refreshRecord();
        if (QFileInfo::exists(Filnavn))
            RegistrerSendtDokument(kuId,
                                   S("Faktura/kontantnota: ") + fakturanr + S(" - ") + mottaker,
                                   Filnavn);
    } catch (const Error &err) {
        showError(err.message());
    }
    return true;
}

bool SendKredittsjekkEpost(const QString &sMessage)
{
    if (sMessage.isEmpty() || !Maindatamodule)
        return false;
    TEpost e;
    e.mottaker = Innstill().IN_BIZNODE_DM_MANUALCHECK_MAIL().text().trimmed();
    e.emne = S("Kredittsjekk fra ") + Innstill().IN_NAVN().text();
    e.tekst = sMessage;
    // No attachment here; the result is that of SendEpost, and nothing is logged.
    e.lesebekreftelseTil = Innstill().IN_EPOST().text().trimmed();
    return SendEpost(e, TSmtpPort::MedKonto);
}

bool SendAvtaleEpost(const QString &Filnavn, const QString &epostadr, const QString &BodyTekst)
{
    if (Filnavn.isEmpty() || !QFileInfo::exists(Filnavn) || !Maindatamodule)
        return false;
    TEpost e;
    e.mottaker = epostadr;
    e.emne = S("En avtale fra ") + Innstill().IN_NAVN().text();
    e.tekst = BodyTekst;
    e.vedlegg << Filnavn;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor takes the wait cursor off again on every way out, also when SendEpost throws.
    // Qt stacks override cursors, so each set needs exactly one restore.
    struct Markor
    {
        ~Markor() { QApplication::restoreOverrideCursor(); }
    } markor;
    return SendEpost(e, TSmtpPort::MedKonto);
}

bool SendEnAvtaleEpost(int AbId, const QString &epostadr, const QString &bodytekst,
                       const QDateTime &fraTid, const QDateTime &tilTid)
{
    if (!Maindatamodule)
        return false;
    // The same flag goes to the text and to the calendar file, so both show the time or both show
    // the date alone. A missing setting counts as 0: date alone.
    const bool medTid = Innstill().IN_AUTO_SMS_VISTID().intOr(0) == 1;
    const QString tekst =
        AvtaleTekst(Innstill().IN_AUTO_MAIL_TEKST().text(), bodytekst.trimmed(), fraTid, medTid);

    TAvtaleKalender k;
    k.navn = Innstill().IN_NAVN().text();
    k.orgnr = Innstill().IN_ORGNR().text();
    k.id = QString::number(AbId);
    k.tekst = tekst;
    k.fra = fraTid;
    k.til = tilTid;
    k.medTid = medTid;
    const QDateTime naa = ShopClock::now();
    // The zone is attached so that Kalenderfil can convert to UTC: at two hours ahead, 14:00 is
    // written as 120000Z.
    k.stempel = QDateTime(naa.date(), naa.time(), ShopClock::zone());
    const QString fil = KalenderfilNavn(k.id);
    // QSaveFile does not create folders. The result is not tested here, since a missing folder
    // makes the open below fail.
    QDir().mkpath(QFileInfo(fil).absolutePath());
    QSaveFile f(fil);
    // QSaveFile replaces the target at commit, so a failure before that leaves an earlier file as
    // it was. The commit has to come before the sending, which attaches the file by its name.
    if (!f.open(QIODevice::WriteOnly) || f.write(Kalenderfil(k)) < 0 || !f.commit()) {
        showError(S("Kan ikke skrive kalenderfilen %1.").arg(QDir::toNativeSeparators(fil)));
        return false;
    }
    const QString cr2 = S("\r\n\r\n");
    const QString body =
        tekst + cr2 +
        S("Vedlagt følger en kalenderfil som du kan legge inn i kalenderen din for påminnelse "
          "på denne avtalen.") +
        cr2 +
        S("Dersom enheten din ikke gjenkjenner vedlegget, så må du installere en kalender som "
          "f.eks. Google Calendar eller annen kalender som er .ics kompatibel.");
    return SendAvtaleEpost(fil, epostadr, body);
}

QString MailFilnavn(const QString &jobb, int orId, const QString &ordrenummer,
                    const QString &fakturanr)
{
    // Invoice 1042 gives "Faktura_1042". A quote uses OR_ID, since it can be printed before it has
    // an order number.
    if (jobb == S("Faktura") || jobb == S("Kassekvittering"))
        return jobb + S("_") + fakturanr;
    if (jobb == S("Ordrebekreftelse") || jobb == S("Pakkseddel"))
        return jobb + S("_") + ordrenummer;
    if (jobb == S("Tilbud"))
        return jobb + S("_") + QString::number(orId);
    return jobb;
}

} // namespace OrdreEpost

QString TOrdreUtskriftMiljo::MailFilnavn(const QString &jobb)
{
    // Without an order dataset the name is empty.
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre)
        return QString();
    Query &h = *OrdreDataModule->tblOrdre;
    return OrdreEpost::MailFilnavn(
        jobb, h.fieldByName(QStringLiteral("OR_ID")).asInteger(),
        h.fieldByName(QStringLiteral("OR_ORDRENUMMER")).asString(),
        h.fieldByName(QStringLiteral("OR_FAKTURANR")).asString());
}
