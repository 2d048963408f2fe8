-- Triggers of the purchasing tables that no upgrade step makes.
CREATE OR REPLACE TRIGGER td_bestilling AFTER DELETE ON bestilling
  FOR EACH ROW EXECUTE FUNCTION td_bestilling();
CREATE OR REPLACE TRIGGER td_leverandor BEFORE DELETE ON leverandor
  FOR EACH ROW EXECUTE FUNCTION td_leverandor();
