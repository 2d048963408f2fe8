-- Partly delivered purchase orders whose lines are all delivered are delivered.
UPDATE bestilling b SET be_status = 3
 WHERE b.be_status = 1
   AND (SELECT sum(bl_bestilt) FROM bestillinglinje WHERE bl_be_id = b.be_id)
     = (SELECT sum(bl_levert) FROM bestillinglinje WHERE bl_be_id = b.be_id);
