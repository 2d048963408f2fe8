#pragma once

#include <QString>

// The maker's and the suppliers' addresses (documentation, support, the debt-collection
// partners, the central-invoicing server): settings of the installation under the
// registry key "Adresser", the maker's defaults where none is set.
QString Adresse(const char *key);
