#pragma once

// The import of the bank's OCR file into the invoices' payments: every transaction is
// matched to its invoice by the KID and ends as stored, not found or duplicate; what
// is stored goes in in one transaction, so a failure stores nothing.

#include "payments/Ocr.h"

#include <QString>
#include <QVector>
#include <functional>

namespace platform {
class Connection;
}

// What became of one transaction of the file.
struct TOcrUtfall
{
    enum Kind { Lagret, IkkeFunnet, Duplikat };
    Kind kind = IkkeFunnet;
    TTransaksjon transaksjon;
    QString fakturanr; // as read from the KID (empty when it holds none)
    int orId = 0;
};

struct TOcrResultat
{
    QVector<TOcrUtfall> utfall; // in file order
    qint64 importertOre = 0, forkastetOre = 0;
    int antallLagret = 0;
    int forsteBeId = 0; // the first stored payment; 0 when none was stored
    // The lists of the rejected, each line "nr / KID / dd.mm.yyyy / amount" CR LF.
    QString duplikater, ikkeFunnet;
    bool harForkastet() const { return antallLagret < utfall.size(); }
};

// The invoice number a KID points to, as text (empty: none). `egenDef` and `decode`
// are the site's own KID layout; without it a KID of at most 10 characters is the
// number and a check digit, a longer one "1", six digits of customer, seven of invoice
// and a check digit.
QString FakturanrFraKid(const QString &kid, bool egenDef,
                        const std::function<int(const QString &)> &decode);

// Matches and stores the transactions of a read transmission on `db`, all in one
// transaction. Raises platform::DatabaseError (nothing stored) when the server refuses.
// `fremdrift` hears (stored so far, to store) after each packet.
TOcrResultat LagreOcrBetalinger(platform::Connection &db, const TForsendelse &f,
                                const std::function<QString(const QString &kid)> &fakturanr,
                                const std::function<void(int, int)> &fremdrift = {});

// The run behind "OCR innbet.": the question, the reading, the storing, the journal,
// the archive copy, the sums and the error list. What it asks of the program, so that
// tests can stand in for it.
class TOcrInnlesing
{
public:
    virtual ~TOcrInnlesing();
    virtual platform::Connection &Db();
    virtual bool KidEgenDef() const;
    virtual int DecodeKid(const QString &kid);
    virtual QString OcrFilPathNew() const;
    virtual QString PrivPath() const;
    virtual int GetID(const QString &name, const QString &display);
    // The journal of the OCR payments from that id on.
    virtual void SkrivJournal(int forsteBeId);
    // The file chooser of the reader, when the file named does not exist.
    virtual QString VelgFil();

    // The whole run on `fileName`; false when the user declined, no file was chosen or
    // the file was refused (the user has been told). `resultat` gets what was done.
    bool Kjor(const QString &fileName, TOcrResultat *resultat = nullptr);
    // The archive copy "<OCR_ID>_<name>" in OcrFilPathNew; never overwrites.
    QString Arkiver(const QString &fileName);
};
