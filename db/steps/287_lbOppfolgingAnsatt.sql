insert into ansatt (AN_ID, AN_NAVN, AN_MEKANIKER, AN_SELGER, AN_ADMINISTRASJON, AN_SLUTTET, AN_SORTERING)
  select 1100, 'Oppfølging', 0, 1, 1, 1, 9999
   where not exists (select 1 from ansatt where upper(AN_NAVN::text) = upper('Oppfølging'));
