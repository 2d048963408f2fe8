update ordre set OR_STATUS = 7 where OR_INTERNFAKTURA = 1 and OR_STATUS = 5;
update vare set va_ikke_oppdater = 0 where va_ikke_oppdater is null;
