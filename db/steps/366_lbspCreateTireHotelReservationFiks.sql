-- Books the earliest free slot for one recall candidate as a placeholder appointment
-- (AB_OR_ID -10), which the next candidate's search sees as taken. The appointment
-- number comes from the shop's counter "ab_id"; a centrally managed shop draws it
-- from the head office's counter, which this database cannot reach, so the caller
-- passes it in. Slot and resource are null when no resource has a free slot.
CREATE OR REPLACE FUNCTION spcreatetirehotelreservation(
  fromdate timestamp, todate timestamp, length int, pause int,
  firstbreakstart time, firstbreakend time, secondbreakstart time, secondbreakend time,
  cartype int, departmentid int, appointmentid int DEFAULT NULL,
  OUT slotstart timestamp, OUT resourceid int)
LANGUAGE plpgsql AS $$
DECLARE
  best  record;
  abid  int;
BEGIN
  SELECT f.slotstart, f.resourceid INTO best
    FROM spgetfirstslot(fromdate, todate, length, pause, firstbreakstart, firstbreakend,
                        secondbreakstart, secondbreakend, cartype, departmentid) f;
  IF best.resourceid IS NULL THEN
    slotstart := NULL;
    resourceid := NULL;
    RETURN;
  END IF;
  slotstart := best.slotstart;
  resourceid := best.resourceid;
  abid := appointmentid;
  IF abid IS NULL THEN
    IF EXISTS (SELECT 1 FROM innstill i WHERE trim(coalesce(i.in_sentral_database, '')) <> '') THEN
      RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
        MESSAGE = 'Avtalenummeret må hentes fra den sentrale databasen før dekkhotellinnkallingen kan reservere tid.';
    END IF;
    abid := spgetid('ab_id', 'Avtalebok');
  END IF;
  INSERT INTO avtalebok (ab_id, ab_an_id, ab_fra, ab_til, ab_or_id, ab_tekst)
  VALUES (abid, resourceid, slotstart, slotstart + make_interval(mins => length), -10,
          'Reservert dekkhotellinnkalling');
END $$;
