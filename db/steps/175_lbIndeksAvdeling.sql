create index if not exists IX_AKTIV on avdeling (AV_AKTIV);
