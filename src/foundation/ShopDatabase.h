#pragma once

#include <functional>

class TMaindatamodule;

namespace platform {
class Connection;
}

// Builds a fresh shop database on an empty database through dm.dbMain (connected): the
// base schema, the one settings row at the base version, and then the upgrade with
// every step, so that each database is made by the same path as an upgraded one.
// `progress` (may be empty) hears after every script and step how far the build is.
void CreateShopDatabase(TMaindatamodule &dm,
                        const std::function<void(int done, int total)> &progress = {});

// Builds the head office's database on an empty database: the text types of the shop
// database and then every db/central script in name order.
void CreateCentralDatabase(platform::Connection &db);
