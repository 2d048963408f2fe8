alter table innstill add column if not exists IN_PRISAVTALE vc10;
