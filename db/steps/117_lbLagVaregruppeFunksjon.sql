-- The group and every group below it, with its depth (the group itself at 1). A group
-- reached at two depths is listed once per depth; a cycle in the data ends its branch.
CREATE OR REPLACE FUNCTION FnExpand(p_group int)
RETURNS TABLE (item int, level int, returndata smallint) LANGUAGE sql STABLE AS $$
  WITH RECURSIVE t(item, level, path) AS (
    SELECT p_group, 1, ARRAY[p_group]
    UNION ALL
    SELECT g.vg_id, t.level + 1, t.path || g.vg_id
      FROM t JOIN varegruppe g ON g.vg_mor_vg_id = t.item
     WHERE g.vg_id <> ALL (t.path)
  )
  SELECT DISTINCT item, level, 1::smallint FROM t
$$;
