/*
 * Sends one mail by SMTP through libcurl. send() works in stages: the server, addresses and
 * attachments are checked into an Envelope, a Route and the Parts are derived from the settings
 * and the message, and transfer() then runs the conversation and fills an Outcome. The checks
 * stand first so that bad input stops the mail before a connection is made. During the transfer
 * libcurl calls watch(), which notes the server's replies in the Outcome's Dialogue;
 * throwFailure() reads them afterwards to word the error. Header lines are built here as text,
 * while libcurl assembles the MIME body.
 */
#include "mailsender.h"

#include "platform/clock.h"
#include "platform/net/transfer.h"
#include "platform/secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>
#include <memory>
#include <optional>

namespace platform::net {

namespace {

using Kind = TransferError::Kind;

TransferError addressError(const QString &entry)
{
    // An entry may be refused for a line break inside it; simplified() turns such runs into single
    // blanks, so the message stays on one line.
    QString shown = entry.simplified();
    return TransferError(
        Kind::Address,
        QStringLiteral("Ugyldig e-postadresse: \"%1\". E-posten ble ikke sendt.").arg(shown));
}

// Tab, CR and LF count too, as do the Unicode line and paragraph separators, which lie far above
// the ASCII control range.
bool hasControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// One checked address: nothing a header could be built from but the address itself.
QString checkedAddress(const QString &address, const QString &entry)
{
    // This comes before trimmed(), which would silently drop a line break at either end and let
    // the entry pass.
    if (hasControl(address))
        throw addressError(entry);
    const QString a = address.trimmed();
    // Exactly one "@" with something on both sides: "a@b" passes, while "ab", "a@b@c", "@b" and
    // "a@" are refused. Later code relies on this when it takes the domain as the part after the
    // "@".
    if (a.count(QLatin1Char('@')) != 1 || a.startsWith(QLatin1Char('@')) ||
        a.endsWith(QLatin1Char('@')))
        throw addressError(entry);
    // These characters have a meaning of their own in an address header or in the angle brackets
    // of the envelope, so one of them inside the address could change who is addressed.
    for (QChar c : a)
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char('"') || c == QLatin1Char(',') || c == QLatin1Char(';') ||
            c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\\'))
            throw addressError(entry);
    return a;
}

MailAddress parseOne(const QString &entry)
{
    // The whole entry is tested, display name included, because checkedAddress() below sees just
    // the address part.
    if (hasControl(entry))
        throw addressError(entry);
    const QString e = entry.trimmed();
    // The last "<" is taken, so a display name may itself contain one.
    const qsizetype open = e.lastIndexOf(QLatin1Char('<'));
    MailAddress m;
    if (open >= 0) {
        if (!e.endsWith(QLatin1Char('>')))
            throw addressError(entry);
        // Takes what lies between the brackets. For "A <a@b>" the size is 7 and open is 2, so
        // mid(3, 3) gives "a@b".
        m.address = checkedAddress(e.mid(open + 1, e.size() - open - 2), entry);
        QString name = e.left(open).trimmed();
        // The quotes come off because displayName() adds its own where they are needed. The size
        // test keeps a name that is a single quote mark from counting as both the opening and the
        // closing one.
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) &&
            name.endsWith(QLatin1Char('"')))
            name =
                name.mid(1, name.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
        m.name = name;
    } else {
        m.address = checkedAddress(e, entry);
    }
    return m;
}

// The range is blank to tilde, so a tab, a line break or DEL also makes the answer false and sends
// the text to the encoder.
bool printableAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// A display name as a header shows it: encoded words, or a quoted string when it holds
// characters with a meaning in an address.
QByteArray displayName(const QString &name)
{
    QString n = name;
    // A line break in a name would end the header line early. Control characters become blanks
    // here, and simplified() then folds the runs into one.
    for (QChar &c : n)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    n = n.simplified();
    // This must come before the quoting, as mail programs do not expect encoded words inside a
    // quoted string.
    if (!printableAscii(n))
        return encodeHeaderText(n);
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    for (QChar c : n)
        if (specials.contains(c)) {
            QString q = n;
            // Backslashes are doubled first; the other way round, the ones added before the quote
            // marks would be doubled as well. For example, a\"b with its two special characters
            // becomes a\\\"b.
            q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            return '"' + q.toUtf8() + '"';
        }
    return n.toUtf8();
}

// Without a display name the bare address is written, with no brackets; a name of nothing but
// blanks counts as none.
QByteArray mailbox(const MailAddress &a)
{
    if (a.name.trimmed().isEmpty())
        return a.address.toUtf8();
    return displayName(a.name) + " <" + a.address.toUtf8() + '>';
}

QByteArray addressHeader(const char *name, const QList<MailAddress> &list)
{
    QByteArray h = name;
    h += ": ";
    for (int i = 0; i < list.size(); ++i) {
        // Each address after the first goes on a line of its own. The blank after CR LF marks that
        // line as a continuation of the same header, so a long list does not make one overlong
        // line.
        if (i)
            h += ",\r\n ";
        h += mailbox(list[i]);
    }
    return h;
}

// The body with every line end as CR LF.
QByteArray crlf(const QString &text)
{
    QString t = text;
    // All line ends are first brought to LF and then expanded. Without the first step the CR and
    // the LF of a pair would each become a line end: "a\r\nb\rc" turns into "a\nb\nc" and then
    // "a\r\nb\r\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

// Unlike displayName(), this quotes whatever it gets, so a file name with blanks or semicolons
// remains one parameter value.
QByteArray quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + q.toUtf8() + '"';
}

// Content-Disposition of an attachment: a plain name as it stands, any other both in
// RFC 2231 form and as encoded words (which many mail programs read instead).
QByteArray disposition(const QString &name)
{
    QString n = name;
    // File names get an underscore where display names get a blank. A line break in the name can
    // then not start a new header line.
    for (QChar &c : n)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    if (printableAscii(n))
        return "Content-Disposition: attachment; filename=" + quoted(n);
    QByteArray words = encodeHeaderText(n);
    // encodeHeaderText() folds between words, but here the words stand inside one quoted value, so
    // the line breaks are taken out and the words follow each other directly.
    words.replace("\r\n ", "");
    return "Content-Disposition: attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(n) +
           "; filename=\"" + words + '"';
}

// Frees the whole chain from its first node, so a Slist must hold the head of the list.
struct SlistDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void append(Slist &list, const QByteArray &line)
{
    // On failure libcurl returns null and leaves the old list as it was, still owned by `list`. On
    // success a list that was not empty keeps its head, so ownership is released before reset(); a
    // plain reset() could free the nodes it is about to hold.
    curl_slist *l = curl_slist_append(list.get(), line.constData());
    if (!l)
        throw TransferError(Kind::Transfer, QStringLiteral("Tom for minne."));
    (void)list.release();
    list.reset(l);
}

struct MimeDeleter
{
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};

// What the conversation showed, for the messages: the server's last reply and the
// last recipient offered. Only these lines are kept; the login lines never are.
struct Dialogue
{
    QByteArray lastCommand; // its verb only
    QByteArray lastReply;   // to anything but QUIT
    QByteArray lastRecipient;
};

// libcurl's debug callback, called while curl_easy_perform() runs. The data has no terminating
// zero, hence the explicit size, and libcurl expects 0 as the return value.
int watch(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *d = static_cast<Dialogue *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    // The reply to QUIT is passed over, since it would otherwise replace the refusal that explains
    // why the mail failed.
    if (type == CURLINFO_HEADER_IN && !line.isEmpty() && d->lastCommand != "QUIT") {
        d->lastReply = line.left(300);
    } else if (type == CURLINFO_HEADER_OUT) {
        // Commands are told apart by their first word: "RCPT TO:<a@b>" leaves "RCPT" here, and the
        // recipient below becomes "<a@b>", the text after the eight characters of "RCPT TO:".
        d->lastCommand = line.split(' ').value(0).toUpper().left(10);
        if (line.toUpper().startsWith("RCPT TO:"))
            d->lastRecipient = line.mid(8).trimmed().left(300);
    }
    return 0;
}

// A server may repeat in its reply what it was sent, so the password is taken out before the text
// reaches a message.
QString replyText(const Dialogue &d, const QStringList &secrets)
{
    return detail::withoutSecrets(QString::fromUtf8(d.lastReply), secrets);
}

} // namespace

QList<MailAddress> parseAddresses(const QString &list)
{
    // The list is cut while tracking whether the position is inside double quotes, so "B, A"
    // <a@b>; c@d gives two entries and not three. The quote marks stay in `current` for parseOne()
    // to strip. After an unclosed quote the rest of the list becomes one entry.
    QList<MailAddress> out;
    QString current;
    bool inQuotes = false;
    auto flush = [&] {
        // A blank entry, as after a trailing semicolon, is skipped. One that holds a line break or
        // tab is not: it goes to parseOne(), which refuses it.
        if (!current.trimmed().isEmpty() || hasControl(current))
            out << parseOne(current);
        current.clear();
    };
    for (QChar c : list) {
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        if (!inQuotes && (c == QLatin1Char(';') || c == QLatin1Char(','))) {
            flush();
            continue;
        }
        current += c;
    }
    // The last entry has no separator behind it to trigger this.
    flush();
    return out;
}

QByteArray encodeHeaderText(const QString &text)
{
    if (printableAscii(text))
        return text.toUtf8();
    // At most 45 bytes of UTF-8 per word (60 of Base64, 72 with the frame), cut only
    // between characters.
    QByteArray out;
    // Holds the bytes of the word being built. As 45 is divisible by three, a full word needs no
    // Base64 padding.
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    // A character outside the basic plane takes two QChars. Both are taken together, since half a
    // surrogate pair has no valid UTF-8 form.
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ch += text[++i];
        QString c = ch;
        // Control characters become blanks before encoding, so a decoded subject holds no line
        // break.
        if (c.size() == 1 && (c[0].unicode() < 0x20 || c[0].unicode() == 0x7f))
            c = QStringLiteral(" ");
        const QByteArray bytes = c.toUtf8();
        // The length is tested before the character is added, which keeps it whole: with 44 bytes
        // collected, a two-byte "ø" would make 46, so the word is closed and "ø" starts the next
        // one.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

MailSender::~MailSender() = default;

QList<QByteArray> MailSender::headers(const MailMessage &message, const QDateTime &date,
                                      const QByteArray &messageId)
{
    QList<QByteArray> h;
    MailAddress from = message.from;
    // Checked here as well as in checkedEnvelope(), because this static method can be called
    // without send().
    from.address = checkedAddress(message.from.address, message.from.address);
    h << "From: " + mailbox(from);
    const QList<MailAddress> to = parseAddresses(message.to);
    const QList<MailAddress> cc = parseAddresses(message.cc);
    if (!to.isEmpty())
        h << addressHeader("To", to);
    if (!cc.isEmpty())
        h << addressHeader("Cc", cc);
    h << "Subject: " + encodeHeaderText(message.subject);
    // English names and a numeric zone, whatever the locale.
    const int offset = date.offsetFromUtc() / 60;
    h << "Date: " +
             QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
             (offset < 0 ? '-' : '+') +
             QByteArray::number(qAbs(offset) / 60 * 100 + qAbs(offset) % 60).rightJustified(4, '0');
    h << "Message-ID: " + messageId;
    if (!message.readReceiptTo.trimmed().isEmpty())
        h << "Disposition-Notification-To: " +
                 checkedAddress(message.readReceiptTo, message.readReceiptTo).toUtf8();
    return h;
}

namespace {

// The server must be named, by a plain host name or address.
void checkServer(const MailServer &server)
{
    if (server.host.trimmed().isEmpty())
        throw TransferError(Kind::Connect, QStringLiteral("Ingen e-postserver er angitt."));
    if (!detail::plainHost(server.host.trimmed()))
        throw TransferError(Kind::Connect, QStringLiteral("Ugyldig adresse til e-postserveren: "
                                                          "\"%1\".")
                                               .arg(server.host.simplified()));
}

// The mail's addresses, header lines and attachments, all checked.
struct Envelope
{
    QList<MailAddress> to, cc, bcc;
    QString fromAddress;
    QList<QByteArray> headerLines;
};

// Every address first: a bad one stops the mail before any connection.
Envelope checkedEnvelope(const MailMessage &message)
{
    Envelope e;
    e.to = parseAddresses(message.to);
    e.cc = parseAddresses(message.cc);
    e.bcc = parseAddresses(message.bcc);
    // A mail with recipients in Bcc alone is accepted; it then has neither a To nor a Cc line.
    if (e.to.isEmpty() && e.cc.isEmpty() && e.bcc.isEmpty())
        throw TransferError(Kind::Address, QStringLiteral("E-posten har ingen mottaker."));
    e.fromAddress = checkedAddress(message.from.address, message.from.address);
    // The instant in the shop's zone, with that zone's offset.
    const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(ShopClock::zone());
    // The identifier is a fresh UUID at the sender's domain. The address must be checked first,
    // since section 1 is the domain just when there is a single "@".
    const QByteArray messageId = '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
                                 e.fromAddress.section(QLatin1Char('@'), 1).toUtf8() + '>';
    e.headerLines = MailSender::headers(message, now, messageId);
    // libcurl reads the files during the transfer, so a missing or unreadable one is looked for
    // here, before the server is contacted.
    for (const MailAttachment &a : message.attachments)
        if (!QFileInfo(a.file).isFile() || !QFileInfo(a.file).isReadable())
            throw TransferError(
                Kind::LocalFile,
                QStringLiteral("Finner ikke vedlegget %1.").arg(QDir::toNativeSeparators(a.file)));
    return e;
}

// How the server is reached: the security, the port and the address to ask.
struct Route
{
    MailServer::Security security;
    bool login;
    int port;
    QString where; // host:port, for the messages
    QByteArray url;
};

Route route(const MailServer &server)
{
    Route r;
    r.security = server.security;
    // On this port the server waits for a TLS handshake and sends no clear greeting, so a STARTTLS
    // conversation would not get going.
    if (r.security == MailServer::Security::StartTls && server.port == 465)
        r.security = MailServer::Security::Implicit;
    r.login = !server.user.isEmpty();
    if (r.login && r.security == MailServer::Security::None)
        r.security = MailServer::Security::StartTls; // never a password in clear text
    r.port =
        server.port > 0 ? server.port : (r.security == MailServer::Security::Implicit ? 465 : 25);
    r.where = QStringLiteral("%1:%2").arg(server.host.trimmed()).arg(r.port);

    r.url = r.security == MailServer::Security::Implicit ? "smtps://" : "smtp://";
    r.url += server.host.trimmed().toUtf8() + ':' + QByteArray::number(r.port) + '/';
    // libcurl takes the path of an SMTP URL as the name to greet the server with. It must be plain
    // ASCII, hence the fixed fallback, and is percent-encoded so that no character in it is read
    // as part of the URL's structure.
    QString helo = QSysInfo::machineHostName();
    if (helo.isEmpty() || !printableAscii(helo))
        helo = QStringLiteral("molvex");
    r.url += QUrl::toPercentEncoding(helo);
    return r;
}

// The body and the attachments as the MIME parts take them.
struct Parts
{
    QByteArray body;
    bool html = false;
    QList<QByteArray> files, types, dispositions;
};

Parts parts(const MailMessage &message)
{
    Parts p;
    QMimeDatabase mimeTypes;
    for (const MailAttachment &a : message.attachments) {
        // libcurl opens the file itself, so the path is given in the encoding of the file system.
        p.files << QFile::encodeName(a.file);
        // The type follows from the extension of the file on disk, without reading it; the name
        // shown to the receiver plays no part.
        p.types <<
            mimeTypes.mimeTypeForFile(a.file, QMimeDatabase::MatchExtension).name().toLatin1();
        p.dispositions << disposition(a.name.isEmpty() ? QFileInfo(a.file).fileName() : a.name);
    }
    p.body = crlf(message.body);
    p.html = message.html;
    return p;
}

using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

Mime buildMime(CURL *c, const Parts &p)
{
    Mime mime(curl_mime_init(c));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    // libcurl copies the data, and the explicit size lets a body with a zero byte through whole.
    curl_mime_data(text, p.body.constData(), size_t(p.body.size()));
    curl_mime_type(text, p.html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    // Quoted-printable keeps the lines short and within ASCII, so the body survives servers that
    // do not take 8-bit text.
    curl_mime_encoder(text, "quoted-printable");
    for (qsizetype i = 0; i < p.files.size(); ++i) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_filedata(part, p.files[i].constData());
        curl_mime_type(part, p.types[i].constData());
        curl_mime_encoder(part, "base64");
        curl_slist *h = curl_slist_append(nullptr, p.dispositions[i].constData());
        // The 1 hands the header list over to the part, which frees it together with the MIME
        // tree; it must not be freed here.
        curl_mime_headers(part, h, 1);
    }
    return mime;
}

// Each recipient once, in the order To, Cc, Bcc.
Slist recipientList(const Envelope &e)
{
    Slist recipients;
    QStringList seen;
    // Addresses are compared without regard to case and the first spelling is kept, so "A@b" in To
    // and "a@b" in Cc give one copy of the mail.
    for (const QList<MailAddress> *l : {&e.to, &e.cc, &e.bcc})
        for (const MailAddress &a : *l)
            if (!seen.contains(a.address, Qt::CaseInsensitive)) {
                seen << a.address;
                append(recipients, '<' + a.address.toUtf8() + '>');
            }
    return recipients;
}

Slist headerList(const Envelope &e)
{
    Slist head;
    for (const QByteArray &h : e.headerLines)
        append(head, h);
    return head;
}

// What the transfer left: its code, libcurl's own text and the conversation.
struct Outcome
{
    CURLcode rc = CURLE_OK;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    Dialogue dialogue;
};

void transfer(const MailServer &server, const Envelope &e, const Route &r, const Parts &p,
              Outcome &out)
{
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(server.caFile);
    const QByteArray mailFrom = '<' + e.fromAddress.toUtf8() + '>';
    // libcurl keeps just the pointers to these two lists, so they are held outside the lambda and
    // outlive the handle created in it.
    Slist recipients = recipientList(e);
    Slist head = headerList(e);

    auto run = [&] {
        // The handle is created, used and cleaned up inside the lambda, and so on whichever thread
        // runs it.
        CURL *c = curl_easy_init();
        if (!c) {
            out.rc = CURLE_FAILED_INIT;
            return;
        }
        Mime mime = buildMime(c, p);
        curl_easy_setopt(c, CURLOPT_URL, r.url.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, out.errorBuffer);
        // Keeps libcurl from using signals for timeouts, which is not possible with several
        // threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // The star matches every host, so proxy settings in the environment are ignored.
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutSeconds));
        curl_easy_setopt(c, CURLOPT_TIMEOUT, long(server.timeoutSeconds));
        // The certificate must lead to a trusted authority, and the next option requires that it
        // also names this host.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (!caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
        // With this level libcurl gives up with CURLE_USE_SSL_FAILED when the server offers no
        // STARTTLS, where a lower one would go on in clear text.
        if (r.security == MailServer::Security::StartTls)
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        if (r.login && r.security != MailServer::Security::None) {
            curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        }
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, head.get());
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        // The debug callback is called just in verbose mode, so without this line the Dialogue
        // would stay empty.
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, watch);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &out.dialogue);
        out.rc = curl_easy_perform(c);
        curl_easy_cleanup(c);
    };
    detail::runTransfer(run, {}, true);
}

// A failed transfer as the error that tells the user what went wrong.
[[noreturn]] void throwFailure(const MailServer &server, const QString &where, const Outcome &out)
{
    const CURLcode rc = out.rc;
    // libcurl's own text is more exact than the general one for the code, which is used when the
    // buffer is empty.
    const QString errorText = QString::fromUtf8(out.errorBuffer).trimmed();
    const QStringList secrets{server.password};
    const QString reason = detail::withoutSecrets(
        errorText.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : errorText, secrets);
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        throw TransferError(Kind::Connect, QStringLiteral("Kunne ikke koble til e-postserveren "
                                                          "%1: %2")
                                               .arg(where, reason));
    case CURLE_OPERATION_TIMEDOUT:
        throw TransferError(
            Kind::Timeout,
            QStringLiteral("Tidsavbrudd mot e-postserveren %1: %2").arg(where, reason));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        throw TransferError(Kind::Certificate,
                            QStringLiteral("Sertifikatet til e-postserveren %1 kunne ikke "
                                           "bekreftes, så e-posten ble ikke sendt: %2")
                                .arg(where, reason));
    case CURLE_SSL_CONNECT_ERROR:
        throw TransferError(Kind::Connect,
                            QStringLiteral("Kunne ikke opprette en kryptert forbindelse (TLS) "
                                           "med e-postserveren %1: %2")
                                .arg(where, reason));
    case CURLE_USE_SSL_FAILED:
        throw TransferError(Kind::TlsUnavailable,
                            QStringLiteral("E-postserveren %1 tilbyr ikke kryptert forbindelse "
                                           "(STARTTLS), så e-posten ble ikke sendt.")
                                .arg(where));
    case CURLE_LOGIN_DENIED:
        throw TransferError(Kind::Login,
                            QStringLiteral("E-postserveren %1 godtok ikke brukernavnet eller "
                                           "passordet.")
                                .arg(where));
    default:
        break;
    }
    // libcurl reports a refused recipient as a send error whose text begins with "RCPT", so the
    // code alone does not tell it from other send failures. The last recipient offered is then the
    // refused one.
    if (rc == CURLE_SEND_ERROR && reason.startsWith(QLatin1String("RCPT")))
        throw TransferError(
            Kind::Recipient,
            QStringLiteral("E-postserveren avviste mottakeren %1: %2")
                .arg(QString::fromUtf8(out.dialogue.lastRecipient),
                     replyText(out.dialogue, secrets)));
    // The server's reply is added in brackets unless it is empty or already in the reason: "MAIL
    // failed: 550" with the reply "550 denied" gives "MAIL failed: 550 (550 denied)".
    const QString reply = replyText(out.dialogue, secrets);
    throw TransferError(Kind::Transfer, QStringLiteral("E-posten kunne ikke sendes via %1: %2")
                                            .arg(where, reply.isEmpty() || reason.contains(reply)
                                                            ? reason
                                                            : reason + QStringLiteral(" (") +
                                                                  reply + QLatin1Char(')')));
}

} // namespace

void MailSender::send(const MailServer &server, const MailMessage &message)
{
    detail::initCurl();
    // The error log learns the password before anything can fail.
    registerSecret(server.password);
    checkServer(server);
    const Envelope envelope = checkedEnvelope(message);
    const Route r = route(server);
    const Parts p = parts(message);
    Outcome out;
    transfer(server, envelope, r, p, out);
    if (out.rc == CURLE_OK)
        return;
    throwFailure(server, r.where, out);
}

} // namespace platform::net
