-- A changed purchase order line must keep its article and order, and moves the stock of
-- the order's department by the change of its delivered quantity.
CREATE OR REPLACE TRIGGER tu_bestillinglinje AFTER UPDATE ON bestillinglinje
  FOR EACH ROW EXECUTE FUNCTION tu_bestillinglinje();
CREATE OR REPLACE TRIGGER tu_bestillinglinje_check AFTER UPDATE OF bl_va_id, bl_be_id ON bestillinglinje
  FOR EACH ROW EXECUTE FUNCTION tu_bestillinglinje_check();
