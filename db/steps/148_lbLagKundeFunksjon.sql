-- The customer and every customer it owns (FnCustomer) or is invoiced for
-- (FnInvCustomer), at any depth; a customer that owns itself is not its own child, and a
-- cycle in the data ends its branch.
CREATE OR REPLACE FUNCTION FnCustomer(p_customer int)
RETURNS TABLE (item int, level int, returndata smallint) LANGUAGE sql STABLE AS $$
  WITH RECURSIVE t(item, level, path) AS (
    SELECT p_customer, 1, ARRAY[p_customer]
    UNION ALL
    SELECT k.ku_id, t.level + 1, t.path || k.ku_id
      FROM t JOIN kunde k ON k.ku_eier_id = t.item
     WHERE k.ku_id <> ALL (t.path)
  )
  SELECT DISTINCT item, level, 1::smallint FROM t
$$;
CREATE OR REPLACE FUNCTION FnInvCustomer(p_customer int)
RETURNS TABLE (item int, level int, returndata smallint) LANGUAGE sql STABLE AS $$
  WITH RECURSIVE t(item, level, path) AS (
    SELECT p_customer, 1, ARRAY[p_customer]
    UNION ALL
    SELECT k.ku_id, t.level + 1, t.path || k.ku_id
      FROM t JOIN kunde k ON k.ku_fakt_eier_id = t.item
     WHERE k.ku_id <> ALL (t.path)
  )
  SELECT DISTINCT item, level, 1::smallint FROM t
$$;
