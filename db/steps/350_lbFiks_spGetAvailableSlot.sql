-- The first free slot of one resource between two moments. The times of day of the
-- first and last moment limit every day, not only the first and the last; slots are
-- tried every 5 minutes from the day's opening and never cross the closing time,
-- midnight, another appointment (with the pause on both sides; a pause of -1 lets
-- slots touch an appointment) or one of the two breaks. Null when none is free.
CREATE OR REPLACE FUNCTION spgetavailableslot(
  fromdate timestamp, todate timestamp, resourceid int, length int, pause int,
  break1start time, break1end time, break2start time, break2end time,
  OUT slot timestamp)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  day        record;
  opens      time;
  closes     time;
  s          timestamp;
  e          timestamp;
  slotlength constant interval := make_interval(mins => length);
  p          constant interval := make_interval(mins => pause);
  -- A break ends one second early, so a slot may begin on its last minute.
  b1e        constant time := break1end - interval '1 second';
  b2e        constant time := break2end - interval '1 second';
  ms3        constant interval := interval '3 milliseconds';
  taken      boolean;
BEGIN
  slot := NULL;
  FOR day IN
    SELECT h.date AS d, h.opens AS o, h.closes AS c
      FROM spgetdayopeninghours(fromdate::date, todate::date, resourceid) h
     ORDER BY h.date
  LOOP
    opens := day.o;
    closes := day.c;
    IF opens < fromdate::time THEN
      opens := fromdate::time;
    END IF;
    IF closes > todate::time THEN
      closes := todate::time;
    END IF;
    -- A day without working hours has no times and is not searched.
    CONTINUE WHEN opens IS NULL OR closes IS NULL OR opens = closes;
    IF closes = time '00:00' THEN
      closes := time '23:59:59';
    END IF;
    s := day.d + opens;
    e := s + slotlength;
    WHILE e::time <= closes AND e::date = day.d LOOP
      taken := EXISTS (
        SELECT 1 FROM avtalebok a
         WHERE a.ab_an_id = resourceid
           AND ((a.ab_fra BETWEEN s - p AND e + p)
                OR (a.ab_til > s - p AND a.ab_fra <= e + p)));
      IF NOT taken AND break1start IS NOT NULL AND b1e IS NOT NULL THEN
        taken := s::time BETWEEN break1start AND b1e - ms3
              OR e::time BETWEEN break1start + ms3 AND b1e
              OR break1start BETWEEN s::time AND e::time - ms3
              OR b1e BETWEEN s::time + ms3 AND e::time;
      END IF;
      IF NOT taken AND break2start IS NOT NULL AND b2e IS NOT NULL THEN
        taken := s::time BETWEEN break2start AND b2e - ms3
              OR e::time BETWEEN break2start + ms3 AND b2e
              OR break2start BETWEEN s::time AND e::time - ms3
              OR b2e BETWEEN s::time + ms3 AND e::time;
      END IF;
      IF NOT taken THEN
        slot := s;
        RETURN;
      END IF;
      s := s + interval '5 minutes';
      e := s + slotlength;
    END LOOP;
  END LOOP;
END $$;
