-- Staging table of car makes: a four-digit make code and the name.
CREATE TABLE IF NOT EXISTS bilmerke_import (
  bmi_merkekode vc4,
  bmi_navn      vc50
);
