alter table monteringsvare add column if not exists MO_NAVN vc50 default '';
update monteringsvare set MO_NAVN = '' where MO_NAVN is null;
