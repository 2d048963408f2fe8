#pragma once

namespace platform {
class Connection;
}

class TOrdreDataModule;

// Which items of the status menu pmEditStatus are enabled.
struct TStatusMenyValg
{
    bool pmiFromDeletedToActiveOrder = false;
    bool miEffektuer = false;
    bool miDeEffektuer = false;
    bool miGjromtilordre = false;
};

// What the status changes need of the order window (null: no window).
class TOrdreStatusView
{
public:
    virtual ~TOrdreStatusView() = default;
    // The line grid shows its ordered-quantity column "Bestilt".
    virtual bool BestiltKolonneVises() const { return false; }
};

// The status changes the order window makes itself, on the current order of the order
// module. Each is one guarded update of the stored row: it changes the order only while
// the stored status is still the one the window showed, so an order another
// workstation has moved on meanwhile is refused and shown as it now is. The header row
// is read again in every case.
//
// The order window calls:
//   pmEditStatusPopup(items) before showing pmEditStatus (false: keep the items as they are);
//   pmiFromDeletedToActiveOrderClick() and miDeEffektuerClick() from the two items.
class TOrdreStatus
{
public:
    TOrdreStatus(TOrdreDataModule &om, platform::Connection &c, TOrdreStatusView *view = nullptr);

    // Stores pending header edits, refuses an order not yet stored, and otherwise reads
    // the header again and fills the items.
    bool pmEditStatusPopup(TStatusMenyValg &items);
    // "Endre fra slettet tilbud/ordre til vanlig tilbud/ordre": a deleted order comes back
    // as an order when it has an order number, else as a quote. True when changed.
    bool pmiFromDeletedToActiveOrderClick();
    // "De-effektuer ordre - Sett tilbake til ordrestatus.": an effectuated order back to
    // status 2. True when changed.
    bool miDeEffektuerClick();

private:
    bool endreStatus(int fra, bool gjenopprett);
    TOrdreDataModule &m_om;
    platform::Connection &m_c;
    TOrdreStatusView *m_view;
};
