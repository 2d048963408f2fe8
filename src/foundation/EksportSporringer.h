#pragma once

#include <QString>

class TMaindatamodule;

// The invoice and customer queries of the files sent to outside receivers: the central
// invoice receiver and the direct-marketing partners. Each period is given by the
// parameters :fra and :til, so that what a sending leaves out the next one takes.
namespace EksportSporringer {

// Lines of the invoices to :ku_id whose vehicle owner is another customer that no central
// invoicing file has carried yet; invoice and line order.
QString Sentralfakturaer();
// One row per vehicle owner and registration number invoiced from :fra until before
// :til under the vehicle's current owner (the owner of its latest invoice), without the
// cash customer :kontant and the excluded registration numbers.
QString OcolusKundeBil();
// The lines of the orders invoiced from :fra until before :til, in order-number order.
QString OcolusOrdre();
// Every customer and vehicle of the register with orders, without the cash customer
// :kontant and the customers who refused marketing.
QString DirektMedia();
// The customers marked for the export, with the customer columns of OcolusKundeBil.
QString EksportKunder();

// Declares the calculated fields (KID, NestePKK) of the module's queries.
void Forbered(TMaindatamodule &dm);

} // namespace EksportSporringer
