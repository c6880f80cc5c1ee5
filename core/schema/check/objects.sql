-- The objects of an account set that a backup may bring back, one row each: kind, name and, for a
-- routine, the digest of its definition. Run with search_path = pg_catalog, so that names come out
-- the same way in every database (the program's check of a loaded backup, and the record of what
-- earlier versions installed, core/schema/history/objects.txt, made by tools/schema-history).
-- Objects of extensions are left out.
with ns as (select oid from pg_catalog.pg_namespace where nspname = 'public'),
ext as (select objid from pg_catalog.pg_depend where deptype = 'e'),
rel as (select c.oid, c.relname, c.relkind from pg_catalog.pg_class c
        where c.relnamespace in (select oid from ns) and c.oid not in (select objid from ext))
select 'table' as kind, r.relname::text as name, '' as digest from rel r where r.relkind = 'r'
union all
select 'column', r.relname || '.' || a.attname, '' from rel r
  join pg_catalog.pg_attribute a on a.attrelid = r.oid
 where r.relkind in ('r', 'v') and a.attnum > 0 and not a.attisdropped
union all
select 'index', r.relname, '' from rel r where r.relkind = 'i'
union all
select 'sequence', r.relname, '' from rel r where r.relkind = 'S'
union all
select 'view', r.relname, '' from rel r where r.relkind = 'v'
union all
select 'trigger', r.relname || '.' || t.tgname, t.tgfoid::pg_catalog.regprocedure::text from rel r
  join pg_catalog.pg_trigger t on t.tgrelid = r.oid where not t.tgisinternal
union all
select 'routine', p.oid::pg_catalog.regprocedure::text,
       case when p.prokind in ('f', 'p') then pg_catalog.md5(pg_catalog.pg_get_functiondef(p.oid))
            else 'kind ' || p.prokind::text end
  from pg_catalog.pg_proc p where p.pronamespace in (select oid from ns)
   and p.oid not in (select objid from ext)
order by 1, 2, 3
