-- The line delete trigger in its final form.
DROP TRIGGER IF EXISTS td_ordrelinje ON ordrelinje;
CREATE TRIGGER td_ordrelinje AFTER DELETE ON ordrelinje FOR EACH ROW EXECUTE FUNCTION td_ordrelinje();
