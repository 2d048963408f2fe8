-- The department that stores a wheel set (existing periods: the shop's lowest
-- department), the warning when a customer is over the credit limit, and the
-- customer's credit limit.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = current_schema()
                    AND table_name = 'dekkhotellreservasjon' AND column_name = 'dhr_av_ku_id') THEN
    ALTER TABLE dekkhotellreservasjon ADD COLUMN dhr_av_ku_id int;
    UPDATE dekkhotellreservasjon SET dhr_av_ku_id = (SELECT min(in_av_ku_id) FROM innstill);
    ALTER TABLE dekkhotellreservasjon ALTER COLUMN dhr_av_ku_id SET NOT NULL;
  END IF;
END $$;
SELECT retype_column('dekkhotellreservasjon', 'dhr_av_ku_id', 'int');
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_sjekk_kreditt smallint DEFAULT 0;
ALTER TABLE kunde ADD COLUMN IF NOT EXISTS ku_kredittgrense double precision;
