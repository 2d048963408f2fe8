create table if not exists servicer (
  SE_ID int not null constraint PK_SERVICER primary key,
  SE_NAVN vc150 not null
);
insert into servicer (SE_ID, SE_NAVN) values (1, 'Standard service') on conflict do nothing;
insert into ledigid (LI_NAVN, LI_NESTEID, LI_FORKLARING) values ('SE_ID', 2, 'Servicer') on conflict do nothing;
alter table service_punkter add column if not exists SP_SE_ID int default 1;
update service_punkter set SP_SE_ID = 1 where SP_SE_ID is null;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_service_punkter_servicer') THEN
    ALTER TABLE service_punkter ADD CONSTRAINT FK_SERVICE_PUNKTER_SERVICER
      FOREIGN KEY (SP_SE_ID) REFERENCES servicer (SE_ID);
  END IF;
END $$;
