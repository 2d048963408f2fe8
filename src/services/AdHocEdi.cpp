/*
 * Runs one request and answer exchange with an external Java client through files, and turns the
 * answer into display text. GetAdHocEdiA2 removes old answers, checks and writes the request,
 * starts the client and polls for its answer; after "Ok", ReadMichelin loads the lines and the
 * remaining functions pick out fields by fixed position, counted from 0. They use value(), so a
 * short line gives empty text instead of a failure. The lock covers only the exchange itself, and
 * the next exchange deletes both answer files, so an answer must be read before another is
 * started.
 */
#include "AdHocEdi.h"

#include "foundation/Installasjon.h"
#include "platform/inifile.h"
#include "platform/launcher.h"
#include "platform/pause.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace AdHocEdi {

namespace {

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

const QChar Tab(QLatin1Char('\t'));
const QChar Cr(QLatin1Char('\r'));

// The two tabs after the article number put the message in the quantity column of the list's
// heading. No line end is added, because one caller puts it after the text and the other before.
QString ikkeLevert(const QStringList &felt)
{
    return felt.value(2) + Tab + Tab +
           L("Denne varen kan ikke leveres, eller bestilles elektronisk!!!") + L(" (") +
           felt.value(15) + L(" ") + felt.value(16) + L(")");
}

// The hourglass while the exchange runs, the default cursor again on every way out.
struct Timeglass
{
    Timeglass() { sett(); }
    ~Timeglass()
    {
        if (m_satt)
            QGuiApplication::restoreOverrideCursor();
    }
    Timeglass(const Timeglass &) = delete;
    Timeglass &operator=(const Timeglass &) = delete;
    // The first call pushes the cursor and later calls only replace it, so the single restore in
    // the destructor stays in balance. Without a GUI application nothing is pushed and nothing
    // restored.
    void sett()
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        if (m_satt)
            QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_satt = true;
    }

private:
    bool m_satt = false;
};

// A value the request file cannot carry: its fields are separated by ";" and its
// records by line breaks.
bool kanSendes(const QString &v)
{
    return !v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('\r')) &&
           !v.contains(QLatin1Char('\n'));
}

QString ikkeSendbar(const QString &v)
{
    QString vist = v;
    // Line breaks become spaces so that the refused value shows on one line in the message.
    vist.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return L("Verdien \"%1\" kan ikke sendes til Michelin: den inneholder semikolon eller "
             "linjeskift.")
        .arg(vist);
}

// An empty folder stays empty; adding the slash there would turn a relative path into one from the
// root.
QString slutt(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) &&
        !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// A missing file gives -1, distinct from 0 for one that exists but is still empty. The QFileInfo
// is made anew on each call, so a growing file is measured afresh.
qint64 storrelse(const QString &fil)
{
    const QFileInfo i(fil);
    return i.exists() ? i.size() : -1;
}

} // namespace

// Only the program path gets a closing separator here. JAVA_PATH is used as configured and must
// already end in one, since "java" is appended directly to it.
Stier Stier::fra(const TInstallasjon &c)
{
    Stier s;
    s.ediFolder = slutt(c.ProgramPath) + L("AdHocEdiA2/");
    s.javaPath = c.JAVA_PATH;
    s.erpediPath = c.ERPEDI_PATH;
    s.iniInquiry = c.INI_INQUIRY_PATH;
    s.iniOrder = c.INI_ORDER_PATH;
    s.iniParams = c.INI_PARAMS;
    s.fileInquiry = c.FILE_INQUIRY;
    s.fileOrder = c.FILE_ORDER;
    s.exportInquiry = c.FILE_EXPORT_IN;
    s.exportOrder = c.FILE_EXPORT_OR;
    return s;
}

Stier Stier::under(const QString &programPath)
{
    Stier s;
    s.ediFolder = slutt(programPath) + L("AdHocEdiA2/");
    s.javaPath = s.ediFolder + L("jre/bin/");
    s.erpediPath = s.ediFolder + L("simulateur.jar");
    s.iniInquiry = s.ediFolder + L("config/Params_Inquiry.ini");
    s.iniOrder = s.ediFolder + L("config/Params_Order.ini");
    s.iniParams = s.ediFolder + L("config/Params.ini");
    s.fileInquiry = L("ItemInquiry.req");
    s.fileOrder = L("ItemOrder.req");
    s.exportInquiry = s.ediFolder + L("export/ItemInquiry.res");
    s.exportOrder = s.ediFolder + L("export/ItemOrder.res");
    return s;
}

QString GetAdHocEdiA2(const Stier &s, int AdHocEdiType, const QString &AdHocEdiRefId,
                      const QString &AdHocEdiRushOrder, const QString &AdHocEdiBlanketOrder,
                      const QString &AdHocEdiDate1, const QString &AdHocEdiDate2,
                      const QStringList &AcHocEdiItemList)
{
    const bool inquiry = AdHocEdiType == 1;
    Timeglass timeglass;

    // Both exchanges use the same files: one at a time per installation.
    QDir().mkpath(s.ediFolder);
    QLockFile laas(s.ediFolder + L("molvex-utveksling.lock"));
    // Only a lock whose program has ended is stale: an exchange may run for long.
    laas.setStaleLockTime(0);
    // The attempt returns at once instead of waiting. Once taken, the lock is held until this
    // function returns, by whichever way.
    if (!laas.tryLock(0))
        return L("En annen utveksling med Michelin pågår. Vent til den er ferdig, og prøv igjen.");

    const QString svarfil = inquiry ? s.exportInquiry : s.exportOrder;
    // An answer left from an earlier exchange would otherwise be taken for the new one by the
    // polling below, so this must come before the client starts.
    QFile::remove(s.exportInquiry);
    QFile::remove(s.exportOrder);

    const platform::IniFile params(s.iniParams);
    const QString kvalifikator = params.readString(L("Setup"), L("Qualifyer_Customer_Id"));
    const QString kunde = params.readString(L("Setup"), L("Customer_Id"));
    const QString eanKvalifikator = params.readString(L("Setup"), L("EAN_Qualifyer_Id"));

    // Every value from outside that may end up in the request is gathered here and checked before
    // anything is written, so a refusal leaves no request file and starts no client.
    QStringList verdier{
        kvalifikator,         kunde,         eanKvalifikator, AdHocEdiRefId, AdHocEdiRushOrder,
        AdHocEdiBlanketOrder, AdHocEdiDate1, AdHocEdiDate2};
    QList<std::pair<QString, QString>> varer;
    for (const QString &item : AcHocEdiItemList) {
        // Only the first semicolon divides: "123;4" is item 123, quantity 4, while "123;4;5"
        // leaves "4;5" as the quantity, which the check then refuses. Without a semicolon the
        // quantity is empty.
        const qsizetype skille = item.indexOf(QLatin1Char(';'));
        const QString nr = skille < 0 ? item : item.left(skille);
        const QString antall = skille < 0 ? QString() : item.mid(skille + 1);
        verdier << nr << antall;
        varer.push_back({nr, antall});
    }
    for (const QString &v : std::as_const(verdier))
        if (!kanSendes(v))
            return ikkeSendbar(v);

    QStringList linjer;
    // The header record is positional, so its empty fields must stay. An inquiry has six fields;
    // an order has eight, adding AdHocEdiDate2 and the blanket order around the rush order.
    if (inquiry)
        linjer << QStringList{L("1"),        kvalifikator, kunde,
                              AdHocEdiRefId, QString(),    AdHocEdiRushOrder}
                      .join(QLatin1Char(';'));
    else
        linjer << QStringList{QString::number(AdHocEdiType),
                              kvalifikator,
                              kunde,
                              AdHocEdiRefId,
                              QString(),
                              AdHocEdiDate2,
                              AdHocEdiRushOrder,
                              AdHocEdiBlanketOrder}
                      .join(QLatin1Char(';'));
    // Item records are numbered from 1. Item "123;4" with AdHocEdiDate1 "20240502" becomes "1;",
    // the EAN qualifier, then ";123;;;4;20240502".
    int n = 0;
    for (const auto &[nr, antall] : std::as_const(varer))
        linjer
            << QStringList{QString::number(++n), eanKvalifikator, nr, QString(), QString(), antall,
                           AdHocEdiDate1}
                   .join(QLatin1Char(';'));

    const QString filnavn = inquiry ? s.fileInquiry : s.fileOrder;
    const QString importMappe = s.ediFolder + L("import/");
    QDir().mkpath(importMappe);
    // The line ends are added by hand, as the file is opened without text mode and gets no
    // translation.
    QStringEncoder ansi("windows-1252");
    QByteArray tekst;
    for (const QString &l : std::as_const(linjer))
        tekst += ansi.encode(l + L("\r\n"));
    // QSaveFile puts the file in place only at commit, so the client cannot pick up a half-written
    // request under this name.
    QSaveFile req(importMappe + filnavn);
    if (!req.open(QIODevice::WriteOnly) || req.write(tekst) != tekst.size() || !req.commit())
        return L("Kunne ikke skrive forespørselen til ") +
               QDir::toNativeSeparators(importMappe + filnavn) + L(".");

    const QString settings = inquiry ? s.iniInquiry : s.iniOrder;
    // The client gets the request's bare file name and runs in the working folder. chopped(1)
    // removes the closing slash, so ediFolder must end in one, as both fra and under ensure.
    platform::launcher().start(s.javaPath + L("java"),
                               {L("-cp"), QDir::toNativeSeparators(s.erpediPath), L("ERPEDI"),
                                QDir::toNativeSeparators(settings), filnavn},
                               QDir::toNativeSeparators(s.ediFolder.chopped(1)), false);

    // The client may use its whole own answer time, after its start.
    const int svartid =
        std::max(0, platform::IniFile(settings).readInteger(QString(), L("Response_time"), 30));
    // Without a Response_time the sum is (30 + 15) * 1000 / 500 = 90 polls, or 45 seconds of
    // waiting. A negative setting counts as 0 and leaves 30 polls.
    const int polls = (svartid + OppstartSekunder) * 1000 / PollMs;
    // The answer is taken once it has stopped growing: the client may still be writing
    // it when it first appears.
    qint64 sist = -1;
    for (int i = 0; i < polls; ++i) {
        const qint64 naa = storrelse(svarfil);
        // Two successive polls must see the same size above 0: sizes -1, 0, 800, 800 end the loop
        // at the fourth. An empty file never ends it early.
        if (naa > 0 && naa == sist)
            break;
        sist = naa;
        platform::Pause::wait(PollMs);
        // Sets the hourglass again in case the cursor was changed during the wait.
        timeglass.sett();
    }
    return QFileInfo::exists(svarfil) ? L("Ok") : IngenSvar;
}

QString GetAdHocEdiA2(int AdHocEdiType, const QString &AdHocEdiRefId,
                      const QString &AdHocEdiRushOrder, const QString &AdHocEdiBlanketOrder,
                      const QString &AdHocEdiDate1, const QString &AdHocEdiDate2,
                      const QStringList &AcHocEdiItemList)
{
    // Without a program path the folders would be relative to the current directory, so no
    // exchange is tried.
    if (Installasjon().ProgramPath.isEmpty())
        return IngenSvar;
    return GetAdHocEdiA2(Stier::fra(Installasjon()), AdHocEdiType, AdHocEdiRefId, AdHocEdiRushOrder,
                         AdHocEdiBlanketOrder, AdHocEdiDate1, AdHocEdiDate2, AcHocEdiItemList);
}

// A file that is missing or cannot be opened gives no value, whereas an existing empty file gives
// an empty list. The missing file is found out before the pause, so that case returns without
// delay.
std::optional<QStringList> ReadMichelin(const Stier &s, const QString &f)
{
    QFile fil(f);
    if (!fil.exists())
        return std::nullopt;
    platform::Pause::wait(1000);
    if (!fil.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder ansi("windows-1252");
    QString tekst = ansi.decode(fil.readAll());
    tekst.replace(L("\r\n"), L("\n"));
    QStringList linjer = tekst.split(QLatin1Char('\n'));
    // Text ending in a line break splits into one empty entry too many: "A\nB\n" gives A, B and an
    // empty one. Only that last entry goes; blank lines further up are kept.
    if (!linjer.isEmpty() && linjer.last().isEmpty())
        linjer.removeLast();
    // Absolute paths are compared so that a relative spelling of the same file still matches.
    // Other answers keep their header, which MichelinGetOrderNoAndRefNo needs.
    const bool inquiry =
        QFileInfo(f).absoluteFilePath() == QFileInfo(s.exportInquiry).absoluteFilePath();
    if (inquiry && !linjer.isEmpty())
        linjer.removeFirst();
    return linjer;
}

std::optional<QStringList> ReadMichelin(const QString &f)
{
    return ReadMichelin(Installasjon().ProgramPath.isEmpty() ? Stier() : Stier::fra(Installasjon()), f);
}

// The text is cut by position without a check; an empty date comes out as "..".
QString DatoTekst(const QString &d)
{
    return d.mid(6, 2) + QLatin1Char('.') + d.mid(4, 2) + QLatin1Char('.') + d.left(4);
}

// The heading is the first entry, followed by one entry for each answer line. An entry can hold up
// to three rows, each closed by a carriage return, so entries and rows do not correspond in
// number.
QStringList MichelinInqueryStringList(const QStringList &f)
{
    QStringList out;
    out << L("Varenummer") + Tab + Tab + L("Antall") + Tab + L("Levering") + Tab + L("Artikkel") +
               Cr;
    for (const QString &linje : f) {
        const QStringList felt = linje.split(QLatin1Char(';'));
        // Text in field 15 marks an article that cannot be delivered; its quantities and dates are
        // then left out.
        if (!felt.value(15).isEmpty()) {
            out << ikkeLevert(felt) + Cr;
            continue;
        }
        // Takes the positions of a quantity and its date, which stand side by side in the answer:
        // 7 and 8, 9 and 10, 11 and 12.
        const auto rad = [&felt](int antall, int dato) {
            return felt.value(2) + Tab + Tab + felt.value(antall) + Tab +
                   DatoTekst(felt.value(dato)) + Tab + felt.value(13) + Cr;
        };
        QString rader = rad(7, 8);
        // A third quantity brings the second row along even when that one is "0": quantities 4, 0,
        // 6 give three rows, 4, 2, 0 give two and 4, 0, 0 give one.
        if (felt.value(11) != QLatin1String("0"))
            rader += rad(9, 10) + rad(11, 12);
        else if (felt.value(9) != QLatin1String("0"))
            rader += rad(9, 10);
        out << rader;
    }
    return out;
}

// Collects only the articles that cannot be delivered, so an empty result means there were none.
// Each message starts with a carriage return, which lets the text be appended to another.
QString MichelinInqueryStringError(const QStringList &f)
{
    QString out;
    for (const QString &linje : f) {
        const QStringList felt = linje.split(QLatin1Char(';'));
        if (!felt.value(15).isEmpty())
            out += Cr + ikkeLevert(felt);
    }
    return out;
}

// The reference comes from the header line and the order number from the line after it, so the
// list must still have its header. A missing line or field leaves the result empty.
void MichelinGetOrderNoAndRefNo(const QStringList &f, QString &OrderNo, QString &RefNo)
{
    RefNo = f.value(0).split(QLatin1Char(';')).value(4);
    OrderNo = f.value(1).split(QLatin1Char(';')).value(12);
}

} // namespace AdHocEdi
