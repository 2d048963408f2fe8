#pragma once

// The bank's OCR giro file: fixed-width records of 80 characters, one per line, read
// into a transmission of assignments of transactions. The reader reads and checks the
// whole file before anything uses it, so a file it accepts is complete and consistent
// and a file it refuses names the line at fault.

#include "platform/errors.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

// The transaction kinds of positions 5-6 of the amount items (codes 10 to 17).
enum class TTransaksjonstype {
    ttUnknown,
    ttGiroBelastetKonto,
    ttFasteOppdrag,
    ttDirekteRemittering,
    ttBTG,
    ttSkrankeGiro,
    ttAvtaleGiro,
    ttTeleGiro,
    ttGiroKontant
};

// The record kinds of positions 7-8.
enum class TOcrRecordType { Forsendelse, StartOppdrag, BelopPost1, BelopPost2, SluttOppdrag,
                            SluttForsendelse, Ukjent };

// "10": start of transmission.
struct TStartForsendelse
{
    QString FormatKode, TjenesteKode, ForsendelsesType, DataAvsender, ForsendelsesNr,
        DataMottaker;
};

// "20": start of assignment.
struct TStartOppdrag
{
    QString FormatKode, TjenesteKode, OppdragsType, AvtaleID, OppdragsNr, OppdragsKonto;
};

// "30": amount item 1. Amounts are kept as whole øre, so that no amount the field can
// hold is cut short.
struct TBelopPost1
{
    QString FormatKode, TjenesteKode;
    TTransaksjonstype TransType = TTransaksjonstype::ttUnknown;
    QString TransNr;
    QDate BbsDato;
    QString SentralID, DagKode, DelavregnNr, LopeNr;
    qint64 BelopOre = 0;
    QString Kid;
    double Belop() const { return double(BelopOre) / 100.0; }
};

// "31": amount item 2.
struct TBelopPost2
{
    QString FormatKode, TjenesteKode;
    TTransaksjonstype TransType = TTransaksjonstype::ttUnknown;
    QString TransNr, BlankettNr, AvtaleID, PostgiroKonto;
    QDate BankDato;
    QString DebetKonto;
};

// "88": end of assignment.
struct TSluttOppdrag
{
    QString FormatKode, TjenesteKode, OppdragsType;
    qint64 AntallTranser = 0, AntallRecords = 0;
    qint64 SumBelopOre = 0;
    QDate BbsDato, ForsteBbsDato, SisteBbsDato;
    double SumBelop() const { return double(SumBelopOre) / 100.0; }
};

struct TTransaksjon
{
    TBelopPost1 BelopPost1;
    TBelopPost2 BelopPost2;
    int Linje = 0; // the line of its "30" in the file, 1-based
    // The payment's reference: positions 22 to 31 of amount item 1.
    QString Referanse() const
    {
        return BelopPost1.SentralID + BelopPost1.DagKode + BelopPost1.DelavregnNr +
               BelopPost1.LopeNr;
    }
};

struct TOppdragItem
{
    TStartOppdrag StartRecord;
    TSluttOppdrag SluttRecord;
    QVector<TTransaksjon> Transaksjoner;
};

struct TForsendelse
{
    TStartForsendelse StartRecord;
    QVector<TOppdragItem> Oppdrag;
};

// The refusal of a malformed file; the message names the line.
class TOcrFeil : public platform::Error
{
public:
    TOcrFeil(int linje, const QString &grunn);
    int linje() const { return m_linje; }

private:
    int m_linje;
};

class TOcr : public QObject
{
    Q_OBJECT
public:
    explicit TOcr(QObject *parent = nullptr);

    QString FileName;
    TForsendelse Forsendelse;
    bool Loaded = false;

    // Asked for a file when FileName names none that exists; an empty answer cancels.
    std::function<QString()> VelgFil;
    std::function<void(TOcr &)> OnExecute;
    std::function<void(TOcr &, TOcrRecordType, const QByteArray &)> OnRecordStart, OnRecordEnd;

    // Reads FileName. False when no file was chosen; raises platform::Error when the
    // file cannot be read and TOcrFeil when it is malformed (nothing is kept then).
    bool Execute();
    // Reads a whole file's text; raises TOcrFeil. What was read before is replaced only
    // when the whole text is accepted.
    void Les(const QByteArray &data);
};
