/*
 * Gathers the shop's details from the settings into a TPartnerFirma and turns them into two
 * partner contacts: a prefilled order address and an e-mail draft. The click functions build these
 * through HokasAdresse and FinexaEpost and hand the result to the platform launcher. The
 * partnerLogin field steers both: when filled it replaces the order address, and when it mentions
 * finexa it replaces both the contact page and the draft.
 */
#include "ReskontroPartnere.h"

#include "foundation/Innstill.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/net/mailsender.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QUrl>

TPartnerFirma LesPartnerFirma(platform::Connection &db, const QString &ansatt)
{
    TPartnerFirma f;
    f.ansatt = ansatt;
    // The settings are trimmed, so a login of blanks alone counts as unset in HokasAdresse; the
    // employee name is kept as given.
    const TInnstill innstill = InnstillLagret(&db);
    f.orgnr = innstill.IN_ORGNR().text().trimmed();
    f.navn = innstill.IN_NAVN().text().trimmed();
    f.telefon = innstill.IN_TELEFON().text().trimmed();
    f.epost = innstill.IN_EPOST().text().trimmed();
    f.bankkonto = innstill.IN_BANKKONTO().text().trimmed();
    f.adresse1 = innstill.IN_ADRESSE1().text().trimmed();
    f.adresse3 = innstill.IN_ADRESSE3().text().trimmed();
    f.partnerLogin = innstill.IN_HOKAS_LOGIN().text().trimmed();
    return f;
}

QString HokasAdresse(const TPartnerFirma &f, const QString &nettsted)
{
    if (!f.partnerLogin.isEmpty())
        return f.partnerLogin;
    // The split is at the first blank, so "8622 Mo i Rana" gives "8622" and "Mo i Rana". Without a
    // blank the whole text goes out as the postal code and the city is empty.
    const qsizetype blank = f.adresse3.indexOf(QLatin1Char(' '));
    const QString postnr = blank < 0 ? f.adresse3 : f.adresse3.left(blank);
    const QString sted = blank < 0 ? QString() : f.adresse3.mid(blank + 1).trimmed();
    const std::pair<const char *, QString> felt[] = {
        {"name", f.ansatt},
        {"accounting-system", S("Molvex")},
        {"business-number", Conversions::MakeOrgNr(f.orgnr)},
        {"company-name", f.navn},
        {"phone", f.telefon},
        {"email", f.epost},
        {"bank-account", f.bankkonto},
        {"street", f.adresse1},
        {"city", sted},
        {"postal-code", postnr},
        {"country", S("NO")}};
    QString url = nettsted;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    url += S("bestill-hokas-standard");
    // The first pair is joined with '?', the later ones with '&'.
    QChar sep = QLatin1Char('?');
    for (const auto &[navn, verdi] : felt) {
        url += sep + QString::fromLatin1(navn) + QLatin1Char('=') + Conversions::MakeUrl(verdi);
        sep = QLatin1Char('&');
    }
    return url;
}

QByteArray FinexaEpost(const TPartnerFirma &f, const QString &mottaker)
{
    const QString tekst =
        S("Jeg ønsker å bli kontaktet av dere for å høre hvilke løsninger dere kan tilby.") +
        S("\r\nKontakt meg gjerne på mail eller på følgende telefonnummer: ") + f.telefon +
        S("\r\n\r\nMed hilsen\r\n") + f.ansatt + S("\r\n") + f.navn + S(" (") + f.orgnr + S(")");
    // The empty line after the headers starts the body. X-Unsent makes mail programs that know it,
    // such as Outlook, open the file as an editable draft.
    QByteArray out;
    out += "From: " + platform::net::encodeHeaderText(f.epost) + "\r\n";
    out += "To: " + platform::net::encodeHeaderText(mottaker) + "\r\n";
    out += "Subject: " + platform::net::encodeHeaderText(S("Kontakt meg")) + "\r\n";
    out += "X-Unsent: 1\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n";
    out += "\r\n";
    out += tekst.toUtf8() + "\r\n";
    return out;
}

void HokasClick(const TPartnerFirma &f, const QString &nettsted)
{
    platform::launcher().openUrl(QUrl(HokasAdresse(f, nettsted)));
}

void FinexaClick(const TPartnerFirma &f, const QString &kontaktside, const QString &mottaker,
                 const QString &mappe)
{
    // A finexa login returns here, so no draft is written.
    if (f.partnerLogin.contains(QLatin1String("finexa"), Qt::CaseInsensitive)) {
        platform::launcher().openUrl(QUrl(f.partnerLogin));
        return;
    }
    platform::launcher().openUrl(QUrl(kontaktside));
    const QString path = QDir(mappe).filePath(S("Finexa.eml"));
    QFile file(path);
    // Truncate drops an earlier draft of the same name. A failure raises after the contact page
    // has opened but before the draft is launched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(FinexaEpost(f, mottaker)) < 0)
        throw platform::Error(S("Kunne ikke skrive %1.").arg(QDir::toNativeSeparators(path)));
    // Closed before launching, so that buffered text is on disk when the mail program reads it.
    file.close();
    platform::launcher().openDocument(path);
}
