#pragma once

#include <QString>

class TMaindatamodule;
class TOrdreDataModule;
class TOrdreUtskriftMiljo;

namespace DekkhotellSesong {
struct Kopitilstand;
}

// The printed documents of the tyre hotel: the agreement, the receipt for stored wheels,
// the delivery receipt and the wheel labels. Each prints its print-form file through the
// order module's form printing when the file is in the form folder, else its report file
// previewed or printed.
namespace DekkhotellUtskrift {

enum class Dokument { Avtale, Mottak, Utlevering, Merkelapper };

// The print job of a document ("DekkhotellAvtale" ...), its print-form file and its
// report file.
QString Jobbnavn(Dokument d);
QString Formularfil(Dokument d);
QString Rapportfil(Dokument d);
// Whether the document's print-form file is in the form folder.
bool HarFormular(Dokument d);

// Prints the document of the agreement and period shown, moving no status. False when the
// print dialog was cancelled. A missing or unreadable file and a failing printer are
// raised as platform::Error with a Norwegian message.
bool Skriv(TMaindatamodule &m, TOrdreDataModule &om, Dokument d, bool forhandsvis,
           TOrdreUtskriftMiljo *miljo = nullptr, bool visDialog = true);
// The same for a given agreement and period, without the window (the appointment book's
// batch of a day, which shows the print dialog only for its first document).
bool SkrivFor(TMaindatamodule &m, TOrdreDataModule &om, int dhaId, int dhrId, Dokument d,
              bool forhandsvis, TOrdreUtskriftMiljo *miljo = nullptr, bool visDialog = true);

// The buttons: questions, refusals and status moves, then the document.
void SkrivAvtale(TMaindatamodule &m, TOrdreDataModule &om, bool forhandsvis,
                 TOrdreUtskriftMiljo *miljo = nullptr);
void SkrivMottak(TMaindatamodule &m, TOrdreDataModule &om, bool forhandsvis,
                 TOrdreUtskriftMiljo *miljo = nullptr);
// `sporsmal`: asks "Vil du skrive ut kvittering for utleverte dekk?" first.
void SkrivUtlevering(TMaindatamodule &m, TOrdreDataModule &om, DekkhotellSesong::Kopitilstand &k,
                     bool sporsmal, bool forhandsvis, TOrdreUtskriftMiljo *miljo = nullptr);
void SkrivMerkelapper(TMaindatamodule &m, TOrdreDataModule &om, bool forhandsvis,
                      TOrdreUtskriftMiljo *miljo = nullptr);

} // namespace DekkhotellUtskrift
