-- What an account set never holds, one row each, named for the operator: rules, row security and
-- its policies, publications and subscriptions, foreign tables, servers and wrappers, materialized
-- views and other relations the program never makes, and anything the set defines of the
-- server's own machinery (types, casts, operators, collations, conversions, text search,
-- languages, statistics, transforms, access methods, default rights, large objects). Objects of
-- extensions are left out. Run with search_path = pg_catalog.
with ext as (select classid, objid from pg_catalog.pg_depend where deptype = 'e'),
mine as (select oid from pg_catalog.pg_namespace
         where nspname not in ('pg_catalog', 'information_schema') and nspname not like 'pg\_%')
select '规则 ' || w.rulename || '（表 ' || c.relname || '）' from pg_catalog.pg_rewrite w
  join pg_catalog.pg_class c on c.oid = w.ev_class
 where c.relnamespace in (select oid from mine) and not (w.rulename = '_RETURN' and c.relkind in ('v', 'm'))
union all
select '行级安全策略 ' || p.polname || '（表 ' || c.relname || '）' from pg_catalog.pg_policy p
  join pg_catalog.pg_class c on c.oid = p.polrelid
union all
select '表 ' || c.relname || ' 的行级安全' from pg_catalog.pg_class c
 where c.relnamespace in (select oid from mine) and (c.relrowsecurity or c.relforcerowsecurity)
union all
select '发布 ' || pubname from pg_catalog.pg_publication
union all
select '订阅 ' || subname from pg_catalog.pg_subscription
 where subdbid = (select oid from pg_catalog.pg_database where datname = pg_catalog.current_database())
union all
select case c.relkind when 'f' then '外部表 ' when 'm' then '物化视图 ' when 'p' then '分区表 '
                      when 'I' then '分区索引 ' when 'c' then '复合类型 ' else '对象 ' end || c.relname
  from pg_catalog.pg_class c
 where c.relnamespace in (select oid from mine) and c.relkind not in ('r', 'i', 'S', 'v', 't')
   and c.oid not in (select objid from ext)
union all
select '外部数据包装器 ' || fdwname from pg_catalog.pg_foreign_data_wrapper
 where oid not in (select objid from ext)
union all
select '外部服务器 ' || srvname from pg_catalog.pg_foreign_server where oid not in (select objid from ext)
union all
select '类型 ' || t.typname from pg_catalog.pg_type t
 where t.typnamespace in (select oid from mine) and t.typrelid = 0 and t.typelem = 0
   and t.oid not in (select objid from ext)
union all
select '类型转换 ' || c.castsource::pg_catalog.regtype || ' -> ' || c.casttarget::pg_catalog.regtype
  from pg_catalog.pg_cast c where c.oid >= 16384 and c.oid not in (select objid from ext)
union all
select '操作符 ' || o.oid::pg_catalog.regoperator from pg_catalog.pg_operator o
 where o.oid >= 16384 and o.oid not in (select objid from ext)
union all
select '操作符类 ' || opcname from pg_catalog.pg_opclass where oid >= 16384 and oid not in (select objid from ext)
union all
select '操作符族 ' || opfname from pg_catalog.pg_opfamily where oid >= 16384 and oid not in (select objid from ext)
union all
select '排序规则 ' || collname from pg_catalog.pg_collation where oid >= 16384 and oid not in (select objid from ext)
union all
select '编码转换 ' || conname from pg_catalog.pg_conversion where oid >= 16384 and oid not in (select objid from ext)
union all
select '全文检索配置 ' || cfgname from pg_catalog.pg_ts_config where oid >= 16384 and oid not in (select objid from ext)
union all
select '全文检索词典 ' || dictname from pg_catalog.pg_ts_dict where oid >= 16384 and oid not in (select objid from ext)
union all
select '全文检索解析器 ' || prsname from pg_catalog.pg_ts_parser where oid >= 16384 and oid not in (select objid from ext)
union all
select '全文检索模板 ' || tmplname from pg_catalog.pg_ts_template where oid >= 16384 and oid not in (select objid from ext)
union all
select '过程语言 ' || lanname from pg_catalog.pg_language where oid >= 16384 and oid not in (select objid from ext)
union all
select '扩展统计 ' || stxname from pg_catalog.pg_statistic_ext
union all
select '转换 ' || trftype::pg_catalog.regtype from pg_catalog.pg_transform where oid not in (select objid from ext)
union all
select '访问方法 ' || amname from pg_catalog.pg_am where oid >= 16384 and oid not in (select objid from ext)
union all
select '默认权限 ' || defaclrole::pg_catalog.regrole from pg_catalog.pg_default_acl
union all
select '大对象 ' || oid from pg_catalog.pg_largeobject_metadata
order by 1
