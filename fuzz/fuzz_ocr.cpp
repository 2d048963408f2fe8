// The OCR file reader on arbitrary input: it must never crash or hang, and it either
// accepts a file that is whole and consistent or refuses it naming a line, keeping
// nothing of it.
#include "payments/Ocr.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TOcr ocr;
    try {
        ocr.Les(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const TOcrFeil &e) {
        check(e.linje() >= 1);
        check(e.message().startsWith(QStringLiteral("Linje ")));
        check(!ocr.Loaded && ocr.Forsendelse.Oppdrag.isEmpty());
        return 0;
    } catch (const platform::Error &) {
        check(!ocr.Loaded && ocr.Forsendelse.Oppdrag.isEmpty());
        return 0;
    }
    // What the import relies on of an accepted file.
    check(ocr.Loaded);
    for (const TOppdragItem &o : ocr.Forsendelse.Oppdrag) {
        qint64 sum = 0;
        for (const TTransaksjon &t : o.Transaksjoner) {
            check(t.BelopPost2.BankDato.isValid() && t.BelopPost1.BbsDato.isValid());
            check(t.BelopPost1.BelopOre >= 0);
            check(t.Referanse().size() == 10);
            check(t.BelopPost1.TransNr == t.BelopPost2.TransNr);
            sum += t.BelopPost1.BelopOre;
        }
        check(o.SluttRecord.AntallTranser == o.Transaksjoner.size());
        check(o.SluttRecord.SumBelopOre == sum);
    }
    return 0;
}
