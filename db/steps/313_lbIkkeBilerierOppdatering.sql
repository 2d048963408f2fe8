-- A customer with no mark counts as a vehicle owner.
UPDATE kunde SET ku_ikke_bileier = 0 WHERE ku_ikke_bileier IS NULL;
