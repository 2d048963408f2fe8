-- Staging table of the newer customer files, with group, terms and owners.
CREATE TABLE IF NOT EXISTS kundeimport_ny (
  kin_id                  integer,
  kin_navn                vc50,
  kin_adresse1            vc50,
  kin_adresse2            vc50,
  kin_po_id               vc10,
  kin_kontaktperson       vc50,
  kin_telefon             vc20,
  kin_telefaks            vc20,
  kin_mobil               vc20,
  kin_epost               vc255,
  kin_web                 vc255,
  kin_kundegruppe         vc30,
  kin_betalingsbetingelse vc30,
  kin_leveringsbetingelse vc30,
  kin_samlefaktura        integer,
  kin_fritekst            vc255,
  kin_eier_id             integer,
  kin_fakt_eier_id        integer
);
