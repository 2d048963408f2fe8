-- Cost prices from the files also for articles with stock (the user asked for it): the
-- stock value then follows the new cost price. Runs after the main merge, whose working
-- copies it reads.
UPDATE vare v SET va_prisinn = round((t.vi_prisinn * t.vg_innprisfaktor)::numeric, 2)
  FROM t_vareimport t
 WHERE v.va_id = t.vi_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND v.va_prisinn IS DISTINCT FROM round((t.vi_prisinn * t.vg_innprisfaktor)::numeric, 2);
UPDATE vare v SET va_prisinn = round((t.vi_prisinn * t.vg_innprisfaktor)::numeric, 2)
  FROM t_vareimport_ny t
 WHERE v.va_id = t.vi_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND v.va_prisinn IS DISTINCT FROM round((t.vi_prisinn * t.vg_innprisfaktor)::numeric, 2);
UPDATE vare v SET va_prisinn = round((t.di_pris * t.vg_innprisfaktor)::numeric, 2)
  FROM t_dekkimport t
 WHERE v.va_id = t.di_va_id AND coalesce(v.va_ikke_oppdater, 0) = 0
   AND v.va_prisinn IS DISTINCT FROM round((t.di_pris * t.vg_innprisfaktor)::numeric, 2);
GO
UPDATE vare v
   SET va_prisinn = round((p.pri2_pris * (SELECT g.vg_innprisfaktor FROM varegruppe g WHERE g.vg_id = v.va_vg_id))::numeric, 2)
  FROM prisimport_ny p
  JOIN leverandor l ON l.le_navn = p.pri2_leverandor
 WHERE v.va_id = p.pri2_va_id AND v.va_le_id = l.le_id AND coalesce(v.va_ikke_oppdater, 0) = 0;
GO
