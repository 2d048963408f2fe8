-- Working rows of the daily settlement being prepared: one per payment form, day and
-- SQL login.
CREATE TABLE IF NOT EXISTS dagsoppgjor (
  do_bf_id            int,
  do_dato             timestamp,
  do_serverbrukernavn vc128,
  do_inntastetbelop   double precision,
  do_molvexbelop      double precision,
  do_kontantuttak     double precision,
  do_ib               double precision,
  do_ub               double precision,
  do_bank             double precision
);
CREATE INDEX IF NOT EXISTS ix_dagsoppgjor_bruker_dato ON dagsoppgjor (do_serverbrukernavn, do_dato);
