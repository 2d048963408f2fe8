#pragma once

#include <QString>

class QDomDocument;

namespace platform::net {
struct HttpRequest;
}

// The main window's downloads for other windows: the lists of new catalogue files found at
// start-up, the AutoData gateway's XML answers and the tyre and rim pictures fetched on
// demand from the maker's file server.
namespace Nedlasting {

// Change becomes the lines of the new list above the first line of the current one (the
// last entry known as newest), each followed by a line break; true when there is one.
bool AreNewerItemsAvailable(const QString &CurrentFileName, const QString &NewFileName,
                            QString &Change);
// The new catalogue files (the start-up's Endringsliste().Change) as "NewFiles.txt" in the
// user's folder, opened; or the message that there are none.
void VisEndringerVarefilerMolvexDekk();
// The whole local catalogue list, opened when it is there.
void VisAlleVarefilerMolvexDekk();

// The user's folder where the answers of web services are saved, with a closing separator.
QString PrivMappe();

// GET of sUrl, the answer saved unchanged as sFileName in the user's folder. True, with
// sXmlDokFile the saved file's path, when the answer has more than 100 characters;
// otherwise false and an empty sXmlDokFile. A failed call raises platform::Error.
bool GetXmlDocument(const QString &sUrl, const QString &sFileName, QString &sXmlDokFile);
// The same for a request the caller made: its own service name, and secrets in its query
// (which then needs https and is masked in the error log).
// The answer's Content-Type header goes to contentType when one is given.
bool GetXmlDocument(const platform::net::HttpRequest &request, const QString &sFileName,
                    QString &sXmlDokFile, QByteArray *contentType = nullptr);
// The same with the request's content type "text/xml; charset=iso-8859-1". An answer in
// UTF-8 is saved in ISO-8859-1 under an ISO-8859-1 declaration, a character outside that
// code page as a character reference, so that none is lost; any other answer as it came.
bool GetXmlDocumentAD(const QString &sUrl, const QString &sFileName, QString &sXmlDokFile);
// Loads CrXmlFile into XMLDoc and returns the text of the element CrNodeName among the
// children of the document element, or of its child element CrChildNodename when one is
// named; empty when there is none. A file that is no XML raises platform::Error.
QString GetXmlNode(QDomDocument &XMLDoc, const QString &CrXmlFile, const QString &CrChildNodename,
                   const QString &CrNodeName);
// The answer of GetXmlDocumentAD as it is saved (exposed for its tests).
QByteArray IsoXml(const QByteArray &answer, const QByteArray &contentType);

// Fetches the picture sFileName from the file server's tyre and rim picture folder when
// it is listed there. Only a plain file name directly in the picture folder is fetched,
// the picture is replaced only once it has arrived whole, and while one fetch runs a
// second call does nothing. Gives up silently when the picture is not on the server.
void SjekkOmFinnesFtpOgLastNed(const QString &sFileName);
// The server's folder of the tyre and rim pictures.
QString BildeMappe();

} // namespace Nedlasting
