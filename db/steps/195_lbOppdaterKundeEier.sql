-- Customers without owner or invoice owner own themselves; orders without a vehicle
-- owner have their customer.
UPDATE kunde SET ku_fakt_eier_id = ku_id WHERE ku_fakt_eier_id IS NULL;
UPDATE kunde SET ku_eier_id = ku_id WHERE ku_eier_id IS NULL;
UPDATE ordre SET or_bileier_id = or_ku_id WHERE or_bileier_id IS NULL;
