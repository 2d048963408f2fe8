-- The article and every sub-article below it, with its depth; a cycle ends its branch.
CREATE OR REPLACE FUNCTION FnGetDelVare(p_article text)
RETURNS TABLE (item vc30, level int, returndata smallint) LANGUAGE sql STABLE AS $$
  WITH RECURSIVE t(item, level, path) AS (
    SELECT p_article::citext, 1, ARRAY[p_article::citext]
    UNION ALL
    SELECT d.dv_datter_va_id::citext, t.level + 1, t.path || d.dv_datter_va_id::citext
      FROM t JOIN delvare d ON d.dv_mor_va_id = t.item
     WHERE d.dv_datter_va_id::citext <> ALL (t.path)
  )
  SELECT DISTINCT item::vc30, level, 1::smallint FROM t
$$;
