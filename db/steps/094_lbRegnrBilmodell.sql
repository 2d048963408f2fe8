-- The catalogue model chosen for a registration number, one row per vehicle. (The
-- order-total view of this step is made in its final form by its own later step.)
CREATE TABLE IF NOT EXISTS regnr_bilmodell (
  rb_regnr     vc10 PRIMARY KEY,
  rb_bilmodell int
);
