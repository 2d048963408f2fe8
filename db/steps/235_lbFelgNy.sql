-- The rim tables were created in their current form by the earlier step; they hold
-- rows by now, so they are kept as they are (nothing to re-create).
SELECT 1 FROM felg LIMIT 0;
SELECT 1 FROM felgimport LIMIT 0;
