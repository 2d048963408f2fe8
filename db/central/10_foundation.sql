-- The head office's database: the counters that keep the shops of a chain apart, and the
-- procedures the shops call for prices, agreements, credit and purchase checks. Each
-- answers with a status first ("OK" on success) and its reason in ErrorMessage.

create table if not exists ledigid (
  li_navn       vc50 not null primary key,
  li_nesteid    int not null,
  li_forklaring vc50
);

-- The next number of a central counter, in the way of the shops' own counters: one
-- statement that takes the row's lock; a new counter starts at 1.
CREATE OR REPLACE FUNCTION GetID(p_attributt text)
RETURNS TABLE (LI_NesteLedigeID int) LANGUAGE sql AS $$
  INSERT INTO ledigid AS l (li_navn, li_nesteid, li_forklaring)
  VALUES (p_attributt, 2, left(p_attributt, 50))
  ON CONFLICT (li_navn) DO UPDATE SET li_nesteid = l.li_nesteid + 1
  RETURNING l.li_nesteid - 1
$$;

-- The chain's prices and agreements.
create table if not exists mvx_pris (
  skuid         vc30 not null primary key,
  pris_eks_mva  double precision not null default 0,
  snitt_kostpris double precision not null default 0
);

create table if not exists mvx_kundeavtale (
  customeragreementid int not null primary key,
  agreementname       vc50 not null,
  paymenttermsid      int,
  deliverytermsid     int
);

create table if not exists mvx_kunde_kundeavtale (
  customerid          int not null,
  customeragreementid int not null references mvx_kundeavtale (customeragreementid),
  primary key (customerid, customeragreementid)
);

create table if not exists mvx_kundeavtale_vare (
  customeragreementid int not null references mvx_kundeavtale (customeragreementid),
  skuid               vc30 not null,
  discountpercentage  double precision not null default 0,
  primary key (customeragreementid, skuid)
);

-- Credit per customer: the limit, the chain's open balance and what other systems hold.
create table if not exists mvx_kundesaldo (
  customerid        int not null primary key,
  creditlimit       double precision not null default 0,
  balance           double precision not null default 0,
  balanceexternal   double precision not null default 0,
  oldestopeninvoice timestamp
);

-- The head office's answers on purchase orders that another shop of the chain can supply.
create table if not exists mvx_innkjopssvar (
  vendororderid int not null primary key,
  svar          vc500 not null
);

-- Whether the sender has finished a shipment of a purchase order (1: ready for receipt).
create table if not exists mvx_ordrestatus (
  vendororderid           int not null primary key,
  readyforreceiptofgoods  int not null default 1
);

-- Lines of the head office's orders, read by goods receipt.
create table if not exists ordrelinje (
  ol_id     int not null primary key,
  ol_levert double precision
);

CREATE OR REPLACE FUNCTION mvx_PriceInfoGet(p_departmentid int, p_userid text, p_customerid int,
                                            p_customeragreementid int, p_sku text, p_qty double precision)
RETURNS TABLE (Status text, ErrorMessage text, PriceBeforeDiscountExclVat double precision,
               DiscountPercentage double precision, AverageCostprice double precision)
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p.skuid IS NULL THEN 'FEIL' ELSE 'OK' END,
         CASE WHEN p.skuid IS NULL THEN 'Ukjent varenummer ' || p_sku ELSE '' END,
         p.pris_eks_mva, coalesce(v.discountpercentage, 0), p.snitt_kostpris
    FROM (SELECT 1) one
    LEFT JOIN mvx_pris p ON p.skuid = p_sku::citext
    LEFT JOIN mvx_kundeavtale_vare v ON v.customeragreementid = p_customeragreementid AND v.skuid = p.skuid
$$;

CREATE OR REPLACE FUNCTION mvx_CustomerAgreementList(p_departmentid int, p_userid text, p_customerid int)
RETURNS TABLE (Status text, ErrorMessage text, CustomerAgreementId int, AgreementName text,
               PaymentTermsID int, DeliveryTermsID int)
LANGUAGE sql STABLE AS $$
  SELECT 'OK', '', a.customeragreementid, a.agreementname::text, a.paymenttermsid, a.deliverytermsid
    FROM mvx_kundeavtale a
   WHERE a.customeragreementid = 1
      OR EXISTS (SELECT 1 FROM mvx_kunde_kundeavtale k
                  WHERE k.customerid = p_customerid AND k.customeragreementid = a.customeragreementid)
   ORDER BY a.customeragreementid
$$;

CREATE OR REPLACE FUNCTION mvx_CustomerAgreementProductList(p_departmentid int, p_userid text,
                                                            p_customeragreementid int)
RETURNS TABLE (Status text, ErrorMessage text, SKU text, DiscountPercentage double precision,
               PriceBeforeDiscountExclVat double precision)
LANGUAGE sql STABLE AS $$
  SELECT 'OK', '', v.skuid::text, v.discountpercentage, p.pris_eks_mva
    FROM mvx_kundeavtale_vare v LEFT JOIN mvx_pris p ON p.skuid = v.skuid
   WHERE v.customeragreementid = p_customeragreementid
   ORDER BY v.skuid
$$;

CREATE OR REPLACE FUNCTION mvx_CustomerBalance(p_departmentid int, p_userid text, p_customerid int)
RETURNS TABLE (Status text, ErrorMessage text, CreditLimit double precision, Balance double precision,
               BalanceExternal double precision, AvailableCredit double precision,
               OldestOpenInvoice timestamp)
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN s.customerid IS NULL THEN 'FEIL' ELSE 'OK' END,
         CASE WHEN s.customerid IS NULL THEN 'Kunden ' || p_customerid || ' har ingen kredittramme' ELSE '' END,
         s.creditlimit, s.balance, s.balanceexternal,
         s.creditlimit - s.balance, s.oldestopeninvoice
    FROM (SELECT 1) one LEFT JOIN mvx_kundesaldo s ON s.customerid = p_customerid
$$;

CREATE OR REPLACE FUNCTION mvx_PurchaseVerification(p_departmentid int, p_userid text, p_vendororderid int)
RETURNS TABLE (Status text, Message text)
LANGUAGE sql STABLE AS $$
  SELECT 'OK', s.svar::text FROM mvx_innkjopssvar s WHERE s.vendororderid = p_vendororderid
$$;

-- Whether goods may be received on a purchase order; no row: ready.
CREATE OR REPLACE FUNCTION mvx_OrderStatus(p_departmentid int, p_username text, p_vendororderid int)
RETURNS TABLE (ReadyForReceiptOfGoods int)
LANGUAGE sql STABLE AS $$
  SELECT s.readyforreceiptofgoods FROM mvx_ordrestatus s WHERE s.vendororderid = p_vendororderid
$$;

-- A raise of a customer's credit limit after a credit check in a shop: the limit never
-- goes down here.
CREATE OR REPLACE FUNCTION mvx_CreditLimitUpdate(p_departmentid int, p_userid text, p_customerid int,
                                                 p_creditlimit int, p_source text, p_comment text)
RETURNS TABLE (Status text, ErrorMessage text)
LANGUAGE sql AS $$
  INSERT INTO mvx_kundesaldo AS s (customerid, creditlimit)
  VALUES (p_customerid, p_creditlimit)
  ON CONFLICT (customerid) DO UPDATE SET creditlimit = greatest(s.creditlimit, excluded.creditlimit)
  RETURNING 'OK'::text, ''::text
$$;

-- The region of each department, read by the shops at start-up.
create table if not exists mvx_region (
  departmentid int not null primary key,
  regionid     int not null
);

CREATE OR REPLACE VIEW mvx_v_region AS
  SELECT departmentid, regionid FROM mvx_region;
