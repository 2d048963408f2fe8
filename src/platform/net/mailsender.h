#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::net {

// An SMTP server as one caller's settings name it; each caller applies its own rules
// (which account, which port) before it fills this in.
struct MailServer
{
    enum class Security {
        None,     // clear text, no login
        StartTls, // STARTTLS required before anything else; no fallback to clear text
        Implicit, // TLS from the first byte (SMTPS); port 0 means 465
    };
    QString host;
    int port = 0; // 0: 25 (465 with Implicit)
    // StartTls on port 465 is taken as Implicit: that port speaks TLS from the start.
    Security security = Security::None;
    // A login happens only inside TLS: a user with Security::None asks for STARTTLS.
    QString user;
    QString password; // never logged nor shown
    QString caFile;   // extra trusted certificates (PEM); empty: the system's
    int connectTimeoutSeconds = 30;
    int timeoutSeconds = 300; // the whole conversation
};

struct MailAddress
{
    QString name; // display name, may be empty
    QString address;
};

struct MailAttachment
{
    QString file; // full path
    QString name; // the name the receiver sees; empty: the file's own
};

struct MailMessage
{
    MailAddress from;
    // Lists of addresses split at ";" and "," (outside double quotes), each "address" or
    // "Name <address>". Bcc goes only into the envelope, never into a header.
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body; // UTF-8 on the wire; line ends become CR LF
    bool html = false;
    QList<MailAttachment> attachments;
    QString readReceiptTo; // Disposition-Notification-To; empty: none
};

// The addresses of a list. Raises TransferError (Address) for an entry with a line
// break or other control character, without exactly one "@", or with a blank or a
// bracket inside the address; empty entries are skipped.
QList<MailAddress> parseAddresses(const QString &list);

// A header value in RFC 2047 form when it holds anything but printable ASCII
// ("=?UTF-8?B?…?=" words of at most 75 characters, folded with CR LF and a blank).
QByteArray encodeHeaderText(const QString &text);

// Sends mail by SMTP with libcurl; MIME through libcurl's own mime API. Called from the
// user-interface thread, the conversation runs on a worker while the event loop waits
// (user input held back). Every address is checked before anything is sent. Raises
// TransferError (transfer.h): the kinds tell connect, certificate, login, recipient
// and send failures apart; no message holds the password.
class MailSender
{
public:
    virtual ~MailSender();
    virtual void send(const MailServer &server, const MailMessage &message);

    // The header lines sent with `message` (From, To, Cc, Subject, Date, Message-ID and
    // the read-receipt header; never Bcc). Raises as send() does for a bad address.
    static QList<QByteArray> headers(const MailMessage &message, const QDateTime &date,
                                     const QByteArray &messageId);
};

} // namespace platform::net
