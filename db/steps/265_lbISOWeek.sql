-- The ISO 8601 week of a date.
CREATE OR REPLACE FUNCTION ISOweek(p_date timestamp)
RETURNS int LANGUAGE sql IMMUTABLE AS $$
  SELECT extract(week FROM p_date)::int
$$;
