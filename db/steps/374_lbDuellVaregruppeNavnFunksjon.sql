-- The path of names from the top group down to the group, joined by " > ".
CREATE OR REPLACE FUNCTION FnVaregruppeNavnDuell(p_group int)
RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  result text;
  parent int;
  seen int[];
  n text;
BEGIN
  SELECT trim(vg_navn::text), vg_mor_vg_id INTO result, parent FROM varegruppe WHERE vg_id = p_group;
  seen := ARRAY[p_group];
  WHILE parent > 0 AND NOT parent = ANY (seen) LOOP
    seen := seen || parent;
    SELECT trim(vg_navn::text), vg_mor_vg_id INTO n, parent FROM varegruppe WHERE vg_id = parent;
    EXIT WHEN NOT FOUND;
    result := n || ' > ' || result;
  END LOOP;
  RETURN result;
END $$;
