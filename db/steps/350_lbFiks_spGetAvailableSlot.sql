-- The first free slot of one resource between two moments. The times of day of the
-- first and last moment limit every day, not only the first and the last; slots are
-- tried every 5 minutes from the day's opening and never cross the closing time,
-- midnight, another appointment (with the pause on both sides; a pause of -1 lets
-- slots touch an appointment) or one of the two breaks. Null when none is free.
--
-- A slot S..E is taken by an appointment whose start lies in [S - pause, E + pause], or
-- that ends after S - pause and starts by E + pause. The appointments that can take a
-- slot of the day are read once per day; a step taken by one of them moves on to the
-- first step that appointment leaves free, since every step before it is taken too.
CREATE OR REPLACE FUNCTION spgetavailableslot(
  fromdate timestamp, todate timestamp, resourceid int, length int, pause int,
  break1start time, break1end time, break2start time, break2end time,
  OUT slot timestamp)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  day        record;
  opens      time;
  closes     time;
  s0         timestamp;
  s          timestamp;
  e          timestamp;
  lo         timestamp;
  hi         timestamp;
  fras       timestamp[];
  tils       timestamp[];
  n          int;
  i          int;
  k          bigint;
  slotlength constant interval := make_interval(mins => length);
  p          constant interval := make_interval(mins => pause);
  stepsecs   constant numeric := 300;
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
    s0 := day.d + opens;
    -- Every slot of the day lies within these bounds, pause included.
    lo := s0 - p;
    hi := day.d + closes + p;
    SELECT array_agg(a.fra ORDER BY a.fra), array_agg(a.til ORDER BY a.fra) INTO fras, tils
      FROM (SELECT b.ab_fra AS fra, b.ab_til AS til FROM avtalebok b
             WHERE b.ab_an_id = resourceid AND b.ab_fra BETWEEN lo AND hi
            UNION ALL
            SELECT b.ab_fra, b.ab_til FROM avtalebok b
             WHERE b.ab_an_id = resourceid AND b.ab_til > lo AND b.ab_fra < lo) a;
    n := coalesce(array_length(fras, 1), 0);
    s := s0;
    e := s + slotlength;
    WHILE e::time <= closes AND e::date = day.d LOOP
      taken := false;
      FOR i IN 1 .. n LOOP
        IF tils[i] > s - p AND fras[i] <= e + p THEN
          -- Taken until S - pause reaches the end of this appointment.
          k := ceil(extract(epoch FROM (tils[i] + p - s0)) / stepsecs);
          taken := true;
          EXIT;
        ELSIF fras[i] BETWEEN s - p AND e + p THEN
          -- Taken until S - pause has passed its start.
          k := floor(extract(epoch FROM (fras[i] + p - s0)) / stepsecs) + 1;
          taken := true;
          EXIT;
        END IF;
      END LOOP;
      IF NOT taken THEN
        k := NULL;
        IF break1start IS NOT NULL AND b1e IS NOT NULL THEN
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
      ELSE
        s := s0 + k * interval '5 minutes';
      END IF;
      e := s + slotlength;
    END LOOP;
  END LOOP;
END $$;
