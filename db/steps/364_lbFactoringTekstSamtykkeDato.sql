alter table innstill add column if not exists IN_FACTORING_TEKST citext check (length(IN_FACTORING_TEKST) <= 800);
alter table innstill add column if not exists IN_SAMTYKKE_DATO timestamp;
