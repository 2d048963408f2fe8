// Fuzzes the import's reading of a file: the kind of a file from its first lines, and the
// line reader with the loader's check of every line. A line the check takes must give
// exactly one well-formed row; a line it refuses must leave nothing behind.
#include "articles/RomnesImportFormat.h"
#include "articles/RomnesImportLoader.h"

#include <QBuffer>
#include <QStringDecoder>
#include <cmath>
#include <cstdlib>

using namespace RomnesImportLoader;
using RomnesImportFormat::Linjetype;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Column types as the staging tables have them, roughly: the first a 30-character text,
// then numbers, integers and texts in turn.
QVector<Kolonne> columnsOf(Linjetype t)
{
    QVector<Kolonne> cols;
    const QStringList &names = RomnesImportFormat::Kolonner(t);
    for (int i = 0; i < names.size(); ++i) {
        Kolonne k;
        k.navn = names[i];
        k.type = i == 0 ? Kolonnetype::Tekst : Kolonnetype(i % 4);
        k.bredde = k.type == Kolonnetype::Tekst ? (i == 0 ? 30 : 5 + i) : 0;
        cols << k;
    }
    return cols;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *pages[] = {"windows-1252", "IBM850", "IBM865", "UTF-8"};
    QStringDecoder decoder(pages[data[0] % 4]);
    const QByteArray content(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    QBuffer b;
    b.setData(content);
    b.open(QIODevice::ReadOnly);
    const RomnesImportFormat::Filtype kind = RomnesImportFormat::FinnFiltype(
        b, QStringLiteral("fil.txt"), [&](const QByteArray &l) { return decoder.decode(l); });
    check(kind.melding.isEmpty() || kind.type == Linjetype::Ukjent);

    const Linjetype t = kind.type == Linjetype::Ukjent ? Linjetype::PrisimportNy : kind.type;
    const QVector<Kolonne> cols = columnsOf(t);
    QBuffer b2;
    b2.setData(content);
    b2.open(QIODevice::ReadOnly);
    RomnesImportFormat::LinjeLeser reader(b2, 1 + data[0] % 64);
    QByteArray line;
    QByteArray out;
    qint64 lines = 0;
    while (reader.neste(line)) {
        ++lines;
        check(!line.contains('\n'));
        const QString text = decoder.decode(line);
        RomnesImportFormat::FinnLinjetype(text);
        const qsizetype before = out.size();
        const QString reason = KonverterLinje(text, cols, out);
        if (!reason.isEmpty()) {
            check(out.size() == before); // no row from a malformed line
            continue;
        }
        const QByteArray row = out.mid(before);
        check(row.endsWith('\n'));
        check(row.count('\n') == 1 && !row.contains('\r') && !row.contains('\x01')
              && !row.contains('\0'));
        check(row.count(';') == cols.size() - 1);
        const QList<QByteArray> fields = row.chopped(1).split(';');
        for (int i = 0; i < cols.size(); ++i) {
            const QByteArray &f = fields[i];
            if (f.isEmpty())
                continue;
            bool ok = true;
            if (cols[i].type == Kolonnetype::Tall)
                ok = std::isfinite(f.toDouble(&ok)) && ok;
            else if (cols[i].type != Kolonnetype::Tekst)
                f.toLongLong(&ok);
            else
                ok = QString::fromUtf8(f).size() <= cols[i].bredde && !f.endsWith(' ');
            check(ok);
        }
    }
    check(reader.bytesLest() == content.size());
    check(lines >= (content.isEmpty() ? 0 : 1));
    return 0;
}
