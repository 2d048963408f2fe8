alter table betalingsform add column if not exists BF_KONTO vc10;
alter table betalingsform add column if not exists BF_KONTO_TEKST vc30;
-- Cash to the cash account, cards (forms 2 to 6 and above 99) to the card account.
update betalingsform set BF_KONTO = (select In_StdCash from innstill limit 1), BF_KONTO_TEKST = BF_NAVN
 where BF_ID = 1 and coalesce(BF_KONTO, '') = '';
update betalingsform set BF_KONTO = (select In_StdCard from innstill limit 1), BF_KONTO_TEKST = BF_NAVN
 where (BF_ID between 2 and 6 or BF_ID > 99) and coalesce(BF_KONTO, '') = '';
