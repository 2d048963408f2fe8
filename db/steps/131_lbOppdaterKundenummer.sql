-- Every customer owns itself and receives its own invoices; every order's vehicle
-- owner is its customer.
UPDATE kunde SET ku_eier_id = ku_id, ku_fakt_eier_id = ku_id;
UPDATE ordre SET or_bileier_id = or_ku_id;
