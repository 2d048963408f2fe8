-- The shop is registered in the Register of Business Enterprises: its invoices say so.
alter table innstill add column if not exists IN_FORETAKSREGISTERET smallint default 0;
update innstill set IN_FORETAKSREGISTERET = 0 where IN_FORETAKSREGISTERET is null;
