#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the active entity window hands the SMS compose dialog: whose numbers are offered,
// a prepared text, and how the message is logged.
struct TSmsVindusregel
{
    // The one customer whose numbers are offered; none: every customer.
    std::optional<int> kunde;
    // A text the window prepared for this message; the window has emptied its own copy.
    QString standardtekst;
    // A number that replaces the list's proposal (the tyre hotel's recall number).
    std::optional<QString> fastNummer;
    // The window works on the current order: its OR_SMS is proposed first, and a
    // message to the one customer is logged on the order's vehicle owner.
    bool ordreSms = false;
    // The window hears whether the message was logged on its customer: false when the
    // dialog opens, true once the row is stored. A window with this set has a message to
    // its one customer logged on that customer.
    std::function<void(bool logget)> logget;
};

// Implemented by the entity windows the compose dialog takes its recipient from.
class TSmsKilde
{
public:
    virtual ~TSmsKilde() = default;
    // Read once when the compose dialog opens.
    virtual TSmsVindusregel SmsRegel() = 0;
};
