/*
 * Builds the two printed journals of an export run, one for invoices and one for postings. Each
 * constructor creates in-memory tables and lays out report bands whose elements find their values
 * by dataset and field name. Fyll then empties and refills the detail table and writes one row of
 * totals to qrySum, and Execute previews the result or sends the prepared pages to skrivUt. Fyll
 * has to run before Execute for the pages to hold data, and it may be run again, since it starts
 * its tables and totals afresh.
 */
#include "accounting/EksportJournal.h"

#include "documents/Printers.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/errors.h"

#include <QPrinter>
#include <cmath>

using namespace platform::report;

namespace {

// Reads the literal as UTF-8, which headings such as "Øre" need; the field names are plain ASCII
// and may go through fromLatin1 instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QMetaType tekst()
{
    return QMetaType::fromType<QString>();
}
QMetaType tall()
{
    return QMetaType::fromType<double>();
}

// Empty when 0 (a paid amount or a rounding that is not there).
QVariant tomNarNull(double v)
{
    return v == 0 ? QVariant() : QVariant(v);
}

// A function set in JournalSkriver takes the pages and no printer is touched. Otherwise the
// default printer is used, and a missing or invalid one raises an error instead of letting the
// journal vanish silently.
void skrivUt(const PageModel &sider)
{
    if (JournalSkriver()) {
        JournalSkriver()(sider);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    const QString navn = Printers::defaultName();
    if (!navn.isEmpty())
        printer.setPrinterName(navn);
    if (navn.isEmpty() || !printer.isValid())
        throw platform::Error(S("Ingen skriver er satt opp som standardskriver."));
    sider.print(printer);
}

} // namespace

// Returned by reference so that a caller can assign to it. It is one object for the whole program
// and stays empty until someone sets it, which is what skrivUt tests.
TJournalSkriver &JournalSkriver()
{
    static TJournalSkriver skriver;
    return skriver;
}

// The sign alone does not tell the side. An atCash posting of 100 is debit while a sales posting
// of 100 is credit; a discount posted as sales with -20 lands on debit.
bool ErDebet(const TAccountItem &p)
{
    return p.AccountType == atCash ? p.fAmount > 0 : p.fAmount < 0;
}

// ---- the invoice journal

TfrmFakturajournalQR::TfrmFakturajournalQR(QWidget *parent) : TfrmGenericReportQR(parent)
{
    setObjectName(S("frmFakturajournalQR"));
    qryJournal = new platform::MemoryTable(this);
    qryJournal->setObjectName(S("qryJournal"));
    for (const char *f : {"ORDRENR", "FAKTNR", "FAKTDATO", "FORFDATO", "KUNDENR", "KUNDE", "KID",
                          "AVD", "TYPE"})
        qryJournal->addField(S(f), tekst(), 255);
    // Amounts are kept as numbers, not texts. The same six names are repeated in qrySum below,
    // because the summary band looks its totals up by the detail column's name.
    for (const char *f : {"FRITT", "PLIKTIG", "MVA", "INKLMVA", "BETALT", "ORE"})
        qryJournal->addField(S(f), tall());
    qrySum = new platform::MemoryTable(this);
    qrySum->setObjectName(S("qrySum"));
    qrySum->addField(S("ANTALL"), tekst(), 20);
    for (const char *f : {"FRITT", "PLIKTIG", "MVA", "INKLMVA", "BETALT", "ORE"})
        qrySum->addField(S(f), tall());

    Report &r = *qrReport;
    // A4 landscape is 297 mm wide, and two margins of 10 mm leave 277 mm, the value `bredde` holds
    // below. Change the margins and that width together.
    r.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                           QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    r.title = S("Fakturajournal");
    qrlblTitle->text = S("Fakturajournal");
    r.detailDataset = S("qryJournal");
    r.setDataset(S("qryJournal"), qryJournal);
    r.setDataset(S("qrySum"), qrySum);
    // The frame across the landscape page; the organisation number after the company name.
    const double bredde = 277;
    // Only the right end of the lines is moved; the texts in these bands are placed one by one
    // further down.
    for (ReportBand *b : {qrbTitle, qrbColHeader, qrbPageFooter})
        for (auto &e : b->elements)
            if (e->kind == ReportElement::Line)
                e->rect.setRight(bredde);
    qrApplicationName->rect.moveLeft(bredde - qrApplicationName->rect.width());
    qrlblSubTitle->rect.setWidth(bredde - qrApplicationName->rect.width());
    qrsysSidenr->rect.moveLeft(125);
    qrsysDatoOgTid->rect.moveLeft(bredde - qrsysDatoOgTid->rect.width());
    auto *orgnr = addElement(qrbPageFooter, ReportElement::DataField, S("qrdbtOrgnr"),
                             QRectF(82, 3, 40, 5));
    orgnr->expression = S("INNSTILL.IN_ORGNR");

    struct Col
    {
        const char *head, *name;
        double x, w;
        bool right;
    };
    // Positions and widths are in millimetres, with 1 mm between columns; the last one ends at 263
    // + 12 = 275, inside the 277 available. `name` is both the table field and the element name,
    // and `right` marks the amount columns, which also get a total.
    static const Col cols[] = {
        {"Ordrenr.", "ORDRENR", 0, 16, false},   {"Fakt.nr", "FAKTNR", 17, 14, false},
        {"Fakt.dato", "FAKTDATO", 32, 24, false}, {"Forf.dato", "FORFDATO", 57, 18, false},
        {"Kundenr", "KUNDENR", 76, 14, false},   {"Kunde", "KUNDE", 91, 44, false},
        {"Kid", "KID", 136, 36, false},          {"Avd.", "AVD", 173, 9, false},
        {"Fritt", "FRITT", 183, 15, true},       {"Pliktig", "PLIKTIG", 199, 15, true},
        {"Mva", "MVA", 215, 14, true},           {"Inkl.mva", "INKLMVA", 230, 16, true},
        {"Betalt", "BETALT", 247, 15, true},     {"Øre", "ORE", 263, 12, true},
    };
    ReportBand *detail = addBand(BandType::Detail, S("qrbDetail"), 5);
    for (const Col &c : cols)
        addColumn(detail, QString::fromLatin1(c.name), S(c.head), QString::fromLatin1(c.name), c.x,
                  c.w, c.right);

    ReportBand *sum = addBand(BandType::Summary, S("qrbSummary"), 12);
    // The rule runs from 183, where the first amount column starts, to 275, where the last one
    // ends. Moving those columns means moving it too.
    auto *strek = addElement(sum, ReportElement::Line, QString(),
                             QRectF(QPointF(183, 0.5), QPointF(275, 0.5)));
    strek->penWidth = 0.2;
    auto label = [&](const QString &navn, const QString &t, const QRectF &rect) {
        auto *l = addElement(sum, ReportElement::Label, navn, rect);
        l->text = t;
        l->font.setBold(true);
    };
    label(S("qrlblAntall"), S("Antall fakturaer:"), QRectF(91, 1, 35, 5));
    auto *antall = addElement(sum, ReportElement::DataField, S("qrdbtAntall"),
                              QRectF(127, 1, 19, 5));
    antall->expression = S("qrySum.ANTALL");
    antall->font.setBold(true);
    label(S("qrlblTotaler"), S("Totaler"), QRectF(147, 1, 30, 5));
    // Puts each total at the same position as its column. A new amount column therefore needs a
    // field of that name in qryJournal and in qrySum, and a value for both in Fyll.
    for (const Col &c : cols) {
        if (!c.right)
            continue;
        auto *e = addElement(sum, ReportElement::DataField,
                             S("qrdbtSum") + QString::fromLatin1(c.name), QRectF(c.x, 1, c.w, 5));
        e->expression = S("qrySum.") + QString::fromLatin1(c.name);
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
        e->font.setBold(true);
    }
}

TfrmFakturajournalQR::~TfrmFakturajournalQR() = default;

void TfrmFakturajournalQR::Fyll(const std::vector<QSqlRecord> &rader, bool medGruppe,
                                bool sparebank1)
{
    // The test for existing groups keeps a second fill from adding the heading again. A group
    // starts when TYPE changes from one row to the next, so the rows must come sorted with cash
    // and credit apart, or the headings repeat.
    if (medGruppe && qrReport->groups.empty()) {
        auto grp = std::make_unique<ReportGroup>();
        grp->name = S("qrgType");
        grp->expression = S("TYPE");
        qrReport->groups.push_back(std::move(grp));
        qrbType = addBand(BandType::GroupHeader, S("qrbType"), 7);
        // Index of the group in the report's list, which was empty until the one just added.
        qrbType->group = 0;
        auto *l = addElement(qrbType, ReportElement::Label, S("qrlblType"), QRectF(0, 1, 12, 5));
        l->text = S("Type:");
        l->font.setBold(true);
        auto *t = addElement(qrbType, ReportElement::DataField, S("qrdbtType"),
                             QRectF(13, 1, 40, 5));
        t->expression = S("TYPE");
        t->font.setBold(true);
    }
    if (ReportBand *detail = qrReport->band(S("qrbDetail"))) {
        // The long customer text wraps within its 44 mm column, so the row grows to 14 mm. Both
        // sizes are set on each fill, which brings the row back to 5 mm when the address is not
        // wanted.
        detail->height = sparebank1 ? 14 : 5;
        if (ReportElement *kunde = qrReport->element(S("qrdbtKUNDE"))) {
            kunde->wordWrap = sparebank1;
            kunde->rect.setHeight(sparebank1 ? 14 : 5);
        }
    }
    // The totals are members and would otherwise keep growing from one fill to the next.
    RecCount = 0;
    BetaltSum = FrittSum = PliktigSum = MvaSum = InklMvaSum = OreSum = 0;
    qryJournal->open();
    qryJournal->emptyTable();
    auto v = [](const QSqlRecord &rad, const char *f) { return rad.value(QString::fromLatin1(f)); };
    auto d = [&](const QSqlRecord &rad, const char *f) { return v(rad, f).toDouble(); };
    auto t = [&](const QSqlRecord &rad, const char *f) { return v(rad, f).toString().trimmed(); };
    int prevOrId = -1;
    bool forste = true;
    for (const QSqlRecord &rad : rader) {
        // Only the row just before is compared, so the rows of one order must lie together; an
        // order that came back later in the list would be printed and summed twice. `forste` lets
        // the first row through whatever its id is.
        const int orId = v(rad, "or_id").toInt();
        // Every further row of the same order is passed over: one line per invoice.
        if (!forste && orId == prevOrId)
            continue;
        forste = false;
        prevOrId = orId;
        QString kunde = t(rad, "ku_navn");
        if (sparebank1)
            for (const char *f : {"ku_adresse1", "ku_adresse2", "postnrogsted", "ku_orgnr"}) {
                // Empty parts are skipped so that no doubled comma appears: a customer without a
                // second address line goes straight on to the postal place.
                const QString del = t(rad, f);
                if (!del.isEmpty())
                    kunde += S(", ") + del;
            }
        // Zero credit days means a cash sale, and its due date is left blank. A null counts as 0
        // here.
        const bool kreditt = v(rad, "bt_dagerkreditt").toInt() != 0;
        // These are values of the whole order, the same on each of its rows, so the first row is
        // enough and adding the others would multiply them.
        const double fritt = d(rad, "or_sum_mvafritt"), pliktig = d(rad, "or_sum_mvapliktig"),
                     mva = d(rad, "or_mvasum"), inkl = d(rad, "ordresuminklmva"),
                     ore = d(rad, "or_oreavrunding"), betalt = d(rad, "or_betalt");
        qryJournal->append();
        auto set = [&](const char *f, const QVariant &x) {
            qryJournal->fieldByName(QString::fromLatin1(f)).setValue(x);
        };
        set("ORDRENR", t(rad, "or_ordrenummer"));
        set("FAKTNR", t(rad, "or_fakturanr"));
        set("FAKTDATO", v(rad, "or_fakturadato").toDateTime().toString(S("dd.MM.yy HH:mm")));
        set("FORFDATO",
            kreditt ? v(rad, "or_forfallsdato").toDate().toString(S("dd.MM.yyyy")) : QString());
        set("KUNDENR", t(rad, "ku_id"));
        set("KUNDE", kunde);
        set("KID", t(rad, "kid"));
        set("AVD", t(rad, "or_ra_id"));
        set("TYPE", t(rad, "kontantellerkreditt"));
        set("FRITT", fritt);
        set("PLIKTIG", pliktig);
        set("MVA", mva);
        set("INKLMVA", inkl + ore);
        set("BETALT", tomNarNull(betalt));
        set("ORE", tomNarNull(ore));
        qryJournal->post();
        FrittSum += fritt;
        PliktigSum += pliktig;
        MvaSum += mva;
        // The sum is kept without rounding, while the printed line includes it: 1250.40 with a
        // rounding of -0.40 prints as 1250.00. The total row adds OreSum so that it matches the
        // column above it.
        InklMvaSum += inkl;
        OreSum += ore;
        BetaltSum += betalt;
        ++RecCount;
    }
    qryJournal->first();
    qrySum->open();
    qrySum->emptyTable();
    // The summary fields read this single row. With no invoices it still exists and shows a count
    // of 0.
    qrySum->append();
    qrySum->fieldByName(S("ANTALL")).setValue(QString::number(RecCount));
    qrySum->fieldByName(S("FRITT")).setValue(FrittSum);
    qrySum->fieldByName(S("PLIKTIG")).setValue(PliktigSum);
    qrySum->fieldByName(S("MVA")).setValue(MvaSum);
    qrySum->fieldByName(S("INKLMVA")).setValue(InklMvaSum + OreSum);
    qrySum->fieldByName(S("BETALT")).setValue(BetaltSum);
    qrySum->fieldByName(S("ORE")).setValue(OreSum);
    qrySum->post();
}

void TfrmFakturajournalQR::Execute(bool bPreview)
{
    // Prepare lays out the pages from the tables as they stand now. Printing can throw from
    // skrivUt when no printer is set up.
    if (bPreview)
        Preview();
    else
        skrivUt(Prepare());
}

// ---- the posting journal

TfrmPosteringsjournalQR::TfrmPosteringsjournalQR(QWidget *parent) : TfrmGenericReportQR(parent)
{
    setObjectName(S("frmPosteringsjournalQR"));
    qryPosteringer = new platform::MemoryTable(this);
    qryPosteringer->setObjectName(S("qryPosteringer"));
    for (const char *f : {"KONTO", "NAVN", "AVDELING"})
        qryPosteringer->addField(S(f), tekst(), 255);
    for (const char *f : {"DEBET", "KREDIT", "EKSMVA", "MVA"})
        qryPosteringer->addField(S(f), tall());
    qrySum = new platform::MemoryTable(this);
    qrySum->setObjectName(S("qrySum"));
    // The names equal those of the amount columns in the detail table; the summary elements are
    // built from them.
    for (const char *f : {"DEBET", "KREDIT", "EKSMVA", "MVA"})
        qrySum->addField(S(f), tall());

    Report &r = *qrReport;
    r.title = S("Posteringsjournal");
    qrlblSubTitle->rect.setWidth(190);
    qrlblTitle->text = S("Posteringsjournal");
    r.detailDataset = S("qryPosteringer");
    r.setDataset(S("qryPosteringer"), qryPosteringer);
    r.setDataset(S("qrySum"), qrySum);

    struct Col
    {
        const char *head, *name;
        double x, w;
        bool right;
    };
    // In millimetres, 1 mm apart, ending at 165 + 24 = 189. The total rule below spans the amount
    // columns, 94 to 189.
    static const Col cols[] = {
        {"Konto", "KONTO", 0, 18, false},       {"", "NAVN", 19, 55, false},
        {"Avdeling", "AVDELING", 75, 18, false}, {"Debet", "DEBET", 94, 22, true},
        {"Kredit", "KREDIT", 117, 22, true},     {"Eks. mva.", "EKSMVA", 140, 24, true},
        {"Mva.", "MVA", 165, 24, true},
    };
    ReportBand *detail = addBand(BandType::Detail, S("qrbDetail"), 5);
    for (const Col &c : cols)
        addColumn(detail, QString::fromLatin1(c.name), S(c.head), QString::fromLatin1(c.name), c.x,
                  c.w, c.right);
    ReportBand *sum = addBand(BandType::Summary, S("qrbSummary"), 8);
    auto *strek = addElement(sum, ReportElement::Line, QString(),
                             QRectF(QPointF(94, 0.5), QPointF(189, 0.5)));
    strek->penWidth = 0.2;
    auto *l = addElement(sum, ReportElement::Label, S("qrlblSum"), QRectF(75, 1, 18, 5));
    l->text = S("Sum:");
    l->font.setBold(true);
    // Same scheme as in the invoice journal: the total stands under its column and is found in
    // qrySum by the column's name.
    for (const Col &c : cols) {
        if (!c.right)
            continue;
        auto *e = addElement(sum, ReportElement::DataField,
                             S("qrdbtSum") + QString::fromLatin1(c.name), QRectF(c.x, 1, c.w, 5));
        e->expression = S("qrySum.") + QString::fromLatin1(c.name);
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
        e->font.setBold(true);
    }
}

TfrmPosteringsjournalQR::~TfrmPosteringsjournalQR() = default;

void TfrmPosteringsjournalQR::Fyll(const TAccounts &accounts)
{
    DebitSum = CreditSum = EksMvaSum = MvaSum = 0;
    qryPosteringer->open();
    qryPosteringer->emptyTable();
    for (const TAccountItem &p : accounts) {
        const double A = p.fAmount;
        const bool debet = ErDebet(p);
        // A signed copy used for the totals alone: debit is positive and credit negative, whatever
        // sign the posting had. A receivable of 1250 adds 1250 to DebitSum, and a sale of 1250
        // adds -1250 to CreditSum.
        const double d = debet ? std::fabs(A) : -std::fabs(A);
        qryPosteringer->append();
        auto set = [&](const char *f, const QVariant &x) {
            qryPosteringer->fieldByName(QString::fromLatin1(f)).setValue(x);
        };
        set("KONTO", p.fAccount);
        set("NAVN", p.fAccountName);
        set("AVDELING", p.fDepartment < 1 ? QString() : QString::number(p.fDepartment));
        set("DEBET", debet ? std::fabs(A) : 0.0);
        set("KREDIT", debet ? 0.0 : std::fabs(A));
        // The split is shown on sales lines only; on others both fields are left unset. A sale of
        // 1250 with 1000 before VAT gives 250 in VAT.
        if (p.AccountType == atSales) {
            set("EKSMVA", p.fEksVatAmount);
            set("MVA", A - p.fEksVatAmount);
        }
        qryPosteringer->post();
        if (d > 0)
            DebitSum += d;
        else
            CreditSum += d;
        if (p.AccountType == atSales)
            EksMvaSum += p.fEksVatAmount;
        // A posting with 0 before VAT has no split to work from. Without this test its whole
        // amount would be counted as VAT.
        if (p.fEksVatAmount != 0)
            MvaSum += A - p.fEksVatAmount;
    }
    qryPosteringer->first();
    qrySum->open();
    qrySum->emptyTable();
    qrySum->append();
    // CreditSum gathers negative numbers, and sales can sum to either sign; the totals are shown
    // without sign.
    qrySum->fieldByName(S("DEBET")).setValue(std::fabs(DebitSum));
    qrySum->fieldByName(S("KREDIT")).setValue(std::fabs(CreditSum));
    qrySum->fieldByName(S("EKSMVA")).setValue(std::fabs(EksMvaSum));
    qrySum->fieldByName(S("MVA")).setValue(std::fabs(MvaSum));
    qrySum->post();
}

void TfrmPosteringsjournalQR::Execute(bool bPreview)
{
    if (bPreview)
        Preview();
    else
        skrivUt(Prepare());
}
