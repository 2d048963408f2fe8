#include "ShopDatabase.h"

#include "platform/connection.h"

void CreateShopDatabase(platform::Connection &db)
{
    db.execScript(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    db.execScript(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
}
