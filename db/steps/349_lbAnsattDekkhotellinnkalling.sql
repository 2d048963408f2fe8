-- Booking of wheel changes by the tyre-hotel recall: which resources take the car, the
-- opening hours of a resource per day, and the earliest free slot over the resources.
-- The slot of one resource and the booking itself are installed by the later steps
-- that replaced them (spGetAvailableSlot, spCreateTireHotelReservation).

-- Resources that take wheel changes booked by the recall: on for the existing ones.
ALTER TABLE ansatt ADD COLUMN IF NOT EXISTS an_dekkhotellinnkalling smallint;
UPDATE ansatt SET an_dekkhotellinnkalling = CASE WHEN an_dekkhotell_ressurs = 1 THEN 1 ELSE 0 END
 WHERE an_dekkhotellinnkalling IS NULL;

-- Every date from the first to the last, both included (at most 10 000).
CREATE OR REPLACE FUNCTION getdates(fromdate date, todate date)
RETURNS TABLE (date date)
LANGUAGE sql IMMUTABLE AS $$
  SELECT (fromdate + i)::date FROM generate_series(0, least(todate - fromdate, 9999)) AS i
$$;

-- The booking resources of a department that take the vehicle kind (1-6); any other
-- kind has none.
CREATE OR REPLACE FUNCTION getresources(cartype int, departmentid int)
RETURNS TABLE (an_id int)
LANGUAGE sql STABLE AS $$
  SELECT a.an_id
    FROM ansatt a
   WHERE a.an_sluttet = 0
     AND a.an_dekkhotell_ressurs = 1
     AND a.an_dekkhotellinnkalling = 1
     AND a.an_av_ku_id = departmentid
     AND CASE cartype
           WHEN 1 THEN a.an_dekkhotell_person
           WHEN 2 THEN a.an_dekkhotell_vare_suv
           WHEN 3 THEN a.an_dekkhotell_last
           WHEN 4 THEN a.an_dekkhotell_vare_bobil
           WHEN 5 THEN a.an_dekkhotell_anlegg
           WHEN 6 THEN a.an_dekkhotell_annet
         END = 1
   ORDER BY a.an_id
$$;

-- Normal opening and closing time of a resource on the weekday of a date. Weekdays
-- count from Sunday = 1 to Saturday = 7, as AT_DAG does; null without a row.
CREATE OR REPLACE FUNCTION getopeninghour(d date, resource int)
RETURNS time
LANGUAGE sql STABLE AS $$
  SELECT a.at_start::time FROM arbeidstid a
   WHERE a.at_an_id = resource AND a.at_dag = extract(dow FROM d)::int + 1
   LIMIT 1
$$;

CREATE OR REPLACE FUNCTION getclosinghour(d date, resource int)
RETURNS time
LANGUAGE sql STABLE AS $$
  SELECT a.at_slutt::time FROM arbeidstid a
   WHERE a.at_an_id = resource AND a.at_dag = extract(dow FROM d)::int + 1
   LIMIT 1
$$;

-- The hours of a resource for each date of the range: the normal hours, replaced by a
-- deviating row of that date (the latest entered when there are several); days closed
-- all day (00:00 to 00:00) are left out.
CREATE OR REPLACE FUNCTION spgetdayopeninghours(fromdate date, todate date, resource int)
RETURNS TABLE (date date, opens time, closes time)
LANGUAGE sql STABLE AS $$
  SELECT h.d, h.o, h.c
    FROM (SELECT g.date AS d,
                 CASE WHEN x.aat_id IS NULL THEN getopeninghour(g.date, resource)
                      ELSE x.aat_tid_fra::time END AS o,
                 CASE WHEN x.aat_id IS NULL THEN getclosinghour(g.date, resource)
                      ELSE x.aat_tid_til::time END AS c
            FROM getdates(fromdate, todate) g
            LEFT JOIN LATERAL (
                 SELECT v.aat_id, v.aat_tid_fra, v.aat_tid_til
                   FROM avvikendearbeidstid v
                  WHERE v.aat_an_id = resource
                    AND v.aat_tid_fra >= g.date AND v.aat_tid_fra < g.date + 1
                  ORDER BY v.aat_id DESC
                  LIMIT 1) x ON true) h
   WHERE NOT coalesce(h.o = time '00:00' AND h.c = time '00:00', false)
   ORDER BY h.d
$$;

-- The earliest free slot over the resources that take the car; a tie keeps the
-- resource found first. 2099-01-01 and no resource when none has a slot.
CREATE OR REPLACE FUNCTION spgetfirstslot(
  fromdate timestamp, todate timestamp, length int, pause int,
  firstbreakstart time, firstbreakend time, secondbreakstart time, secondbreakend time,
  cartype int, departmentid int,
  OUT slotstart timestamp, OUT resourceid int)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  r int;
  s timestamp;
BEGIN
  slotstart := timestamp '2099-01-01';
  resourceid := NULL;
  FOR r IN SELECT g.an_id FROM getresources(cartype, departmentid) g LOOP
    s := spgetavailableslot(fromdate, todate, r, length, pause, firstbreakstart,
                            firstbreakend, secondbreakstart, secondbreakend);
    IF s < slotstart THEN
      slotstart := s;
      resourceid := r;
    END IF;
  END LOOP;
END $$;
