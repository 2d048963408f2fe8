-- Automatic imports of a package publisher: within each menu entry's range of operation
-- numbers, the articles named as the entry that the file does not carry any more become
-- inactive. An article whose name two entries share has no single range, and stops the
-- import before anything is changed.
DO $$
DECLARE
  bad record;
BEGIN
  IF EXISTS (SELECT 1 FROM pakkeimport) THEN
    SELECT v.va_id, v.va_navn INTO bad
      FROM vare v JOIN verkstedmeny m ON m.vm_navn = v.va_navn
     GROUP BY v.va_id, v.va_navn HAVING count(*) > 1 LIMIT 1;
    IF FOUND THEN
      RAISE EXCEPTION 'Verkstedmenyen har flere oppføringer med navnet "%" (vare %); pakkene kan ikke oppdateres.',
        bad.va_navn, bad.va_id;
    END IF;
  END IF;
END $$;
GO
UPDATE vare v SET va_aktiv = 0
  FROM verkstedmeny m
 WHERE EXISTS (SELECT 1 FROM pakkeimport)
   AND m.vm_navn = v.va_navn
   AND v.va_id >= m.vm_fra AND v.va_id <= m.vm_til
   AND NOT EXISTS (SELECT 1 FROM pakkeimport p WHERE p.pi_momentnr = v.va_id)
   AND v.va_aktiv IS DISTINCT FROM 0;
GO
