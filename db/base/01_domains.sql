-- Text types. Codes, names and numbers that users type and search compare without
-- regard to letter case (citext); a former varchar(n)/char(n) keeps its width as a
-- check. vcN is such a text of at most N characters; the base and every step use them.
DO $$
DECLARE
  n int;
BEGIN
  FOR n IN SELECT generate_series(1, 255) UNION SELECT unnest(ARRAY[300, 400, 500, 1000, 2000, 4000, 8000]) LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'vc' || n) THEN
      EXECUTE format('CREATE DOMAIN vc%s AS citext CHECK (length(VALUE) <= %s)', n, n);
    END IF;
  END LOOP;
END $$;
