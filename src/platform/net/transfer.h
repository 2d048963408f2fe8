#pragma once

#include "platform/errors.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace platform::net {

// A failed mail or file transfer. The message is Norwegian and never holds a password;
// the kind lets a caller choose its own text for the cases its rules tell apart.
class TransferError : public Error
{
public:
    enum class Kind {
        Connect,        // no connection (refused, unknown host, time-out while connecting)
        Timeout,        // the transfer stalled or ran past its time
        Certificate,    // the server's TLS certificate or name could not be verified
        TlsUnavailable, // TLS was asked for and the server does not offer it
        HostKeyMissing, // no SSH host key is stored for the server
        HostKeyChanged, // the server shows another SSH host key than the stored one
        Login,          // the server refused the user name or password
        Address,        // a mail address was refused before anything was sent
        Recipient,      // the mail server refused a recipient
        Folder,         // the remote folder could not be opened
        Exists,         // the remote file exists and is not to be replaced
        LocalFile,      // a local file could not be read
        Transfer,       // anything else while sending
    };
    TransferError(Kind kind, QString message) : Error(std::move(message)), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

namespace detail {

// libcurl's global set-up, once per process.
void initCurl();

// Runs a blocking transfer. Called from the user-interface thread, it runs `work` on a
// worker and waits with the event loop, calling `tick` every 100 ms on this thread (the
// progress callbacks); with `holdInput`, mouse and key events wait until it is done, so
// that a second click cannot start a second transfer. From any other thread `work` runs
// directly. Whatever `work` raises is raised here.
void runTransfer(const std::function<void()> &work, const std::function<void()> &tick = {},
                 bool holdInput = false);

// True when `host` is a plain host name or address (letters, digits, ".", "-", "_", and
// ":" of an IPv6 address): nothing that could change the URL it goes into.
bool plainHost(const QString &host);

// Removes every occurrence of the given secrets (from 3 characters on) from a text that
// may reach a message or a log, such as a server's own reply.
QString withoutSecrets(QString text, const QStringList &secrets);

} // namespace detail
} // namespace platform::net
