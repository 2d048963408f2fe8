-- The stock of the purchase order's department follows the delivered quantities of its
-- lines when lines are deleted or changed and when the order changes department.
CREATE OR REPLACE TRIGGER td_bestillinglinje AFTER DELETE ON bestillinglinje
  FOR EACH ROW EXECUTE FUNCTION td_bestillinglinje();
CREATE OR REPLACE TRIGGER tu_bestillinglinje AFTER UPDATE ON bestillinglinje
  FOR EACH ROW EXECUTE FUNCTION tu_bestillinglinje();
CREATE OR REPLACE TRIGGER tu_bestillinglinje_check AFTER UPDATE OF bl_va_id, bl_be_id ON bestillinglinje
  FOR EACH ROW EXECUTE FUNCTION tu_bestillinglinje_check();
CREATE OR REPLACE TRIGGER tu_bestilling AFTER UPDATE ON bestilling
  FOR EACH ROW EXECUTE FUNCTION tu_bestilling();
