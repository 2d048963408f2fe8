update innstill set IN_STI_LOKALE_VARER = IN_STI_LOKALE_VARER || 'importfiler\'
 where IN_STI_LOKALE_VARER is not null and lower(IN_STI_LOKALE_VARER::text) not like '%importfiler\\';
update innstill set IN_STI_SENTRALE_VARER = IN_STI_SENTRALE_VARER || 'importfiler\'
 where IN_STI_SENTRALE_VARER is not null and lower(IN_STI_SENTRALE_VARER::text) not like '%importfiler\\';
