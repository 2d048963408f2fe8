insert into betalingsform (BF_ID, BF_NAVN) values (11, 'Trekk lønn ansatt'), (12, 'Renteintekter') on conflict (BF_ID) do nothing;
