-- The order totals views. Several steps re-create them; each calls the one definition here.

-- One row per order. S(c) is the sum of delivered × price × (100 − discount) / 100 over the
-- lines meeting c; a line is taxed when both it and its order carry VAT, labour when its
-- unit begins with "Tim". Header labour less discount (H) and freight (F) count as taxed
-- or untaxed by the order. No rounding to whole kroner here.
CREATE OR REPLACE FUNCTION mvx_create_vordretotal() RETURNS void LANGUAGE plpgsql AS $fn$
BEGIN
  EXECUTE $v$
  CREATE OR REPLACE VIEW vOrdreTotal AS
  WITH l AS (
    SELECT o.or_id,
           coalesce(ol.ol_levert, 0) * coalesce(ol.ol_pris, 0) * (100 - coalesce(ol.ol_rabattprosent, 0)) / 100 AS belop,
           coalesce(ol.ol_levert, 0) AS levert,
           (ol.ol_mvakode = 1 AND o.or_mvaberegnes = 1) AS taxed,
           (ol.ol_mvakode = 0 OR (ol.ol_mvakode = 1 AND o.or_mvaberegnes = 0)) AS untaxed,
           (ol.ol_enhet::text ILIKE 'tim%') AS labour
      FROM ordre o JOIN ordrelinje ol ON ol.ol_or_id = o.or_id
  ), s AS (
    SELECT or_id,
           sum(belop) FILTER (WHERE labour AND taxed) AS arb_t,
           sum(belop) FILTER (WHERE labour AND untaxed) AS arb_u,
           sum(belop) FILTER (WHERE NOT labour AND taxed) AS del_t,
           sum(belop) FILTER (WHERE NOT labour AND untaxed) AS del_u,
           sum(belop) FILTER (WHERE labour) AS arb,
           sum(levert) FILTER (WHERE labour) AS arb_levert,
           sum(belop) FILTER (WHERE NOT labour) AS del,
           sum(belop) FILTER (WHERE taxed) AS t,
           sum(belop) FILTER (WHERE untaxed) AS u
      FROM l GROUP BY or_id
  )
  SELECT o.or_id AS OR_ID,
         coalesce(s.arb_t, 0) * (1 + o.or_mvasats / 100) + coalesce(s.arb_u, 0) AS OrdresumArbeidInklMva,
         coalesce(s.del_t, 0) * (1 + o.or_mvasats / 100) + coalesce(s.del_u, 0) AS OrdresumDelerInklMva,
         coalesce(s.arb, 0) AS OrdresumArbeidEksMva,
         coalesce(s.arb_levert, 0) AS OrdresumArbeidLevert,
         coalesce(s.del, 0) AS OrdresumDelerEksMva,
         coalesce(s.t, 0) + CASE WHEN o.or_mvaberegnes = 1 THEN o.or_arbeid - o.or_rabatt + o.or_frakt ELSE 0 END AS or_sum_mvapliktig,
         coalesce(s.u, 0) + CASE WHEN o.or_mvaberegnes = 0 THEN o.or_arbeid - o.or_rabatt + o.or_frakt ELSE 0 END AS or_sum_mvafritt,
         (coalesce(s.t, 0) + CASE WHEN o.or_mvaberegnes = 1 THEN o.or_arbeid - o.or_rabatt + o.or_frakt ELSE 0 END)
           * (o.or_mvasats / 100) AS Or_Mvasum,
         (coalesce(s.t, 0) + CASE WHEN o.or_mvaberegnes = 1 THEN o.or_arbeid - o.or_rabatt + o.or_frakt ELSE 0 END)
           * (1 + o.or_mvasats / 100)
           + coalesce(s.u, 0) + CASE WHEN o.or_mvaberegnes = 0 THEN o.or_arbeid - o.or_rabatt + o.or_frakt ELSE 0 END
           AS OrdresumInklMva
    FROM ordre o LEFT JOIN s ON s.or_id = o.or_id
  $v$;
END $fn$;

-- One row per order: the cost of its parts (lines that are not labour) at the articles'
-- cost price.
CREATE OR REPLACE FUNCTION mvx_create_vordrevarekost() RETURNS void LANGUAGE plpgsql AS $fn$
BEGIN
  EXECUTE $v$
  CREATE OR REPLACE VIEW vOrdreVarekost AS
  SELECT o.or_id AS OR_ID,
         coalesce(sum(coalesce(ol.ol_levert, 0) * coalesce(v.va_prisinn, 0))
                    FILTER (WHERE coalesce(ol.ol_enhet::text, '') NOT ILIKE 'tim%'), 0) AS OrdresumVarekost
    FROM ordre o
    LEFT JOIN ordrelinje ol ON ol.ol_or_id = o.or_id
    LEFT JOIN vare v ON v.va_id = ol.ol_va_id
   GROUP BY o.or_id
  $v$;
END $fn$;
