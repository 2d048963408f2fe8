-- Older clock-ins were billable by the hour.
UPDATE stempling SET st_type_id = 1 WHERE st_type_id = -1;
