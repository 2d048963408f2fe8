select mvx_retype('vare', 'va_bildefil', 'vc255');
alter table innstill add column if not exists IN_BILDESTI vc255;
