DROP FUNCTION IF EXISTS p_Getdqje
GO
-- Balance of a settlement account, returned in the column je (see f_dqje for the formula).
CREATE FUNCTION p_Getdqje(Settlement varchar(100), OUT je numeric(19,4))
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  je := f_dqje(p_Getdqje.Settlement);
END
$$
GO
