-- Recall per agreement, the vehicle type that decides which resources take the car,
-- and whether the car runs studded tyres in winter. Existing agreements take part in
-- recalls as passenger cars.
ALTER TABLE dekkhotellavtale ADD COLUMN IF NOT EXISTS dha_innkalling smallint;
ALTER TABLE dekkhotellavtale ADD COLUMN IF NOT EXISTS dha_biltype int;
ALTER TABLE dekkhotellavtale ADD COLUMN IF NOT EXISTS dha_pigg smallint;
UPDATE dekkhotellavtale SET dha_innkalling = 1 WHERE dha_innkalling IS NULL;
UPDATE dekkhotellavtale SET dha_biltype = 1 WHERE dha_biltype IS NULL;
