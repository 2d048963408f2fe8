-- A received line belongs to its dealer's invoice by dealer and order number: two dealers
-- may use the same number.
ALTER TABLE ordrelinjeimport ADD COLUMN IF NOT EXISTS oli_forhandler vc50;
-- Lines received before carried the number only: they go to the dealer whose invoice has
-- that number, where only one dealer has it.
UPDATE ordrelinjeimport l SET oli_forhandler = x.forhandler
  FROM (SELECT ori_ordrenummer, min(ori_forhandler::text) AS forhandler
          FROM ordreimport
         GROUP BY ori_ordrenummer
        HAVING count(DISTINCT ori_forhandler) = 1) x
 WHERE l.oli_forhandler IS NULL AND l.oli_ordrenummer = x.ori_ordrenummer;
CREATE INDEX IF NOT EXISTS ix_ordrelinjeimport_nr ON ordrelinjeimport (oli_ordrenummer);
