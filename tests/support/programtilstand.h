#pragma once

#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"

namespace testsupport {

// The installation, session, working mode and formats as a program has them before its
// start-up has filled them: a test that sets some starts from here.
inline void nullstillProgramtilstand()
{
    Installasjon() = TInstallasjon();
    Sesjon() = TSesjon();
    Driftsmodus() = TDriftsmodus();
    Formater() = TFormater();
}

} // namespace testsupport

namespace testsupport {

// Declared as a member or a local: the state is fresh from its construction on.
struct FriskProgramtilstand
{
    FriskProgramtilstand() { nullstillProgramtilstand(); }
};

} // namespace testsupport
