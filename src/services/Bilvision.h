#pragma once

#include <QString>

// The Swedish vehicle register service: a registration number that the local register
// lacks is looked up, and the vehicle is created locally with a type approval of its own
// (the answer is kept as "bilvision.xml" in the user's folder).
namespace Bilvision {

// True when the vehicle is in the register afterwards (also when it was there already);
// false, after the message that it was not found, when the service gave no usable answer
// or the rows could not be written. Both rows are written together or not at all.
bool FinnRegnrBilvision(const QString &sRegnr, const QString &sDokType);

// The values the lookup derives from the answer.
QString Modellnavn(const QString &fabrikat);   // "VOLVO V70 2.4" gives "V70 2.4"
int Kjoretoyslag(const QString &fslag);        // TG_Mg_Id: "PB" 101, "LB" 320, "BUSS" 211, else 801
int Drivstoffkode(const QString &drivmedel);   // 1 for petrol, else 2
QString Dekkdimensjon(const QString &dackbak); // "195/65R15 91H" gives "195/65R15"

} // namespace Bilvision
