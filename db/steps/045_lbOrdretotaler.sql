-- The stored sums of an order, filled once from the totals view.
alter table ordre add column if not exists OR_SUM_EKS_MVA double precision not null default 0;
alter table ordre add column if not exists OR_SUM_MVA double precision not null default 0;
alter table ordre add column if not exists OR_SUM_INKL_MVA double precision not null default 0;
alter table ordre add column if not exists OR_SUM_OREAVR double precision not null default 0;
update ordre o set OR_SUM_EKS_MVA = t.or_sum_mvapliktig + t.or_sum_mvafritt,
                   OR_SUM_MVA = t.Or_Mvasum,
                   OR_SUM_INKL_MVA = t.OrdresumInklMva,
                   OR_SUM_OREAVR = round(t.OrdresumInklMva::numeric, 0)::double precision - t.OrdresumInklMva
  from vOrdreTotal t where t.OR_ID = o.OR_ID;
