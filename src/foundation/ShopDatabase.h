#pragma once

namespace platform {
class Connection;
}

// Builds a fresh shop database on an empty database: the base schema and then every
// upgrade step, so that each database is made by the same path as an upgraded one.
void CreateShopDatabase(platform::Connection &db);
