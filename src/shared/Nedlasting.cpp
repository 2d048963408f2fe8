/*
 * Fetches web answers, catalogue lists and pictures, and puts them on disk for other windows. The
 * web calls go through hent, which applies the proxy settings, and their answers are written by
 * save into the folder from PrivMappe; GetXmlNode can then read a saved answer back. The AutoData
 * variant also converts UTF-8 answers to ISO-8859-1 before saving. Pictures take a separate path
 * through the file server client, where the shared flag busy keeps a second fetch from starting
 * inside the first.
 */
#include "shared/Nedlasting.h"

#include "foundation/Installasjon.h"
#include "foundation/Endringsliste.h"
#include "foundation/Filserver.h"
#include "foundation/Maindatamodule.h"
#include "shared/ErrorLog.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/net/fileclient.h"
#include "platform/net/httpclient.h"
#include "platform/prompt.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextStream>

namespace Nedlasting {

// Callers append a file name directly, so the result must end in a separator. Either kind of slash
// is accepted as one, and only a missing one is added.
QString PrivMappe()
{
    QString p = !Installasjon().PrivPath.isEmpty()
                    ? Installasjon().PrivPath
                    : platform::installationFolder() + QLatin1Char('/');
    if (!p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')))
        p += QLatin1Char('/');
    return p;
}

namespace {

// Gives an empty string both for a file that cannot be opened and for one whose first line is
// blank.
QString firstLine(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    return in.readLine();
}

// QSaveFile writes beside the target and replaces it only in commit(), so a failed write leaves
// the earlier file as it was. A folder that could not be made shows up as a failing open.
void save(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw platform::Error(QStringLiteral("Kunne ikke lagre filen ") +
                              QDir::toNativeSeparators(fileName) + QLatin1Char('.'));
}

platform::net::HttpResponse hent(const platform::net::HttpRequest &req)
{
    // The data module's settings are used when it exists; before that, default settings serve, in
    // both cases with the proxy added.
    platform::net::HttpClient client(Filserver::MedProxy(
        Maindatamodule ? Maindatamodule->HTTP : platform::HttpClientSettings()));
    return client.send(req);
}

platform::net::HttpResponse hent(const QString &sUrl, bool isoContentType)
{
    platform::net::HttpRequest req;
    req.service = QStringLiteral("AutoData");
    // The gateway's addresses come with their query already escaped.
    req.url = QUrl(sUrl, QUrl::TolerantMode);
    if (isoContentType)
        req.setHeader("Content-Type", "text/xml; charset=iso-8859-1");
    return hent(req);
}

// The encoding the XML declaration names, lower case; empty without one.
QByteArray declaredEncoding(const QByteArray &text)
{
    static const QRegularExpression decl(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // The declaration stands at the very start, so 200 bytes are enough to search. Latin-1 turns
    // each byte into one character, whatever the real encoding is.
    const QRegularExpressionMatch m = decl.match(QString::fromLatin1(text.left(200)));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

// Three sources are asked in order: the XML declaration, the charset in the Content-Type header,
// and last the bytes themselves. The first one that gives an answer decides.
bool isUtf8Answer(const QByteArray &answer, const QByteArray &contentType)
{
    const QByteArray enc = declaredEncoding(answer);
    if (!enc.isEmpty())
        return enc == "utf-8" || enc == "utf8";
    // Without a declaration XML is UTF-8 unless the answer names another charset.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(contentType));
    if (!m.hasMatch()) {
        // With neither declaration nor charset, the answer counts as UTF-8 when it decodes without
        // error. Stateless makes a sequence cut off at the end an error too. Pure ASCII passes; a
        // lone ISO-8859-1 byte such as E5 for "å" does not.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)utf8.decode(answer);
        return !utf8.hasError();
    }
    const QString cs = m.captured(1).toLower();
    return cs == QLatin1String("utf-8") || cs == QLatin1String("utf8");
}

// True while SjekkOmFinnesFtpOgLastNed is fetching. A plain flag is enough for calls that come
// back in through the event loop of the same thread.
bool busy = false;

} // namespace

bool AreNewerItemsAvailable(const QString &CurrentFileName, const QString &NewFileName,
                            QString &Change)
{
    Change.clear();
    // The maker puts new files on top: everything above the newest entry known here is
    // new.
    const QString newest = firstLine(CurrentFileName);
    QFile f(NewFileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line == newest)
            break;
        Change += line + QLatin1Char('\n');
    }
    return !Change.isEmpty();
}

void VisEndringerVarefilerMolvexDekk()
{
    const QString change = Endringsliste().Change;
    if (change.isEmpty()) {
        platform::showMessage(
            QStringLiteral("Det er ingen nye filer siden sist du lastet ned varekatalogen."));
        return;
    }
    const QString fil = PrivMappe() + QStringLiteral("NewFiles.txt");
    // The file is written anew at each call, so it holds only the latest changes.
    save(fil, change.toUtf8());
    platform::launcher().openDocument(fil);
}

void VisAlleVarefilerMolvexDekk()
{
    const QString fil = Endringsliste().UpdateFileLocal;
    if (!fil.isEmpty() && QFileInfo(fil).isFile())
        platform::launcher().openDocument(fil);
}

namespace {

// Saves first and tests the length afterwards, so a short answer also replaces the earlier file;
// only the returned path stays empty.
bool lagreXml(const platform::net::HttpResponse &r, const QString &sFileName,
              QString &sXmlDokFile)
{
    const QString fil = PrivMappe() + sFileName;
    save(fil, r.body);
    if (r.text().size() <= 100)
        return false;
    sXmlDokFile = fil;
    return true;
}

} // namespace

bool GetXmlDocument(const QString &sUrl, const QString &sFileName, QString &sXmlDokFile)
{
    // Cleared before the call, so that an exception from hent does not leave the path of an
    // earlier answer behind.
    sXmlDokFile.clear();
    return lagreXml(hent(sUrl, false), sFileName, sXmlDokFile);
}

bool GetXmlDocument(const platform::net::HttpRequest &request, const QString &sFileName,
                    QString &sXmlDokFile, QByteArray *contentType)
{
    sXmlDokFile.clear();
    const platform::net::HttpResponse r = hent(request);
    // Filled in before the length test, so the caller gets the header even when the function
    // returns false.
    if (contentType)
        *contentType = r.header("Content-Type");
    return lagreXml(r, sFileName, sXmlDokFile);
}

QByteArray IsoXml(const QByteArray &answer, const QByteArray &contentType)
{
    if (!isUtf8Answer(answer, contentType))
        return answer;
    QString text = QString::fromUtf8(answer).trimmed();
    // The pattern below matches only at the very start, so blanks and a byte order mark must be
    // gone before the old declaration can be found.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression decl(QStringLiteral("^<\\?xml[^>]*\\?>"));
    // The old declaration has to go: it names the wrong encoding, and XML allows a declaration
    // only at the beginning.
    text.remove(decl);
    QByteArray out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    out.reserve(out.size() + text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The first 256 Unicode code points are the ISO-8859-1 bytes, so "å" (U+00E5) becomes the
        // single byte E5.
        if (c.unicode() < 0x100) {
            out += char(c.unicode());
            continue;
        }
        // Outside ISO-8859-1: a character reference keeps it.
        char32_t code = c.unicode();
        // A character above U+FFFF takes two units, which must become one reference; ++i skips the
        // second. The pair D83D DE00 gives "&#128512;", while the single unit 20AC for "€" gives
        // "&#8364;".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i));
        out += "&#" + QByteArray::number(uint(code)) + ';';
    }
    return out;
}

bool GetXmlDocumentAD(const QString &sUrl, const QString &sFileName, QString &sXmlDokFile)
{
    sXmlDokFile.clear();
    const platform::net::HttpResponse r = hent(sUrl, true);
    // Unlike lagreXml, this measures the trimmed text and returns before saving, so a short answer
    // leaves an earlier file untouched.
    if (r.text().trimmed().size() <= 100)
        return false;
    const QString fil = PrivMappe() + sFileName;
    save(fil, IsoXml(r.body, r.header("Content-Type")));
    sXmlDokFile = fil;
    return true;
}

QString GetXmlNode(QDomDocument &XMLDoc, const QString &CrXmlFile, const QString &CrChildNodename,
                   const QString &CrNodeName)
{
    QFile f(CrXmlFile);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("Finner ikke filen ") +
                              QDir::toNativeSeparators(CrXmlFile) + QLatin1Char('.'));
    QString feil;
    // The parser gets the open file and not a decoded string, so the encoding named in the file's
    // own declaration is used.
    if (!XMLDoc.setContent(&f, &feil))
        throw platform::Error(QStringLiteral("Filen ") + QDir::toNativeSeparators(CrXmlFile) +
                              QStringLiteral(" er ikke gyldig XML: ") + feil);
    QDomElement parent = XMLDoc.documentElement();
    if (!CrChildNodename.isEmpty())
        parent = parent.firstChildElement(CrChildNodename);
    // Only direct children are searched and the first match wins. A missing CrNodeName gives a
    // null element, whose text is empty, so it looks the same as an empty element.
    return parent.isNull() ? QString() : parent.firstChildElement(CrNodeName).text();
}

QString BildeMappe()
{
    return QStringLiteral("/wwwroot/molvex2000/bilder/dekkfelg/");
}

void SjekkOmFinnesFtpOgLastNed(const QString &sFileName)
{
    // One fetch at a time: the transfer's wait runs the event loop, where a timer or a
    // scroll may ask again.
    if (busy)
        return;
    const QString bilder = Installasjon().ImagePath();
    if (bilder.trimmed().isEmpty())
        return;
    const QFileInfo fil(platform::nativePath(sFileName));
    const QString navn = fil.fileName();
    // Besides separators this shuts out wildcard characters, as the name is also passed to the
    // server listing.
    static const QRegularExpression plain(QStringLiteral("^[^/\\\\:*?\\[\\]<>|\"\\x00-\\x1f]+$"));
    // A plain name directly in the picture folder: the article's picture name is typed by
    // users and comes with imports, and must not lead the download anywhere else.
    if (navn.isEmpty() || navn == QLatin1String(".") || navn == QLatin1String("..") ||
        !plain.match(navn).hasMatch() ||
        QDir::cleanPath(fil.absolutePath()) !=
            QDir::cleanPath(QFileInfo(platform::nativePath(bilder)).absoluteFilePath()))
        return;
    busy = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared after the cursor and the flag are set, so each way out below, whether return or
    // exception, puts both back. Without it an early return would block all later fetches.
    struct Reset
    {
        ~Reset()
        {
            QGuiApplication::restoreOverrideCursor();
            busy = false;
        }
    } reset;
    const platform::net::FileServer server = Filserver::FraInnstillinger();
    platform::net::FileClient client;
    QStringList funnet;
    try {
        funnet = client.list(server, BildeMappe(), navn);
    } catch (const std::exception &) {
        // A failing list counts as empty.
        return;
    }
    // The listing must hold exactly this name, including upper and lower case.
    if (!funnet.contains(navn))
        return;
    try {
        client.download(server, BildeMappe() + navn, fil.absoluteFilePath());
    } catch (const std::exception &e) {
        // A failed download is logged and goes no further, and a failure of the log itself is
        // swallowed, so a missing picture does not disturb the window that asked.
        try {
            ErrorLog::write(platform::errorText(e));
        } catch (...) {
        }
    }
}

} // namespace Nedlasting
