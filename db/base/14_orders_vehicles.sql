-- Vehicles of orders received from the tyre-hotel web booking and the partner systems:
-- one row per outside system id, with the make and model as that system named them.
create table if not exists tovrik (
  system_id vc50 not null primary key,
  carmake vc50,
  carmodel vc150,
  cartype vc150
);
