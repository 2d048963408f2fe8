-- Internal reference of AutoData basket rows, the HTTP proxy settings, and purchase
-- order line references that hold text (the supplier's reference as well).
ALTER TABLE autodata_bestilling ADD COLUMN IF NOT EXISTS ad_referanse vc30;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_proxy_authent smallint;
-- Wide enough for the password in its protected (encrypted) form.
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_proxy_password vc255;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_proxy_port int;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_proxy_server vc150;
ALTER TABLE innstill ADD COLUMN IF NOT EXISTS in_proxy_username vc30;
SELECT widen_vc_column('bestillinglinje', 'bl_or_id', 30);
