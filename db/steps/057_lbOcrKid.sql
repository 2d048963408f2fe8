insert into betalingsform (BF_ID, BF_NAVN) values (10, 'OCR/Kid') on conflict (BF_ID) do nothing;
