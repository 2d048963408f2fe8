#pragma once

#include <QString>
#include <QUrl>

// The vehicle selection's small rules and addresses, kept apart from its windows so
// that they are tested without one.
namespace VelgBil {

// A value rounded to a whole number, halves to the even number (2.5 gives 2).
int AvrundTilPar(double v);
// The engine volume in litres as the catalogue writes it: ccm / 1000 rounded to one
// decimal (halves to the even digit), with a decimal comma ("1998" gives "2,0"); a
// value that is no number counts as 0.
QString LiterFraSlagvolum(const QString &slagvolum);
// How many leading characters of the register's model name the catalogue's model name
// must contain: up to the first blank, the whole name without one; 0 (no condition)
// for a name shorter than two characters that sorts before "0".
int Modellnavnlengde(const QString &modellnavn);
// The year box's index for the registration year (1 is this year, 0 "<Alle>"): from
// the registration year, else from the first four digits of the first registration.
int Aarsindeks(int regAar, const QString &reg1Gang, int iaar);
// What is kept of a line of the vehicle list: the characters before " - ".
QString RegnrFraListe(const QString &tekst);

// The catalogue's model id of a registration number from the catalogue gateway, or -1
// when it gives none. A connection error raises platform::Error with its text.
int FinnKatalogBilnummer(const QString &regnr);

// The auto-login addresses of the catalogue sites. The login travels in the query, as
// the sites require: such an address is made only for an https site (else empty), and
// is never written to a log or a message.
QUrl AutoLoginAdresse(const QString &side, const QString &sidNokkel, const QString &sid,
                      const QString &bruker, const QString &passord, const QString &ref);
// The wholesaler's parts catalogue ("SID"), with the signed-in clerk's login.
QUrl RomnesKatalogAdresse(const QString &regnr);
// The NBK catalogue ("sid"), by the settings' catalogue number.
QUrl NBKKatalogAdresse(const QString &regnr);
// Tolerancedata's single sign-on ("B", "P", "REGNO").
QUrl TolerancedataAdresse(const QString &regnr);
// The lubricant catalogue ("orgnr", "regnr") and advisor ("Lang", "plate"), and the
// ChangemeTool login page.
QUrl SmorekatalogAdresse(const QString &regnr);
QUrl SmoreveilederAdresse(const QString &regnr);
QUrl ChangemeToolAdresse();
// The AutoShop web shop: its login page for a complete registration number, else its
// start page.
QUrl AutoShopAdresse(const QString &regnr);

} // namespace VelgBil
