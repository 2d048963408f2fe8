#pragma once

class TMaindatamodule;

// Builds a fresh shop database on an empty database through dm.dbMain (connected): the
// base schema, the one settings row at the base version, and then the upgrade with
// every step, so that each database is made by the same path as an upgraded one.
void CreateShopDatabase(TMaindatamodule &dm);
