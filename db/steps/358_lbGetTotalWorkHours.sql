-- Hours a resource is open over a range of dates: the sum of closing less opening
-- time over its days (0 when it has none).
CREATE OR REPLACE FUNCTION spgettotalworkhours(fromdate date, todate date, recource int,
                                               OUT totworkhours double precision)
LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(extract(epoch FROM (h.closes - h.opens)) / 3600.0), 0)::double precision
    FROM spgetdayopeninghours(fromdate, todate, recource) h
$$;
