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
#include <algorithm>
#include <cstring>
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

// A text field of the file: at most N characters, held in place (a file of many
// payments makes no allocation per field).
template <int N> class TFastTekst
{
public:
    TFastTekst() = default;
    explicit TFastTekst(QByteArrayView v) { set(v); }
    void set(QByteArrayView v)
    {
        m_len = int(std::min<qsizetype>(N, v.size()));
        std::memcpy(m_data, v.data(), size_t(m_len));
    }
    QByteArrayView view() const { return QByteArrayView(m_data, m_len); }
    QString toString() const { return QString::fromLatin1(view()); }
    QString trimmed() const { return toString().trimmed(); }
    int size() const { return m_len; }
    bool operator==(const TFastTekst &o) const { return view() == o.view(); }
    bool operator!=(const TFastTekst &o) const { return !(*this == o); }

private:
    char m_data[N] = {};
    int m_len = 0;
};

// The record kinds of positions 7-8.
enum class TOcrRecordType {
    Forsendelse,
    StartOppdrag,
    BelopPost1,
    BelopPost2,
    SluttOppdrag,
    SluttForsendelse,
    Ukjent
};

// "10": start of transmission.
struct TStartForsendelse
{
    TFastTekst<2> FormatKode, TjenesteKode, ForsendelsesType;
    TFastTekst<8> DataAvsender;
    TFastTekst<7> ForsendelsesNr;
    TFastTekst<8> DataMottaker;
};

// "20": start of assignment.
struct TStartOppdrag
{
    TFastTekst<2> FormatKode, TjenesteKode, OppdragsType;
    TFastTekst<9> AvtaleID;
    TFastTekst<7> OppdragsNr;
    TFastTekst<11> OppdragsKonto;
};

// "30": amount item 1. Amounts are kept as whole øre, so that no amount the field can
// hold is cut short.
struct TBelopPost1
{
    TFastTekst<2> FormatKode, TjenesteKode;
    TTransaksjonstype TransType = TTransaksjonstype::ttUnknown;
    TFastTekst<7> TransNr;
    QDate BbsDato;
    TFastTekst<2> SentralID, DagKode;
    TFastTekst<1> DelavregnNr;
    TFastTekst<5> LopeNr;
    qint64 BelopOre = 0;
    TFastTekst<25> Kid;
    double Belop() const { return double(BelopOre) / 100.0; }
};

// "31": amount item 2.
struct TBelopPost2
{
    TFastTekst<2> FormatKode, TjenesteKode;
    TTransaksjonstype TransType = TTransaksjonstype::ttUnknown;
    TFastTekst<7> TransNr;
    TFastTekst<10> BlankettNr;
    TFastTekst<9> AvtaleID;
    TFastTekst<7> PostgiroKonto;
    QDate BankDato;
    TFastTekst<11> DebetKonto;
};

// "88": end of assignment.
struct TSluttOppdrag
{
    TFastTekst<2> FormatKode, TjenesteKode, OppdragsType;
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
    TFastTekst<10> Referanse() const
    {
        char r[10];
        std::memcpy(r, BelopPost1.SentralID.view().data(), 2);
        std::memcpy(r + 2, BelopPost1.DagKode.view().data(), 2);
        std::memcpy(r + 4, BelopPost1.DelavregnNr.view().data(), 1);
        std::memcpy(r + 5, BelopPost1.LopeNr.view().data(), 5);
        return TFastTekst<10>(QByteArrayView(r, 10));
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
