alter table ansatt add column if not exists AN_FODSELSNR vc30;
