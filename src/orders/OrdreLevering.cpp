// The steps around one printed order document that reach beyond paper: the cash drawer,
// the electronic copy, the receipt file, the e-invoice and e-mail offers and the
// settlement of a credit note.
#include "Efaktura.h"
#include "Kasseskuff.h"
#include "OrdreDataModule.h"
#include "OrdreEpost.h"
#include "OrdreUtskrift.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/installation.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QDir>
#include <QSqlQuery>

using platform::Dataset;

namespace {

// Hands back the live field of the current order and tests nothing itself. Callers either check
// harOrdre() first or rely on an order being open already, as Fakturakopi does.
platform::Field &hode(const char *navn)
{
    return OrdreDataModule->tblOrdre->fieldByName(QString::fromLatin1(navn));
}

// With no data module, a closed query or no customer row, the answer is an empty string.
// Leveringstilbud reads that as no address and makes no offer.
QString kunde(const char *navn)
{
    Dataset *k = OrdreDataModule ? OrdreDataModule->qryOrdreKunde : nullptr;
    if (!k || !k->isActive() || k->isEmpty())
        return QString();
    return k->fieldByName(QString::fromLatin1(navn)).asString();
}

// The order of the tests matters: each pointer is checked before it is followed. A table that is
// open but empty counts as no order.
bool harOrdre()
{
    return OrdreDataModule && OrdreDataModule->tblOrdre && OrdreDataModule->tblOrdre->isActive() &&
           !OrdreDataModule->tblOrdre->isEmpty();
}

// filePath joins folder and name only; it neither creates the folder nor checks that the file
// exists.
QString iDokumenter(const QString &navn)
{
    return QDir(platform::nativePath(Installasjon().DokPath)).filePath(navn);
}

} // namespace

// Job "Faktura" with invoice number 1001 gives Faktura_1001.pdf. ElektroniskKopi writes to this
// name and Leveringstilbud sends from it, so both must go on using this method.
QString TOrdreUtskriftMiljo::Fakturakopi(const QString &jobb)
{
    return iDokumenter(jobb + QLatin1Char('_') + hode("OR_FAKTURANR").asString() + S(".pdf"));
}

void TOrdreUtskriftMiljo::Kasseskuff(bool fakturertNaa)
{
    (void)fakturertNaa; // a reprint opens the drawer as well
    // Inside a method of the same name this still reaches the other Kasseskuff, because a name
    // before :: is looked up among namespaces and types, not functions.
    Kasseskuff::Apne();
}

void TOrdreUtskriftMiljo::ElektroniskKopi(const QString &jobb, const QString &formular)
{
    if (!harOrdre() || !Innstill().IN_ELEKTRONISK_KOPI().boolOr(false))
        return;
    // Stays empty for a job that is none of the three below, and then nothing is exported. An
    // invoice keeps its name from print to print, while a quotation carries the time to the second
    // and so gets a new file.
    QString pdf;
    if (jobb == QLatin1String("Faktura") || jobb == QLatin1String("Kassekvittering"))
        pdf = Fakturakopi(jobb);
    else if (jobb == QLatin1String("Tilbud"))
        pdf = iDokumenter(S("Tilbud_") +
                          platform::ShopClock::now().toString(S("ddMMyyyyhhmmss")) +
                          QLatin1Char('_') + hode("OR_ID").asString() + S(".pdf"));
    if (pdf.isEmpty())
        return;
    TOrdreUtskrift(*OrdreDataModule).EksportKopiTilPDF(formular, pdf);
}

void TOrdreUtskriftMiljo::Kvitteringsfil(const QString &jobb, bool fakturertNaa)
{
    // Four conditions must hold together: a cash receipt, invoiced just now, no port set for the
    // drawer, and a non-blank sKasseSkuff. A reprint therefore writes no file.
    if (jobb != QLatin1String("Kassekvittering") || !fakturertNaa ||
        !Kasseskuff::IngenPort(Installasjon().sComPort) || Installasjon().sKasseSkuff.trimmed().isEmpty())
        return;
    Efaktura::SkrivKassekvitteringFil();
}

int TOrdreUtskriftMiljo::Leveringstilbud(const QString &jobb, bool fakturertNaa,
                                         bool bSendByEmail)
{
    if (jobb != QLatin1String("Faktura") || !harOrdre() || bSendByEmail)
        return 0;
    // Ends as 0 or 1, since a delivered e-invoice rules out the e-mail offer below.
    int levert = 0;
    bool eFaktura = false;
    const QString navn = kunde("KU_NAVN");
    const QString eAdresse = kunde("KU_EFAKTURA_ADR");
    if (Driftsmodus().bEInvoceSettingsOk && !eAdresse.trimmed().isEmpty() &&
        platform::askYesNo(S("Kunden er satt opp med e-faktura adresse. Vil du sende fakturaen "
                             "som en e-faktura til mottaker nå?"))) {
        QString feil;
        // A failure without a text in feil passes without a message. In both cases eFaktura stays
        // false, so the e-mail offer can still follow.
        if (Efaktura::LagEfakturaFil(feil, Fakturakopi(jobb))) {
            ++levert;
            eFaktura = true;
            platform::showInformation(S("E-faktura sendt til: ") + navn + S(" - ") + eAdresse);
        } else if (!feil.isEmpty()) {
            platform::showError(feil);
        }
    }
    const QString epost = kunde("KU_FAKTURA_EPOST");
    // The e-mail carries the PDF that ElektroniskKopi writes under this same setting, so with the
    // setting off there is nothing to offer. Declining the e-invoice leads here too, but a reprint
    // does not.
    if (fakturertNaa && !eFaktura && Innstill().IN_ELEKTRONISK_KOPI().boolOr(false) &&
        epost.contains(QLatin1Char('@')) &&
        platform::askYesNo(S("Kunden er satt opp med e-post faktura adresse. Vil du sende "
                             "fakturaen som en e-post faktura til mottaker nå?"))) {
        if (OrdreEpost::SendFakturaEpost(Fakturakopi(jobb))) {
            ++levert;
            platform::showInformation(S("Epost faktura sendt til: ") + navn + S(" - ") + epost);
        } else {
            platform::showError(S("Epost faktura IKKE sendt til: ") + navn + S(" - ") + epost +
                                S(". FEILET!!!"));
        }
    }
    return levert;
}

void TOrdreUtskriftMiljo::MotregnKreditnota()
{
    if (!harOrdre() || !Maindatamodule)
        return;
    // A credit note has a negative total and a positive reference to an invoice number; anything
    // else is left alone.
    if (hode("OR_SUM_INKL_MVA").asFloat() >= 0 || hode("OR_FAKT_REF").asInteger() <= 0)
        return;
    const int kreditnota = hode("OR_ID").asInteger();
    platform::Connection &db = *Maindatamodule->dbMain;
    // Only the invoice this credit note came from: several counters fill the invoice
    // number, so a cash note or an outside sale may carry the same one. When more than one
    // qualifies, the one pointing back at this credit note; otherwise nothing is settled.
    QSqlQuery q = db.exec(
        S("select or_id, coalesce(or_fakt_ref, 0) in (:ordrenr, :fakturanr) from ordre "
          "where or_fakturanr = :ref and or_status = 4 and or_ku_id = :ku and or_id <> :id"),
        {{S("ref"), hode("OR_FAKT_REF").asInteger()},
         {S("ku"), hode("OR_KU_ID").asInteger()},
         {S("id"), kreditnota},
         {S("ordrenr"), hode("OR_ORDRENUMMER").asInteger()},
         {S("fakturanr"), hode("OR_FAKTURANR").asInteger()}});
    QList<int> alle, pekerTilbake;
    while (q.next()) {
        alle << q.value(0).toInt();
        if (q.value(1).toBool())
            pekerTilbake << q.value(0).toInt();
    }
    // Stays 0 when the choice is not clear. With candidates 41 and 57, where 57 alone points back,
    // 57 is taken; if both or neither point back, the method ends without a payment.
    int faktura = 0;
    if (alle.size() == 1)
        faktura = alle.first();
    else if (pekerTilbake.size() == 1)
        faktura = pekerTilbake.first();
    if (faktura == 0)
        return;
    // The total is negative, so the sign is turned: -499.75 with a rounding of -0.25 gives 500 to
    // put on the invoice.
    const double belop = -(hode("OR_SUM_INKL_MVA").asFloat() + hode("OR_SUM_OREAVR").asFloat());
    // Both payments or neither.
    platform::Transaction tx(db);
    OrdreDataModule->PostPaymentGeneral(
        hode("OR_FAKTURADATO").asDateTime().toString(S("yyyy-MM-dd hh:mm:ss")), kreditnota, 7,
        Innstill().IN_OREAVRUNDING().boolOr(false));
    OrdreDataModule->PostPaymentFromOrdreBetaling(belop, faktura, 7, -1);
    tx.commit();
}
