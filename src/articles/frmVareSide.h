#pragma once

#include <QString>

class QWidget;
class TfrmHuthcard;
namespace platform {
class Connection;
class Field;
} // namespace platform

// The small windows around the article register, one call each. `connection` null:
// the shop connection of the main data module.
namespace VareSide {

// "Vis alternative varenumre" for an article number; true when closed with "Lukk".
bool VisAlternativeVarenumre(const QString &vaId, QWidget *parent = nullptr,
                             platform::Connection *connection = nullptr);

// The stock page's "change quantity and location" for the selected stock row (the
// fields bh_va_id, bh_av_ku_id, bh_antall and bh_lokasjon); writes the row itself and
// returns true on OK. The caller reads the row again.
bool EndreBeholdningOgLokasjon(platform::Field &bh_va_id, platform::Field &bh_av_ku_id,
                               platform::Field &bh_antall, platform::Field &bh_lokasjon,
                               QWidget *parent = nullptr,
                               platform::Connection *connection = nullptr);

// The purchase order's location only: `lokasjon` in, the typed one out when true.
bool VelgLokasjon(QString &lokasjon, QWidget *parent = nullptr);

// The measurement card window, created on first use (global frmHuthcard) and docked in
// `dock`.
TfrmHuthcard *VisHuthcard(QWidget *dock, platform::Connection *connection = nullptr);

} // namespace VareSide
