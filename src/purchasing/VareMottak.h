#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Connection;
class Dataset;
class DataSource;
class Field;
class Query;
class Table;
} // namespace platform

// Goods receipt documents (VAREMOTTAKHODE) and their lines (VAREMOTTAKLINJE): a free
// receipt adds its quantities to the department's stock, a receipt against a purchase
// order adds them to the order's delivered quantities. Booking ("Oppdater") is one unit
// of work on the server and happens once per document.
class TVareMottak : public QObject
{
    Q_OBJECT
public:
    explicit TVareMottak(platform::Connection *db = nullptr, QObject *parent = nullptr);
    ~TVareMottak() override;

    platform::Connection *connection() const { return m_db; }

    // A new document: VM_ID from "VM_ID", VM_DATO now, the login's department (else the
    // shop's). Calculated: VM_STATUS_TEKST.
    platform::Table *tblVaretemottakhode = nullptr;
    platform::DataSource *dsVaretemottakhode = nullptr;
    // The lines of the current document with the article's name, active flag, location
    // and demand (IOrdre); calculated Vare, Pris and AltMottatt.
    platform::Query *tblVareMottakLinje = nullptr;
    platform::DataSource *dsVareMottakLinje = nullptr;

    // What the rules read of the running program; by default the program's context.
    std::function<bool()> UlmaroStyrt;
    std::function<int()> StandardAvdeling;

    static QString StatusTekst(int status);
    bool Sentralstyrt() const;
    void Open();
    bool Locate(int vmId);
    // The current document's order (0 for a free receipt) and status.
    int BeId() const;
    int Status() const;
    // A new document, stored at once and put in edit (against beId when > 0).
    void NyttMottak(int beId = 0, int avKuId = 0);
    // One line of quantity 0 per line of the purchase order (in the database's order).
    void LeggTilBestillingslinjer(int beId);
    // A line: appended with the article and quantity and saved.
    void LeggTilLinje(const QString &vaId, double antall);
    // The current line read again (the article's name, the order's figures).
    void LesLinjeIgjen();

    // A terminal reading of the data file `fil` into the current document: every known
    // number becomes a line with its quantity, in one transaction; numbers of no article
    // (or, against an order, of no article on it) are returned in `ukjente`. False, with
    // nothing added, when the document is booked or the file cannot be read.
    bool LesTerminalfil(const QString &fil, QStringList &ukjente);
    // Books the current document (see Bokfoer); the caller shows the outcome.
    void Oppdater();
    // Books document vmId on connection c in one transaction: the document row is
    // locked and must still be "Under registrering"; against an order, the order's row
    // is locked too. Raises platform::Error "Varemottaket er allerede oppdatert." when
    // another workstation booked it first; any other failure rolls everything back.
    static void Bokfoer(platform::Connection &c, int vmId, bool sentralt, bool internOrdre);

    // The copies of an article label for a line: 1 per line, or the received quantity
    // rounded half to even (nothing when not above 0).
    static int Etikettkopier(double antall, bool prMottatt);
    // "Lokasjon": the location of the line's article in the document's department.
    void SettLokasjon(const QString &vaId, const QString &lokasjon);
    // The cost-price correction: `svar` as a number (comma or point); false when it is
    // not one (nothing changes then).
    bool EndreKostpris(const QString &vaId, const QString &svar);

    // The message of a line refused for the document's kind.
    QString LinjeFeiltekst() const;
    // Set after a line was refused: the window appends a fresh line.
    bool NewRecord = false;

private:
    platform::Connection *m_db = nullptr;
    void lagDatasett();
    void hodeNewRecord(platform::Dataset &ds);
    void hodeBeforeDelete(platform::Dataset &ds);
    void hodeCalcFields(platform::Dataset &ds);
    void linjeNewRecord(platform::Dataset &ds);
    void linjeBeforePost(platform::Dataset &ds);
    void linjeVaIdValidate(platform::Field &f);
    void linjeCalcFields(platform::Dataset &ds);
    QString iOrdreVilkaar() const;
};
