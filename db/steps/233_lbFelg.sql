-- Rim data of rim articles, and the staging table of rim files. Created here as they
-- stand at the current version; the later step that re-creates them keeps them.
CREATE TABLE IF NOT EXISTS felgimport (
  fi_va_id        vc30,
  fi_varegruppe   vc50,
  fi_leverandor   vc50,
  fi_navn         vc100,
  fi_bredde       double precision,
  fi_hoyde        double precision,
  fi_bolter       vc20,
  fi_boltsirkel   vc20,
  fi_innpress     double precision,
  fi_navopning    vc20,
  fi_prisut       double precision,
  fi_enhet        vc5,
  fi_fritekst     vc255,
  fi_tilleggsinfo vc255,
  fi_bildefilnavn vc50,
  fi_ean          vc50
);
-- An article with rim data cannot be removed until its rim data is.
CREATE TABLE IF NOT EXISTS felg (
  fe_va_id      vc30 PRIMARY KEY REFERENCES vare (va_id) ON UPDATE CASCADE,
  fe_navn       vc100 NOT NULL,
  fe_bredde     double precision NOT NULL,
  fe_hoyde      double precision NOT NULL,
  fe_bolter     integer,
  fe_boltsirkel vc20,
  fe_innpress   double precision,
  fe_navopning  double precision
);
