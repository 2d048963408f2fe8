-- SMS template offered when an appointment gets the colour; empty: no SMS.
ALTER TABLE avtalefarger ADD COLUMN IF NOT EXISTS af_sms vc255;
