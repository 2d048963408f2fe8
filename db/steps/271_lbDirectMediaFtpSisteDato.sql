alter table innstill add column if not exists IN_DM_FTP_SISTEDATO timestamp default timestamp '1899-12-30 00:00:00';
update innstill set IN_DM_FTP_SISTEDATO = timestamp '1899-12-30 00:00:00' where IN_DM_FTP_SISTEDATO is null;
CREATE OR REPLACE FUNCTION RemoveNonNumberCharacters(p_text text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT regexp_replace(p_text, '[^0-9]', '', 'g')
$$;
