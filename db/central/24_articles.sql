-- Head-office objects that the shops read for stock in the chain: the departments with
-- their own databases, and the stock per department and article. The head-office
-- system fills them; the shops rely only on these columns.
CREATE TABLE IF NOT EXISTS internkundekasse (
  ikk_ik_ku_id integer PRIMARY KEY,     -- the department
  ikk_aktiv    smallint DEFAULT 1,
  ikk_database vc128                    -- the department's own database
);

CREATE TABLE IF NOT EXISTS mvx_v_stockavailable (
  departmentid              integer NOT NULL,
  departmentname            vc50,
  phonenumber               vc20,
  email                     vc255,
  skuid                     vc30 NOT NULL,
  skuname                   vc100,
  qty                       double precision,
  storename                 vc50,
  vendororderqty            double precision,
  ikk_database              vc128,
  regionname                vc50,
  firstexpecteddeliverydate timestamp,
  PRIMARY KEY (departmentid, skuid)
);

-- The chain's stock per article, summed by the article search of centrally managed shops.
CREATE OR REPLACE VIEW mvx_v_stock AS
SELECT skuid, departmentid, qty FROM mvx_v_stockavailable;
