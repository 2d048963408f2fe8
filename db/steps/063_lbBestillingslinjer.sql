SELECT widen_vc_column('bestillinglinje', 'bl_navn', 50);
