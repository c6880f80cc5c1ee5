-- Registries made before the default-set mark lack DB_ZT. This fails when the column is there.
alter table DBSet add column DB_ZT int default 0
GO
