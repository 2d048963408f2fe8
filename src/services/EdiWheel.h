#pragma once

#include "articles/frmVareSok.h"

#include <QString>
#include <QStringList>

// Tyre wholesalers' EDIWheel A2 messages (variant 5): the availability inquiry and the
// purchase order, posted as XML over https with Basic authentication. The answers are
// kept as "EDIWheel.xml" and "EDIWheelOrder.xml" in the user's folder and turned into
// a list of lines for a message box in a fixed-pitch font.
namespace EdiWheel {

// One wholesaler's account, as the supplier row holds it.
struct Konto
{
    QString baseUrl;    // LE_EDIWHEEL_URL; https only
    QString resource;   // LE_EDIWHEEL_INQUIRY or LE_EDIWHEEL_ORDER; empty: the default
    QString agencyCode; // empty: "91"
    QString user, password;
    QString customerNo; // the shop's customer number at the wholesaler (the buyer's party)
    QString levNavn;    // the wholesaler's name for the heading ("leverandør" when none)
};

inline constexpr const char *Namespace = "http://www.ediwheel.com/schemas/A2";

// The availability of each EAN of sProductId in the quantity of the same index of
// sAntall. With bKunFeil and more than 15 articles only the problems are listed. The
// first line is the heading, the second empty; a failed call or an answer that is no
// XML gives one failure line after them.
QStringList GetStockEdiWheel(const Konto &konto, bool bKunFeil, const QStringList &sProductId,
                             const QStringList &sAntall);

// Sends purchase order beId with the lines of sProductId and sAntall. sOrderRef gets the
// wholesaler's reference, or a failure text holding "Feilkode" whenever the order was not
// confirmed (an error code, no head code at all, an answer that is no XML, a failed call).
// sReferanse (one per line) is the caller's and goes into no message.
QStringList PostOrderEdiWheel(const Konto &konto, bool bKunFeil, const QStringList &sProductId,
                              const QStringList &sAntall, const QStringList &sReferanse,
                              const QString &beId, QString &sOrderRef);

// The messages as they go on the wire (every value XML-escaped).
QByteArray InquiryMessage(const Konto &konto, const QStringList &sProductId,
                          const QStringList &sAntall);
QByteArray OrderMessage(const Konto &konto, const QStringList &sProductId,
                        const QStringList &sAntall, const QString &beId);

// The article search's and the order line menu's check of one article.
QStringList VareTilgjengelighet(const TfrmVareSok::EdiWheelSettings &s, const QString &ean,
                                int antall);

} // namespace EdiWheel
