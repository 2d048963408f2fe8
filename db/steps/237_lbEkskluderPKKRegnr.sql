-- Registration numbers left out of the mail-outs, stored in capitals; no key.
CREATE TABLE IF NOT EXISTS ekskluderpkkregnr (
  epr_regnr vc30 NOT NULL
);
