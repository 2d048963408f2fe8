-- The colours an appointment can be given (Windows RGB values, red in the low byte).
-- Appointments stored the colour's place in the list until now; they get its value.
CREATE TABLE IF NOT EXISTS avtalefarger (
  af_fargekode   int NOT NULL,
  af_sortering   int NOT NULL,
  af_fargenavn   vc30 NOT NULL,
  af_beskrivelse vc50 NOT NULL,
  CONSTRAINT pk_avtalefarger PRIMARY KEY (af_fargekode)
);
INSERT INTO avtalefarger (af_fargekode, af_sortering, af_fargenavn, af_beskrivelse)
VALUES (16777215, 0, 'Hvit', 'Normal tidsbestemt avtale'),
       (15780518, 1, 'Blå', 'Bilen står utenfor'),
       (255, 2, 'Rød', 'Bilen er påbegynt i hallen'),
       (65535, 3, 'Gul', 'Venter på deler / deler i bestilling'),
       (65280, 4, 'Lime', 'Bil ferdig, men ikke hentet/fakturert'),
       (12632256, 5, 'Sølvgrå', 'Varer klare for plukking'),
       (4158897, 6, 'Brun', 'Kunde står i butikken og venter')
ON CONFLICT (af_fargekode) DO NOTHING;
UPDATE avtalebok
   SET ab_farge = CASE ab_farge
                    WHEN 1 THEN 15780518
                    WHEN 2 THEN 255
                    WHEN 3 THEN 65535
                    WHEN 4 THEN 65280
                    WHEN 5 THEN 12632256
                    WHEN 6 THEN 4158897
                    ELSE 16777215
                  END
 WHERE ab_farge IS NULL OR ab_farge BETWEEN 0 AND 6;
