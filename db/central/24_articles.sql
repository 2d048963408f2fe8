-- Head-office objects that the shops read for stock in the chain: the departments with
-- their own databases, and the stock per department and article. The head-office
-- system fills them; the shops rely only on the columns of the two views and of
-- InternkundeKasse.
CREATE TABLE IF NOT EXISTS internkundekasse (
  ikk_ik_ku_id integer PRIMARY KEY,     -- the department
  ikk_aktiv    smallint DEFAULT 1,
  ikk_database vc128                    -- the department's own database
);

-- The chain's departments (shops and suppliers' warehouses) by kind: a shop of the
-- chain's own has kind 0, no concept and no properties.
CREATE TABLE IF NOT EXISTS internkunde (
  ik_ku_id       integer PRIMARY KEY,
  ik_butikknavn  vc50,
  ik_butikktype  integer NOT NULL DEFAULT 0,
  shopconseptid  integer,
  ik_properties  integer NOT NULL DEFAULT 0
);

-- The chain's article register: a centrally managed shop finds only these articles.
CREATE TABLE IF NOT EXISTS vare (
  va_id   vc30 PRIMARY KEY,
  va_navn vc100
);

-- Stock of each article in each department, with the department's contact data.
CREATE TABLE IF NOT EXISTS mvx_lagerstatus (
  departmentid              integer NOT NULL,
  departmentname            vc50,
  phonenumber               vc20,
  email                     vc255,
  storename                 vc50,
  regionid                  integer,
  regionname                vc50,
  skuid                     vc30 NOT NULL,
  skuname                   vc100,
  qty                       double precision NOT NULL DEFAULT 0,
  vendororderqty            double precision NOT NULL DEFAULT 0,
  firstexpecteddeliverydate timestamp,
  PRIMARY KEY (departmentid, skuid)
);

-- One row per department and article, with the department's own database.
CREATE OR REPLACE VIEW mvx_v_stockavailable AS
SELECT s.departmentid, s.departmentname, s.phonenumber, s.email, s.skuid, s.skuname, s.qty,
       s.storename, s.vendororderqty, k.ikk_database, s.regionname, s.firstexpecteddeliverydate
  FROM mvx_lagerstatus s
  LEFT JOIN internkundekasse k ON k.ikk_ik_ku_id = s.departmentid;

-- The chain's stock per article and department, with the department's region (the
-- article search sums its qty per kind of department and for the shop's region).
CREATE OR REPLACE VIEW mvx_v_stock AS
SELECT skuid, departmentid, regionid, qty FROM mvx_lagerstatus;
