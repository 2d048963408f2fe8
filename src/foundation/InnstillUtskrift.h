#pragma once

namespace platform {
class Query;
}

// The settings row as print forms and exports see it: every column named, the
// credentials left out (the protected columns and any whose name says it holds a
// password, key or token). Read afresh on each call; null without an open database.
platform::Query *InnstillUtskrift();
