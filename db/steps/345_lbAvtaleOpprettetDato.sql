-- When the recall created an appointment (the book's own appointments leave it empty).
ALTER TABLE avtalebok ADD COLUMN IF NOT EXISTS ab_opprettetdato timestamp;
