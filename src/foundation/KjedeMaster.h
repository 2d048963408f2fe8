#pragma once

#include <QString>

namespace platform {
class Connection;
}

// The chain master lives as a schema of the shop database, named by the settings
// row's IN_MASTER. Its name quoted by the server, ready to stand before a table's name;
// unquoted names fold to lower case, so the setting's name does too. An empty name is
// the shop's own schema.
QString masterSchema(platform::Connection &c, const QString &master);
