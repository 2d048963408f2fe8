-- The outside cash-register system's id of an article group's sales account, and the
-- VAT code and rate of the sales accounts.
ALTER TABLE varegruppe ADD COLUMN IF NOT EXISTS vg_ekstern_account_id integer;
ALTER TABLE salgskonto ADD COLUMN IF NOT EXISTS sk_vatcode vc10;
ALTER TABLE salgskonto ADD COLUMN IF NOT EXISTS sk_vatpercent double precision;
