delete from link where LI_SortOrder < 0;
