/*
 * Takes a rendered PDF from proposed recipient to sent and recorded mail. FraProgrammet copies
 * what the mail needs out of the open order or dunning data, so that later moves in those datasets
 * don't alter it. Send fills the address dialog from that copy and, once the user accepts, hands
 * the dialog to SendMed. SendMed builds text and attachments, sends by SMTP or through the
 * desktop's mail program, and only after success goes on to the SMS notice, the archive and the
 * log line. Grunnlag, PdfFil, Sider and Rapporttittel must be filled before Send is called.
 */
#include "DokumentEpost.h"

#include "EpostUtsending.h"
#include "VelgEpostAdresse.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QStringDecoder>

using namespace platform;

// Both hooks start empty. SendMed tests the one it picks before the call, since calling an empty
// std::function throws.
std::function<bool(int, const QString &, const QString &)> TDokumentEpost::SendEnFakturaMeldingSMS;
std::function<bool(int, const QString &, const QString &)> TDokumentEpost::SendEnTilbudMeldingSMS;

namespace {

// Reads one column as text. A null, closed or empty query and an unknown column all give an empty
// string, so callers can chain fallbacks without checks of their own.
QString felt(Query *q, const char *navn)
{
    if (!q || !q->isActive() || q->isEmpty())
        return QString();
    const QString n = QString::fromLatin1(navn);
    return q->findField(n) ? q->fieldByName(n).asString() : QString();
}

// A stored address may be a "mailto:" link: the address starts at its 8th character.
QString utenMailto(QString a)
{
    // The test ignores case. At most 256 characters are kept after the prefix, while an address
    // without it is only trimmed.
    if (a.contains(S("mailto:"), Qt::CaseInsensitive))
        a = a.mid(7, 256);
    return a.trimmed();
}

// Override cursors stack in Qt, so each set needs exactly one restore. The destructor gives it on
// every way out of the scope, exceptions included.
struct Ventemarkor
{
    Ventemarkor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ventemarkor() { QApplication::restoreOverrideCursor(); }
};

// Hands the mail to the desktop's mail program; the user sends it from there.
bool sendViaEpostprogram(const QString &mottaker, const QString &emne, const QString &tekst,
                         const QStringList &vedlegg)
{
    // The arguments below are the same whichever program is chosen, so a configured one must
    // understand xdg-email's options.
    QString program = TfrmVelgEpostAdresse::Epostprogram();
    if (program.isEmpty())
        program = S("xdg-email");
    QStringList args{S("--utf8"), S("--subject"), emne, S("--body"), tekst};
    for (const QString &f : vedlegg)
        args << S("--attach") << f;
    // Recipients come last, one argument each. "a; ;b" gives a and b: SkipEmptyParts drops empty
    // parts and the trim test drops blank ones.
    for (const QString &m : mottaker.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!m.trimmed().isEmpty())
            args << m.trimmed();
    // True from here on means that the program was started, not that the user sent the mail.
    // SendMed logs and archives on that result.
    if (!launcher().start(program, args, QString(), false)) {
        showError(S("Kunne ikke starte e-postprogrammet (xdg-email). Dokumentet er ikke "
                    "sendt."));
        return false;
    }
    return true;
}

} // namespace

bool TDokumentEpostGrunnlag::sIsBestilling = false;

// Early returns leave the remaining fields at their defaults. A dunning letter gets only its
// recipient and a purchase order not even that; OrId stays 0, for which SendMed writes neither an
// archive entry nor an order log line.
TDokumentEpostGrunnlag TDokumentEpostGrunnlag::FraProgrammet(const TDokumentEpostValg &valg)
{
    TDokumentEpostGrunnlag g;
    g.MailFileName = valg.MailFileName;
    g.bSendByEmail = valg.bSendByEmail;
    g.iDocumentType = valg.iDocumentType;
    g.IsBestilling = sIsBestilling;
    // A dunning letter goes to the dunned customer of the letter shown.
    if (g.iDocumentType == 30 && OrdreDataModule && OrdreDataModule->qryPurringer &&
        OrdreDataModule->qryPurringer->isActive() && !OrdreDataModule->qryPurringer->isEmpty()) {
        g.Mottaker = utenMailto(felt(OrdreDataModule->qryPurringer, "KU_EPOST"));
        return g;
    }
    // The purchase order's supplier and number are given by its own print routine.
    if (g.IsBestilling || !OrdreDataModule || !OrdreDataModule->tblOrdre)
        return g;
    // A closed or empty order table has no current row to read, so only the routine's own values
    // go back.
    Query *hode = OrdreDataModule->tblOrdre;
    if (!hode->isActive() || hode->isEmpty())
        return g;
    g.OrId = hode->fieldByName(S("OR_ID")).asInteger();
    g.BileierId = hode->fieldByName(S("OR_BILEIER_ID")).asInteger();
    g.Ordrenummer = hode->fieldByName(S("OR_ORDRENUMMER")).asString();
    g.Fakturanummer = hode->fieldByName(S("OR_FAKTURANR")).asString();
    g.Regnr = hode->fieldByName(S("OR_BILREGNR")).asString().trimmed();

    Query *kunde = OrdreDataModule->qryOrdreKunde;
    QString adr;
    // Invoices (4) and types from 10 up go to the customer's invoice address; the others, an unset
    // -1 included, go to the address in qryOrdreBileier. If that choice is blank, the customer's
    // KU_EPOST steps in: an order confirmation (2) whose owner has no address is proposed to the
    // customer.
    if (g.iDocumentType == 4 || g.iDocumentType >= 10)
        adr = felt(kunde, "KU_FAKTURA_EPOST");
    else
        adr = felt(OrdreDataModule->qryOrdreBileier, "KU_EPOST");
    if (adr.trimmed().isEmpty())
        adr = felt(kunde, "KU_EPOST");
    g.Mottaker = utenMailto(adr);
    return g;
}

QString TDokumentEpost::PdfFilnavn(const QString &mailFileName)
{
    // "Tilbud_17" at 14:05:09 becomes "Tilbud_17_140509.pdf", so a quote printed again gets a new
    // file. Other names give the same path each time, and an empty one falls back on the
    // application's name.
    QString navn = mailFileName.isEmpty() ? QApplication::applicationName() : mailFileName;
    if (mailFileName.contains(S("Tilbud")))
        navn += S("_") + ShopClock::now().toString(S("HHmmss"));
    const QString mappe = Installasjon().DokPath;
    return QDir(mappe).filePath(navn + S(".pdf"));
}

QString TDokumentEpost::Heading() const
{
    const QString &m = Grunnlag.MailFileName;
    QString base;
    if (!m.isEmpty()) {
        // Only the first "_" turns into a blank: "Faktura_10234_2" gives "Faktura 10234_2". A name
        // without "_" is used as it stands, with no registration number added.
        const int i = m.indexOf(QLatin1Char('_'));
        if (i < 0)
            base = m;
        else {
            base = m.left(i) + S(" ") + m.mid(i + 1);
            if (!Grunnlag.Regnr.trimmed().isEmpty())
                base += S(", regnr: ") + Grunnlag.Regnr.trimmed();
        }
    }
    if (base.isEmpty())
        base = Rapporttittel.trimmed();
    if (base.isEmpty())
        base = S("Et dokument");
    return base + S(" fra ") + Innstill().IN_NAVN().text();
}

bool TDokumentEpost::Send(QWidget *parent)
{
    TfrmVelgEpostAdresse dlg(parent);
    dlg.cbSendSMSVarsel->setVisible(Innstill().IN_SMS_MELDING_FAKTURA().boolOr(false));
    dlg.edMailAddress->setText(Grunnlag.Mottaker);
    dlg.AFileName = PdfFil;
    dlg.edHeading->setText(Heading());
    const QString signatur =
        QDir(Installasjon().PrivPath).filePath(S("Autosignatur.txt"));
    // The signature file is optional; if it can't be opened, the message field is left alone. Its
    // bytes are read as Windows-1252, where E5 is "å"; taken as UTF-8, Norwegian letters would be
    // lost.
    QFile f(signatur);
    if (f.open(QIODevice::ReadOnly)) {
        QStringDecoder ansi("windows-1252");
        dlg.memMelding->setPlainText(ansi(f.readAll()));
    }
    dlg.cbSendViaOutlookClick();
    if (!dlg.Execute())
        return false;
    return SendMed(dlg);
}

// Works from the dialog's fields alone and doesn't run the dialog itself. A failed send skips the
// SMS, archive and log steps.
bool TDokumentEpost::SendMed(const TfrmVelgEpostAdresse &dlg)
{
    bool sendt = false;
    const bool program = dlg.cbSendViaOutlook->isChecked();
    const QString heading = dlg.edHeading->text();
    const QString mottaker = dlg.edMailAddress->text().trimmed();
    const QString avsender = dlg.edFromMailAddress->text().trimmed();
    {
        // The inner block ends the wait cursor before the SMS and log steps, which may open
        // messages of their own.
        Ventemarkor markor;
        // The user's message goes ahead of the standard line: "Hei" and 3 pages give "Hei", an
        // empty line, then "Vedlagt følger et PDF dokument på 3 sider." A blank message leaves the
        // standard line alone.
        QString tekst = S("Vedlagt følger et PDF dokument på %1 sider.").arg(Sider);
        const QString melding = dlg.memMelding->toPlainText();
        if (!melding.trimmed().isEmpty())
            tekst = melding + S("\r\n\r\n") + tekst + S("\r\n");
        QStringList vedlegg{PdfFil};
        for (const QString &v : dlg.Vedlegg())
            if (QFileInfo::exists(v))
                vedlegg << v;
        // The mail program is given neither the sender nor the read receipt; only the SMTP branch
        // uses them.
        if (program) {
            sendt = sendViaEpostprogram(mottaker, heading, tekst, vedlegg);
        } else {
            TEpost e;
            e.avsender = avsender;
            e.mottaker = mottaker;
            e.emne = heading;
            e.tekst = tekst;
            e.vedlegg = vedlegg;
            if (dlg.cbLesebekreftelse->isChecked())
                e.lesebekreftelseTil = avsender;
            sendt = SendEpost(e, TSmtpPort::Alltid);
        }
    }
    // isHidden tells whether Send hid the box. isVisible would not do, as it is false for every
    // child once the dialog has closed.
    if (sendt && Innstill().IN_SMS_MELDING_FAKTURA().boolOr(false) &&
        !dlg.cbSendSMSVarsel->isHidden() && dlg.cbSendSMSVarsel->isChecked()) {
        const QString &m = Grunnlag.MailFileName;
        // "Faktura_10234" splits into "Faktura" and "10234". Names of other kinds leave `sms`
        // empty and pass without a message.
        const int i = m.indexOf(QLatin1Char('_'));
        const QString slag = i < 0 ? m : m.left(i);
        const QString nummer = i < 0 ? QString() : m.mid(i + 1);
        std::function<bool(int, const QString &, const QString &)> sms;
        if (slag == S("Faktura"))
            sms = SendEnFakturaMeldingSMS;
        else if (slag == S("Tilbud"))
            sms = SendEnTilbudMeldingSMS;
        if ((slag == S("Faktura") || slag == S("Tilbud")) && !sms)
            showMessage(S("SMS-varsel er ikke sendt: SMS-utsending er ikke tilgjengelig."));
        else if (sms)
            guarded([&] { sms(Grunnlag.OrId, nummer, mottaker); });
    }

    const int type = Grunnlag.iDocumentType;
    if (sendt) {
        // The archive entry comes first, so an Error there skips the log line too. The result
        // stays true either way.
        try {
            const QString naa = ShopClock::now().toString(S("dd.MM.yyyy HH:mm"));
            const bool pdf = QFileInfo::exists(PdfFil);
            // Type 4 with invoice 10234 is described as "Faktura/kontantnota: 10234 - " and the
            // recipient. Types 5 to 9 have no text of their own and are archived as "Ukjent".
            if (type >= 1 && type <= 9 && pdf && Grunnlag.OrId > 0) {
                QString beskrivelse;
                switch (type) {
                case 1: beskrivelse = S("Tilbud: ") + QString::number(Grunnlag.OrId); break;
                case 2: beskrivelse = S("Ordre: ") + Grunnlag.Ordrenummer; break;
                case 3: beskrivelse = S("Pakkseddel: ") + Grunnlag.Ordrenummer; break;
                case 4: beskrivelse = S("Faktura/kontantnota: ") + Grunnlag.Fakturanummer; break;
                default: break;
                }
                beskrivelse = type <= 4 ? beskrivelse + S(" - ") + mottaker : S("Ukjent");
                RegistrerSendtDokument(Grunnlag.BileierId, beskrivelse, PdfFil);
            }
            const char *start = nullptr;
            switch (type) {
            case 1: start = "Tilbud sendt på e-post til "; break;
            case 2: start = "Ordrebekreftelse sendt på e-post til "; break;
            case 3: start = "Pakkseddel sendt på e-post til "; break;
            case 4: start = "Faktura/kontantnota sendt på e-post til "; break;
            default: break;
            }
            if (start && Grunnlag.OrId > 0) {
                LoggEpostFritekst("ordre", type == 1 ? "or_tilbudfritekst" : "or_fritekst",
                                  "or_id", Grunnlag.OrId,
                                  S(start) + mottaker + S(" den ") + naa);
                // The log line went straight to the database, so the loaded row is out of date. It
                // is reloaded only in Browse state, to leave an edit in progress alone, and only
                // if the table still stands on the mailed order.
                Query *hode = OrdreDataModule ? OrdreDataModule->tblOrdre : nullptr;
                if (hode && hode->isActive() && !hode->isEmpty() &&
                    hode->state() == DatasetState::Browse &&
                    hode->fieldByName(S("OR_ID")).asInteger() == Grunnlag.OrId)
                    hode->refreshRecord();
            } else if (type == 10 && pdf && Grunnlag.BeId > 0) {
                LoggEpostFritekst("bestilling", "be_fritekst", "be_id", Grunnlag.BeId,
                                  S("Bestilling sendt på e-post til ") + mottaker + S(" den ") +
                                      naa,
                                  255);
            }
        } catch (const Error &e) {
            // The mail went; only its record failed.
            showError(e.message());
        }
    }
    return sendt;
}
