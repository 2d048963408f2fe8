-- The net price of an article for a customer: the customer's own price, else the
-- price of the customer's group.
CREATE OR REPLACE VIEW kundepris AS
SELECT vpku_va_id AS kp_va_id, vpku_ku_id AS kp_ku_id, vpku_pris AS kp_pris,
       1 AS kp_kilde
  FROM varepris_kunde
UNION ALL
SELECT g.vpkg_va_id, k.ku_id, g.vpkg_pris, 2
  FROM varepris_kundegruppe g
  JOIN kunde k ON k.ku_kg_id = g.vpkg_kg_id
 WHERE NOT EXISTS (SELECT 1 FROM varepris_kunde p
                    WHERE p.vpku_va_id = g.vpkg_va_id AND p.vpku_ku_id = k.ku_id);
