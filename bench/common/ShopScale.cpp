/*
 * Generates account sets for the benchmarks in PostgreSQL and opens them under a named connection.
 * A set is built once as a database in the cluster, by running a generated SQL script in one
 * transaction, and is found again by its name. Callers then get either that template itself or a
 * clone of it, and each way of opening notes its scale in one process-wide record. The server log
 * limit has to be set before the administrative connection is first used, because both steps share
 * one connection name. On a shared cluster the clones and empty sets carry the process id, which
 * is how the cleanup at the end finds them.
 */
#include "bench/common/ShopScale.h"

#include "core/db/ScriptRunner.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/stock/FifoCost.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "tests/harness/TestCluster.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

namespace yybench {

namespace {

// Runs one statement and reports a failure on stderr with at most the first 200 characters of the
// SQL. Failure comes back as false, so callers that depend on the statement must test the result.
bool Exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "shop scale: %s\n  %s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(200)));
    return false;
}

// The connection goes to the postgres database, because a database can't be dropped, renamed or
// used as a template while the session doing so is connected to it. Qt's connection registry keeps
// it under its name, so later calls reuse it.
QSqlDatabase Admin()
{
    const QString name = QStringLiteral("yybench_admin");
    if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
    return yytest::TestCluster::Instance().Connect(name, QStringLiteral("postgres"));
}

// A failed query also gives false, so the caller treats the database as missing. The name is
// compared exactly, including case.
bool Exists(const QString& database)
{
    QSqlQuery q(Admin());
    q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
    q.addBindValue(database);
    return q.exec() && q.next();
}

} // namespace

// The order of statements matters: document rows go in before their lines, which select from PJ_RK
// and PJ_CK and number the documents by date. The tables must start empty, since the open lots are
// chosen by comparing that number with the requested count. Receipt 1 gets goods 36, 43, 50, 57
// and 64 from 1 + (n * 5 + l) * 7 % goods; a goods count divisible by 7 would reach only a seventh
// of the goods. With 2,000 purchases or fewer every lot stays open.
QString ShopScaleScript(const ShopScale& s)
{
    // Every row is derived from its number g, so that two runs make the same set.
    QString sql = QStringLiteral(R"SQL(
set local synchronous_commit = off
GO
alter table PJ_CK disable trigger user
GO
alter table PJ_RK disable trigger user
GO
alter table M_Money disable trigger user
GO
alter table Xj_Yh_jl disable trigger user
GO
insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType)
select '00000001', lpad((g + 1)::text, 8, '0'), '类别' || g, 0, 1 from generate_series(1, 200) g
GO
insert into Settlement (Settlement, S_Money) values ('现金', 10000), ('银行', 500000), ('微信', 0)
  on conflict do nothing
GO
insert into PartBasic (P_ID, P_Name, P_NameShort, TY_Name, P_Type, P_Specifications, P_Brand, P_Unit, P_Tm,
                       P_Address, P_Costing, P_StopUse, PH_YN, Kc_SP, P_RetailPrice, P_Member_Price,
                       P_TradePrice1, P_PurchasePrice1, Lately_PurchasePrice, Unit_Connec, P_Useful_Life)
select lpad(g::text, 6, '0'),
       (array['阿莫西林','头孢克肟','维生素','板蓝根','布洛芬','感冒灵','复方甘草','双黄连','六味地黄','藿香正气',
              '阿司匹林','蒙脱石','氯雷他定','奥美拉唑','金银花','枸杞','红霉素','碘伏','创可贴','葡萄糖'])[1 + g % 20]
         || (array['胶囊','片','颗粒','口服液','软膏','丸','散','注射液'])[1 + (g / 20) % 8] || g,
       (array['amxl','tbkw','wss','blg','blf','gml','fegc','shl','lwdh','hxzq',
              'aspl','mts','lltd','amlz','jyh','gq','hms','df','ctt','ptt'])[1 + g % 20]
         || chr(97 + (g / 20) % 26) || chr(97 + (g / 520) % 26),
       '',
       ((g % 40) + 1) * 25 || 'mg*' || (g % 4 + 1) * 6 || '粒',
       lpad((2 + g % 200)::text, 8, '0'),
       (array['片剂','胶囊剂','颗粒剂','口服液','软膏剂','丸剂'])[1 + g % 6],
       '盒',
       '69' || lpad(((g::bigint * 7919) % 100000000000)::text, 11, '0'),
       '制药厂' || (g % 300),
       case when g % 2 = 0 then '先进先出法' else '加权平均法' end, case when g % 50 = 0 then 1 else 0 end,
       case when g % 4 = 0 then 1 else 0 end, 0,
       10 + g % 90, 9 + g % 90, 8 + g % 90, 6 + g % 90, 6 + g % 90, 1, 24
  from generate_series(1, %1) g
GO
insert into Stock (W_Name, P_ID, Part_SL, Part_CB, Begin_SL)
select '总仓', lpad(g::text, 6, '0'), 50 + g % 200, 6 + g % 90, 0 from generate_series(1, %1) g
GO
insert into Member (M_ID, M_Name, M_NameShort, M_Type, M_Integral, M_Money, M_Consume, M_State, Add_RQ, M_Tel)
select 'M' || lpad(g::text, 6, '0'), '会员' || g, 'hy' || g, '普通会员', g % 500, g % 300, g % 5000, 0,
       '2025-01-01', '139' || lpad(g::text, 8, '0')
  from generate_series(1, %2) g
GO
insert into M_Money (M_ID, M_DataTime, M_M_Money, M_Yh_Money, U_Name, Settlement)
select 'M' || lpad(g::text, 6, '0'), to_char(timestamp '2025-01-01' + (g % 730) * interval '1 day', 'YYYY-MM-DD HH24:MI:SS'),
       100, 0, 'admin', '现金'
  from generate_series(1, %2) g
GO
-- Purchases: 30,000 documents over 730 days, 5 lines each.
insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, W_Name, YF_je, SF_je, YH_je, SF, YH, Personnel_Name,
                   Settlement, U_Name, Dj_zt, th_zt, Chain_ID)
select 'RK' || to_char(d, 'YYYYMMDD') || 'A1-' || lpad((g % 1000)::text, 4, '0') || '-' || g, to_char(d, 'YYYY-MM-DD HH24:MI:SS'),
       'G' || (g % 50), '供应商' || (g % 50), '总仓', 500, 500, 0, 500, 0, '王芳', '银行',
       'op' || (g % 5), 1, 0, ''
  from (select g, timestamp '2025-01-01 08:00' + (g::bigint * 730 * 86400 / %3) * interval '1 second' as d
          from generate_series(1, %3) g) x
GO
-- Received at four costs in batches of the month; the goods costed first in, first out keep the
-- lots of their last 6,000 receipts open, the others those of the last 2,000.
insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL, dzl, Date_Time, U_Name,
                         DW_ID, DW_Name, Settlement, Chain_ID, wx_zt, ph, Useful_Life)
select r.id, 2, '采购入库', lpad(p::text, 6, '0'), '总仓', 5 + (r.n + l) % 4, 20, 5 + (r.n + l) % 4, 20, 0,
       case when r.n > %3 - 2000 or (p % 2 = 0 and r.n > %3 - 6000) then 20 else 0 end, 1, r.Date_Time, r.U_Name,
       r.Provide_id, r.Provide_Name, '银行', '', 0, 'PH' || left(replace(r.Date_Time, '-', ''), 6),
       to_char(r.Date_Time::date + 730, 'YYYY-MM-DD')
  from (select id, Date_Time, U_Name, Provide_id, Provide_Name, row_number() over (order by Date_Time) as n from PJ_RK) r,
       generate_series(0, 4) l, lateral (select 1 + (r.n * 5 + l) * 7 % %1 as p) g
GO
-- A second warehouse: every fourth goods (first in, first out) moved into 门店 twice, at two costs;
-- both lots still open.
insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL, dzl, Date_Time, U_Name,
                         DW_ID, DW_Name, Chain_ID, wx_zt, ph, Useful_Life)
select 'DBMD' || to_char(d, 'YYYYMMDD') || '-' || g || '-' || k, 8, '调拨入库', lpad(g::text, 6, '0'), '门店',
       5 + k + g % 3, 5 * k, 5 + k + g % 3, 5 * k, 0, 5 * k, 1, to_char(d, 'YYYY-MM-DD HH24:MI:SS'), 'op' || (g % 5),
       '', '总仓', '', 0, 'PH' || to_char(d, 'YYYYMM'), to_char(d + interval '730 days', 'YYYY-MM-DD')
  from generate_series(4, %1, 4) g, generate_series(1, 2) k,
       lateral (select timestamp '2026-06-01 09:00' + ((g * 2 + k) % 180) * interval '1 day' as d) t
GO
-- Sales: 200,000 documents, 4 lines each.
insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, SS, YH, FK_xj, XS_CB, Personnel_Name,
                   Settlement, U_Name, dj_zt, th_zt, Chain_ID)
select 'CK' || to_char(d, 'YYYYMMDD') || 'A' || (g % 5) || '-' || lpad((g / 5 % 10000)::text, 4, '0') || '-' || g,
       to_char(d, 'YYYY-MM-DD HH24:MI:SS'), '', '零售客户', '总仓', 120, 120, 0, 120, 0, 120, 80, '李娜',
       (array['现金','微信','银行'])[1 + g % 3], 'op' || (g % 5), 1, 0, ''
  from (select g, timestamp '2025-01-01 08:00' + (g::bigint * 730 * 86400 / %4) * interval '1 second' as d
          from generate_series(1, %4) g) x
GO
insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL, dzl, Date_Time, U_Name,
                         DW_ID, DW_Name, Settlement, Chain_ID, wx_zt)
select c.id, 4, '销售出库', lpad((1 + (c.n * 4 + l) * 13 % %1)::text, 6, '0'), '总仓', 30, 1, 20, 1, 0, 0, 1,
       c.Date_Time, c.U_Name, '', '零售客户', c.Settlement, '', 0
  from (select id, Date_Time, U_Name, Settlement, row_number() over (order by Date_Time) as n from PJ_CK) c,
       generate_series(0, 3) l
GO
-- Returns, transfers and losses: the rest of the ledger.
insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL, dzl, Date_Time, U_Name,
                         DW_ID, DW_Name, Chain_ID, wx_zt)
select (array['XT','DB','BS'])[1 + g % 3] || to_char(d, 'YYYYMMDD') || '-' || g,
       (array[5, 7, 9])[1 + g % 3], '其他', lpad((1 + g * 17 % %1)::text, 6, '0'), '总仓', 10,
       case when g % 3 = 0 then -1 else 1 end, 8, 1, 0, 0, 1, to_char(d, 'YYYY-MM-DD HH24:MI:SS'),
       'op' || (g % 5), '', '', '', 0
  from (select g, timestamp '2025-01-01 09:00' + (g::bigint * 730 * 86400 / %5) * interval '1 second' as d
          from generate_series(1, %5) g) x
GO
insert into Xj_Yh_jl (mc, je, rq, Personnel_Name, U_Name, sm)
select (array['现金','银行'])[1 + g % 2], case when g % 2 = 0 then 500 else -500 end,
       to_char(date '2025-01-01' + g % 730, 'YYYY-MM-DD'), '王芳', 'admin', '存取款' || g
  from generate_series(1, 2000) g
GO
alter table PJ_CK enable trigger user
GO
alter table PJ_RK enable trigger user
GO
alter table M_Money enable trigger user
GO
alter table Xj_Yh_jl enable trigger user
GO
select f_Settlement_Balance_Rebuild()
GO
)SQL");
    // Each arg() call replaces the lowest-numbered marker left, wherever it occurs, so the order
    // here must follow %1 to %5. A modulo in the script needs a space before a literal number: "g
    // %20" would be read as marker 20. The bigint casts in the dates are needed because g * 730 *
    // 86400 passes the 32-bit limit at g = 35. With 30,000 purchases the first one falls 2,102
    // seconds after the start, at 08:35:02.
    sql = sql.arg(s.goods).arg(s.members).arg(s.purchases).arg(s.sales).arg(s.otherMovements);
    // The stock holds at least what its lots hold (门店 exactly that), and the goods costed first in,
    // first out stand at their lots' worth (FifoCost.h).
    sql += QStringLiteral(R"SQL(
insert into Stock (W_Name, P_ID, Part_SL, Part_CB, Begin_SL)
select '门店', lpad(g::text, 6, '0'), 15, 6, 0 from generate_series(4, %1, 4) g
GO
update Stock s set Part_SL = greatest(s.Part_SL, l.q), Part_CB = round(l.w / l.q, 4)
  from (%2) l where s.P_ID = l.P_ID and s.W_Name = l.W_Name and l.q > 0
GO
)SQL")
               .arg(s.goods)
               .arg(fifocost::LotWorthSql());
    // The part just appended runs last because it reads the open lots. A 门店 row starts at 15, the
    // sum of its two lots of 5 and 10, and its cost of 6 is a placeholder for the update. Goods 12
    // has lots at 6 and 7, so its cost becomes (5 * 6 + 10 * 7) / 15 = 6.6667. The lot query is
    // substituted after the goods count, so that a percent sign inside it is not taken for a
    // marker.
    return sql;
}

// An existing database of this name is returned without running the script, so a change to the
// generator shows up only under a new name or after the old template is dropped.
QString ShopTemplate(const ShopScale& scale)
{
    // The name carries the schema version and the scale: a template of another version or size is
    // never taken for this one.
    const QString name = QStringLiteral("yy_shop_v%1_g%2_s%3_f").arg(SchemaVersion).arg(scale.goods).arg(scale.sales);
    return ScriptTemplate(name, ShopScaleScript(scale));
}

// The name goes unquoted into the SQL, where the server folds it to lower case, while the lookup
// compares it exactly. It must therefore be a lower-case plain identifier, short enough to take
// the suffixes added to it here and for copies.
QString ScriptTemplate(const QString& name, const QString& script)
{
    if (Exists(name)) return name;
    auto& cluster = yytest::TestCluster::Instance();
    const QString building = name + QStringLiteral("_building");
    {
        QSqlQuery q(Admin());
        // Clears what an interrupted or failed build of the same name left behind; otherwise the
        // create below would fail.
        q.exec(QStringLiteral("drop database if exists %1").arg(building));
        if (!q.exec(QStringLiteral("create database %1 template %2").arg(building, cluster.Info().templateDb))) {
            std::fprintf(stderr, "shop scale: %s\n", qPrintable(q.lastError().text()));
            return QString();
        }
    }
    QElapsedTimer t;
    t.start();
    bool ok;
    {
        QSqlDatabase db = cluster.Connect(QStringLiteral("yybench_build"), building);
        // The script relies on a single transaction: its "set local" lasts only until the commit,
        // and an error part way leaves none of its rows behind.
        ok = db.transaction();
        QStringList errors;
        if (ok) ok = RunScriptMemo(db, script, &errors);
        if (!ok) std::fprintf(stderr, "shop scale: %s\n", qPrintable(errors.join('\n')));
        ok = ok && db.commit();
        // VACUUM can't run inside a transaction block, so it follows the commit. Its statistics
        // are stored in the database, and clones start with them.
        if (ok) ok = Exec(db, QStringLiteral("vacuum analyze"));
        // The rename below is refused while a session is connected to the database. The block also
        // ends the handle's life before removeDatabase, which Qt requires.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("yybench_build"));
    // The unfinished database stays under its "_building" name until the next attempt drops it.
    if (!ok) return QString();
    // Renamed only when complete, so that an interrupted run is never taken for a template.
    if (!Exec(Admin(), QStringLiteral("alter database %1 rename to %2").arg(building, name))) return QString();
    std::fprintf(stderr, "shop scale: generated %s in %.1f s\n", qPrintable(name), t.elapsed() / 1000.0);
    return name;
}

// One record for the whole process, handed out by reference, so each opening overwrites what the
// one before it noted.
OpenedScale& LastOpenedScale()
{
    static OpenedScale scale;
    return scale;
}

namespace {

void NoteShopScale(const ShopScale& s)
{
    // At the default scale the movements come to 150,000 purchase lines + 800,000 sale lines +
    // 50,000 others = 1,000,000.
    LastOpenedScale() = OpenedScale{true, s.goods, s.sales, s.purchases * 5 + s.sales * 4 + s.otherMovements};
}

} // namespace

// The server refuses to clone a database that has other sessions, so no connection may be open on
// the template itself, such as one from OpenShopTemplate, when this is called.
QSqlDatabase OpenShopCopy(const QString& connectionName, const ShopScale& scale)
{
    NoteShopScale(scale);
    const QString tpl = ShopTemplate(scale);
    static int serial = 0;
    // The process id and a running number keep copies apart, and DropOwnDatabases searches for
    // this "_c<pid>_" pattern. A change of the format has to be made there too.
    const QString name = QStringLiteral("%1_c%2_%3").arg(tpl).arg(getpid()).arg(++serial);
    QSqlQuery q(Admin());
    // Process ids are reused, so an earlier process may have left a copy of this very name.
    q.exec(QStringLiteral("drop database if exists %1").arg(name));
    // file_copy clones the template's files directly instead of writing every block through the
    // server's log.
    if (!q.exec(QStringLiteral("create database %1 template %2 strategy file_copy").arg(name, tpl)))
        std::fprintf(stderr, "shop scale: %s\n", qPrintable(q.lastError().text()));
    return yytest::TestCluster::Instance().Connect(connectionName, name);
}

QSqlDatabase OpenEmptySet(const QString& connectionName)
{
    LastOpenedScale() = OpenedScale{true, 0, 0, 0};
    auto& cluster = yytest::TestCluster::Instance();
    return cluster.Connect(connectionName, cluster.CreateDatabase());
}

// Text that is not an integer reads as 0. Setting only the goods leaves the document counts as
// passed in.
ShopScale ScaleFromEnvironment(ShopScale scale)
{
    if (qEnvironmentVariableIsSet("YY_BENCH_GOODS")) scale.goods = qEnvironmentVariableIntValue("YY_BENCH_GOODS");
    if (qEnvironmentVariableIsSet("YY_BENCH_SALES")) {
        scale.sales = qEnvironmentVariableIntValue("YY_BENCH_SALES");
        // Sales of 20,000 give 2,857 purchases, 2,000 members and 5,000 other movements. Setting
        // 200,000 explicitly gives 28,571 purchases, not the default 30,000.
        scale.purchases = scale.sales / 7;
        scale.members = scale.sales / 10;
        scale.otherMovements = scale.sales / 4;
    }
    return scale;
}

namespace {

// The cluster's log kept small: the generators write a million rows in one transaction.
void SmallLog()
{
    auto& cluster = yytest::TestCluster::Instance();
    {
        // This borrows the name that Admin() looks up, but on a newly created database instead of
        // postgres.
        QSqlDatabase admin = cluster.Connect(QStringLiteral("yybench_admin"), cluster.CreateDatabase());
        QSqlQuery q(admin);
        // ALTER SYSTEM can't run in a transaction block, so it and the reload go as separate
        // statements. The setting applies to the whole server and outlives this connection.
        q.exec(QStringLiteral("alter system set max_wal_size = '96MB'"));
        q.exec(QStringLiteral("select pg_reload_conf()"));
        admin.close();
    }
    // Without the removal Admin() would find this connection, reopen it and work from inside the
    // created database.
    QSqlDatabase::removeDatabase(QStringLiteral("yybench_admin"));
}

} // namespace

void DropOwnDatabases()
{
    // Without the variable the cluster belongs to this process and there is nothing to tidy up.
    if (qEnvironmentVariableIsEmpty("YY_TEST_CLUSTER")) return;
    QSqlQuery q(Admin());
    // t_<pid>_<n>: the harness's empty sets; <template>_c<pid>_<n>: copies of a generated set; and
    // what a benchmark renamed them to (a restore's "_plain", "_old_").
    q.prepare(QStringLiteral("select datname from pg_database where datname like ? or datname like ?"));
    // The underscores are escaped because LIKE takes a bare one for any character. For process 47
    // an unescaped pattern would also match t_471_1, a database of process 471.
    q.addBindValue(QStringLiteral("t\\_%1\\_%").arg(getpid()));
    q.addBindValue(QStringLiteral("%\\_c%1\\_%").arg(getpid()));
    QStringList names;
    if (q.exec())
        while (q.next()) names << q.value(0).toString();
    // The names are collected before the first drop. Force ends sessions the benchmarks still hold
    // on these databases, which would otherwise block the drop.
    for (const QString& name : names)
        Exec(Admin(), QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

// Whatever the caller writes stays in the template and shows up in every later copy and run.
QSqlDatabase OpenShopTemplate(const QString& connectionName, const ShopScale& scale)
{
    NoteShopScale(scale);
    // Has to come before ShopTemplate, which opens the administrative connection and may start the
    // large transaction.
    SmallLog();
    return yytest::TestCluster::Instance().Connect(connectionName, ShopTemplate(scale));
}

QSqlDatabase OpenScriptTemplate(const QString& connectionName, const QString& name, const QString& script)
{
    LastOpenedScale() = OpenedScale{}; // the script's own scale: the targets file names it
    SmallLog();
    return yytest::TestCluster::Instance().Connect(connectionName, ScriptTemplate(name, script));
}

// Sets process-wide globals, so postings through them go to the db passed last.
void PostAsAdministrator(QSqlDatabase db)
{
    static std::unique_ptr<TRmoHelper> rmo;
    // A second call destroys the previous helper here, so a pointer to it kept elsewhere becomes
    // invalid. The global is pointed at the new one below.
    rmo = std::make_unique<TRmoHelper>(0);
    rmo->Connection = db;
    RmoHelper = rmo.get();
    CurrentUserName = QStringLiteral("admin");
    CurrentUserCode = QStringLiteral("A1");
    CurrentChainID = QStringLiteral("");
}

} // namespace yybench
