// Creating, renaming, marking and deleting account sets on the registry, without windows.

#include "AcctFixture.h"

#include "core/dm/Globals.h"
#include "core/backup/DatabaseBackup.h"
#include "core/db/ScriptRunner.h"
#include "core/server/InterruptedWork.h"
#include "core/server/SetOwnership.h"
#include "core/upgrade/AccountSetSchema.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "tests/harness/TestCluster.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QSqlQuery>

namespace acctsettest {
namespace {

using Store = AcctTest;

// Creates one set with every parameter filled in, then looks at three places: the registry rows,
// the new database through a connection of its own, and the globals of the open set.
TEST_F(Store, CreatedSetIsACompleteSetWithItsOwnParametersAndLeavesTheProgramsSettingsAlone)
{
    // The open set's copies in memory.
    PurchasePriceAlert = Currency::FromString("7.5");
    // The globals are chosen to contrast with the parameters of the new set, such as a price of
    // 7.5 here and 12.34 there. If Create wrote the new set's values into memory, the checks at
    // the end would see it.
    AllowNegativeStock = false;
    WarnStockShortage = true;
    WarnBelowMinimumPrice = false;
    AutoGoodsCode = 0;
    AutoMemberCode = false;

    NewAccountSet s;
    s.Name = QStringLiteral(" 分店账套 ");
    // The outer blanks of the database name are expected to be dropped, while those around the set
    // name are stored. That is why the name is trimmed before it is looked up below.
    s.DBName = QStringLiteral("  ") + freshName() + QStringLiteral(" ");
    s.Remark = QStringLiteral("二〇二四年");
    s.MakeDefault = true;
    s.Params.PurchasePrice_TS = Currency::FromString("12.34");
    s.Params.P_MinimumPrice_TS = true;
    s.Params.Fkc = true;
    s.Params.CK_TS = false;
    s.Params.SelectMH = true;
    s.Params.POSws = 1;
    s.Params.SPID = true;
    s.Params.MemberID = true;
    AccountSetStore st = store();
    auto problem = st.Create(s);
    ASSERT_FALSE(problem) << problem->Message.toStdString();
    const QString name = s.DBName.trimmed();

    // Registered as typed, today, default; every other row lost its default mark.
    EXPECT_EQ(registryNames(), (QStringList{dbName(), name}));
    EXPECT_EQ(registryScalar("select concat_ws('|', DB_Name, rq, DB_Bz, DB_ZT) from DBSet where S_Name=:v0", {name})
                  .toString(),
              " 分店账套 |" + QDate::currentDate().toString("yyyy-MM-dd") + "|二〇二四年|1");
    // The open set's row started with mark 1 from SetUp, so 0 shows that MakeDefault moved the
    // mark and did not merely add a second one.
    EXPECT_EQ(registryScalar("select DB_ZT from DBSet where S_Name=:v0", {dbName()}).toInt(), 0);

    QSqlDatabase set = connectTo(name, "acct_new");
    EXPECT_EQ(ReadSchemaVersion(set), SchemaVersion);
    // concat_ws leaves nulls out, so the leading bar in the expected text shows that CarID is
    // empty text and not null. The price comes back with four decimals, and the single 0 is CK_TS,
    // the one switch set to false above.
    EXPECT_EQ(scalarOn(set, "select concat_ws('|', CarID, PurchasePrice_TS, P_MinimumPrice_TS, Fkc, CK_TS, SelectMH, "
                            "POSws, SPid, MemberID) from Sys_Setup")
                  .toString(),
              "|12.3400|1|1|0|1|1|1|1");
    EXPECT_EQ(scalarOn(set, "select count(*) from Users where U_Name='admin'").toInt(), 1);

    // The program works on with the open set's settings.
    EXPECT_EQ(PurchasePriceAlert, Currency::FromString("7.5"));
    EXPECT_FALSE(AllowNegativeStock);
    EXPECT_TRUE(WarnStockShortage);
    EXPECT_FALSE(WarnBelowMinimumPrice);
    EXPECT_EQ(AutoGoodsCode, 0);
    EXPECT_FALSE(AutoMemberCode);
    EXPECT_EQ(CurrentDBName, dbName());
}

// A new set gets a role of its own, which owns the set and everything in it, may log in to it
// without any right beyond it, and is the only role besides the administrator that may connect.
TEST_F(Store, ANewSetBelongsToARoleOfItsOwn)
{
    // Compares the role from RoleOf with the login the data module would use, then checks
    // ownership and connect rights in the catalogue, and finally logs in as that role.
    QString error;
    NewAccountSet s;
    s.Name = QStringLiteral("分店");
    s.DBName = freshName();
    AccountSetStore st = store();
    auto problem = st.Create(s);
    ASSERT_FALSE(problem) << problem->Message.toStdString();
    const QString role = SetOwnership::RoleOf(s.DBName);
    EXPECT_EQ(m_dm->SetLoginFor(s.DBName).user, role);
    // After a successful Create no mark may be left on the database.
    EXPECT_EQ(InterruptedWork::MarkOf(admin(), s.DBName), QString());

    QSqlDatabase set = connectTo(s.DBName, "acct_owned");
    // The expected access list has a single entry: the role itself holds create (C), temporary (T)
    // and connect (c), granted by itself. An entry with nothing before "=" would stand for PUBLIC
    // and make the comparison fail.
    EXPECT_EQ(scalarOn(set, "select pg_get_userbyid(datdba) || ' ' || datacl::text from pg_database "
                            "where datname = current_database()")
                  .toString(),
              QStringLiteral("%1 {%1=CTc/%1}").arg(role));
    // Adds up the relations and functions in "public" that have another owner, so 0 means neither
    // kind has one. Functions that came with an extension (deptype 'e') are not counted. Both uses
    // of :v0 get the one bound role.
    EXPECT_EQ(scalarOn(set,
                       "select (select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                       "where n.nspname = 'public' and pg_get_userbyid(c.relowner) <> :v0) + "
                       "(select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                       "where n.nspname = 'public' and pg_get_userbyid(p.proowner) <> :v0 and not exists "
                       "(select 1 from pg_depend d where d.objid = p.oid and d.deptype = 'e'))",
                       {role})
                  .toInt(),
              0);
    ASSERT_TRUE(ServerConnection::Open("acct_owner_login", m_dm->SetLoginFor(s.DBName), s.DBName, &error))
        << error.toStdString();
    {
        // The inner block ends the handle's life before Remove, since Qt warns about a connection
        // removed while a QSqlDatabase still refers to it. This name was not opened through
        // connectTo, so the test removes it itself.
        QSqlDatabase o = QSqlDatabase::database("acct_owner_login", false);
        EXPECT_FALSE(ServerConnection::IsPrivileged(o));
        EXPECT_EQ(scalarOn(o, "select count(*) from Users where U_Name='admin'").toInt(), 1);
        o.close();
    }
    ServerConnection::Remove("acct_owner_login");
}

// A registry dump found in "SQLData" brings its rows and nothing else: DBSet is made by the
// program's own script, so a default or a check of the dump that would run a server function
// logged in as the administrator (the next new set's row) does not come along; a dump with a
// trigger is refused. Nothing of a dump stays on the server but the registry.
TEST_F(Store, ARegistryDumpBringsItsRowsButNeverItsDefinitions)
{
    // Puts the table's make-up into one text: columns with type and default in column order,
    // constraints sorted by name, and the number of triggers. The fixed order lets two databases
    // be compared as strings; system columns, dropped columns and internal triggers are left out.
    auto definition = [&](QSqlDatabase db) {
        return scalarOn(db, "select (select string_agg(a.attname || ' ' || format_type(a.atttypid, a.atttypmod) || ' ' "
                            "|| coalesce(pg_get_expr(d.adbin, d.adrelid), ''), ', ' order by a.attnum) "
                            "from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
                            "where a.attrelid = 'dbset'::regclass and a.attnum > 0 and not a.attisdropped) || ' / ' || "
                            "(select string_agg(pg_get_constraintdef(oid), ', ' order by conname) from pg_constraint "
                            "where conrelid = 'dbset'::regclass) || ' / ' || "
                            "(select count(*) from pg_trigger where tgrelid = 'dbset'::regclass and not tgisinternal)")
            .toString();
    };
    // The yardstick is the registry that SetUp built with the program's own script.
    const QString programs = definition(m_dm->ADObasicDB);
    struct Case {
        const char* name;
        QStringList hostile;
        bool attached;
    };
    // What decides is when an expression would run. A dump carries a value for each column, so a
    // default is not evaluated while rows load, and pg_dump adds a "not valid" check only after
    // the data. A plain check is part of the create table statement and is evaluated for each row,
    // so that dump is expected to fail, like the one with the trigger.
    const Case cases[] = {
        {"a default that reads a server file",
         {"alter table DBSet alter column DB_Bz set default pg_read_file('PG_VERSION')"}, true},
        {"a check, not validated, that reads a server file",
         {"alter table DBSet add constraint yy_peek check (length(pg_read_file('PG_VERSION')) > 0) not valid"}, true},
        {"a check that reads a server file while the rows load", {"alter table DBSet add check (pg_read_file('PG_VERSION') <> '')"},
         false},
        {"a trigger",
         {"create function yy_peek() returns trigger language plpgsql as $$ begin "
          "new.DB_Bz := pg_read_file('PG_VERSION'); return new; end $$",
          "create trigger yy_peek before insert on DBSet for each row execute function yy_peek()"},
         false},
    };
    QTemporaryDir dumps;
    // One file path serves all cases, so each backup takes the place of the one before.
    const QString file = QDir(dumps.path()).filePath("registry.mdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A registry with two rows and the hostile definition, dumped as the administrator.
        const QString source = freshName();
        execOn(admin(), "create database " + source);
        {
            QSqlDatabase s = connectTo(source, "acct_registry_source");
            QStringList errors;
            ASSERT_TRUE(RunScriptMemo(s, SchemaFileText(QStringLiteral("registry/DBSet.sql")), &errors));
            // The null remark of the second row shows later whether null survives the way through
            // the dump. The rows go in before the hostile statements, so the trigger does not
            // change them.
            execOn(s, "insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('总店','2024-01-01','备注','ShopA',1),"
                      "('分店','2024-02-02',null,'ShopB',0)");
            for (const QString& sql : c.hostile)
                execOn(s, sql);
            s.close();
        }
        BackupTarget t;
        t.server = m_dm->Server;
        t.owner = m_dm->Server;
        t.database = source;
        t.binDir = yytest::TestCluster::BinDir();
        QString error;
        ASSERT_TRUE(DatabaseBackup::Backup(t, file, {}, &error)) << error.toStdString();

        const QString registry = freshName();
        // The data module takes the new database for its registry only during this call. The old
        // name is put back before anything is asserted, so that the rest of the test works with
        // its own registry again.
        m_dm->RegistryDBName = registry;
        const bool attached = m_dm->AttachDB(registry, file, m_dm->Server);
        m_dm->RegistryDBName = m_registry;
        EXPECT_EQ(attached, c.attached);
        EXPECT_EQ(databaseExists(registry), c.attached);
        // "_" matches any character in LIKE, so the backslashes make the ones around "rst"
        // literal. The count must be 0 after a refusal as well as after a success.
        EXPECT_EQ(scalarOn(admin(), "select count(*) from pg_database where datname like :v0",
                           {QString(registry + "\\_rst\\_%")})
                      .toInt(),
                  0);
        // A refused dump has left no database, so there is nothing more to inspect.
        if (!attached) continue;
        QSqlDatabase r = connectTo(registry, "acct_registry_attached");
        EXPECT_EQ(definition(r), programs);
        EXPECT_EQ(scalarOn(r, "select string_agg(concat_ws('|', DB_Name, rq, coalesce(DB_Bz, '-'), S_Name, DB_ZT), ',' "
                              "order by id) from DBSet")
                      .toString(),
                  "总店|2024-01-01|备注|ShopA|1,分店|2024-02-02|-|ShopB|0");
        // The administrator's next row takes only the program's defaults.
        execOn(r, "insert into DBSet(DB_Name,rq,S_Name) values('新店','2024-03-03','ShopC')");
        // The insert names neither DB_Bz nor DB_ZT. Had the dump's default come along, the remark
        // would show the content of the server file instead of "-".
        EXPECT_EQ(scalarOn(r, "select coalesce(DB_Bz, '-') || '|' || DB_ZT from DBSet where S_Name='ShopC'").toString(),
                  "-|0");
        // Unlike an account set, which gets a role of its own, the registry belongs to the
        // administrator.
        EXPECT_EQ(scalarOn(r, "select pg_get_userbyid(datdba) from pg_database where datname = current_database()")
                      .toString(),
                  m_dm->Server.user);
        r.close();
    }
}

// One refused entry: a label for the trace, the two names as typed, the field the complaint must
// point to and its exact text.
struct BadNew {
    const char* what;
    QString name;
    QString dbName;
    SetField field;
    QString message;
};

TEST_F(Store, BadOrTakenNamesAreRefusedWithAMessageAndCreateNothing)
{
    // This name is never created as a database; only the row below makes it taken.
    const QString other = freshName();
    // A registered set whose database is gone still holds its name.
    registryExec("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('旧账套','2020-01-01','',:v0,0)", {other});
    const QString pattern = "数据库名称必须以字母开头，并且不能使用汉字或其它特殊字符。";
    const QString taken = "数据库已经存在，请重新输入！";
    // Each row breaks one rule and keeps the others, so the message shows which rule spoke. "a"
    // plus 50 times "b" is 51 characters and well formed, so only the length is wrong. The taken
    // names are also given in other letter case, because the check has to ignore case.
    const std::vector<BadNew> cases = {
        {"blank set name", "  ", "abc", SetField::Name, "账套名称不能为空！"},
        {"set name too long", QString(51, QChar(0x8D26)), "abc", SetField::Name, "账套名称不能超过50个字符！"},
        {"blank database name", "甲", "   ", SetField::DBName, "数据库名称不能为空！"},
        {"starts with a digit", "甲", "1abc", SetField::DBName, pattern},
        {"starts with _", "甲", "_abc", SetField::DBName, pattern},
        {"dash", "甲", "ab-c", SetField::DBName, pattern},
        {"blank inside", "甲", "ab c", SetField::DBName, pattern},
        {"Chinese", "甲", "账套", SetField::DBName, pattern},
        {"quote", "甲", "a\"b", SetField::DBName, pattern},
        {"statement", "甲", "x;drop database postgres", SetField::DBName, pattern},
        {"path", "甲", "a/../b", SetField::DBName, pattern},
        {"too long", "甲", "a" + QString(50, 'b'), SetField::DBName, "数据库名称不能超过50个字符！"},
        {"open set", "甲", dbName(), SetField::DBName, taken},
        {"open set, other case", "甲", dbName().toUpper(), SetField::DBName, taken},
        {"registered, database gone", "甲", other.toUpper(), SetField::DBName, taken},
        {"the registry", "甲", m_registry.toLower(), SetField::DBName, taken},
        {"server's own", "甲", "Postgres", SetField::DBName, taken},
        {"template", "甲", "template1", SetField::DBName, taken},
    };
    AccountSetStore st = store();
    for (const BadNew& c : cases) {
        SCOPED_TRACE(c.what);
        // Other tests make and drop databases meanwhile: only this name is watched.
        const bool existed = databaseExists(c.dbName.trimmed());
        NewAccountSet s;
        s.Name = c.name;
        s.DBName = c.dbName;
        // Both calls return a problem when they refuse and nothing when they accept, so the result
        // is asserted before it is read.
        auto checked = st.CheckNew(s);
        ASSERT_TRUE(checked);
        EXPECT_EQ(checked->Field, c.field);
        EXPECT_EQ(checked->Message, c.message);
        // Create checks the same whatever the window did before.
        auto created = st.Create(s);
        ASSERT_TRUE(created);
        EXPECT_EQ(created->Message, c.message);
        EXPECT_EQ(databaseExists(c.dbName.trimmed()), existed);
    }
    // The list is unchanged, including the row whose database is gone: a refused entry neither
    // adds a row nor tidies up old ones.
    EXPECT_EQ(registryNames(), (QStringList{dbName(), other}));
}

TEST_F(Store, ASetThatCannotBeBuiltLeavesNoDatabaseAndNoRow)
{
    // The last argument stands in for the step that fills the new database. It makes a table first
    // and then fails, so there is something half done to clear away.
    AccountSetStore st(m_dm->ADObasicDB, m_dm->Server, m_registry, [](QSqlDatabase db, QString* error) {
        QSqlQuery(db).exec("create table half_done(x int)");
        *error = "模拟的失败";
        return false;
    });
    NewAccountSet s;
    s.Name = "半成品";
    s.DBName = freshName();
    // With the default mark requested, the check further down also shows that a failed creation
    // leaves the mark on the open set.
    s.MakeDefault = true;
    auto problem = st.Create(s);
    ASSERT_TRUE(problem);
    // The failure belongs to no entry of the user, so no field is named, and the text of the
    // failing step is passed on unchanged.
    EXPECT_EQ(problem->Field, SetField::None);
    EXPECT_EQ(problem->Message, "模拟的失败");
    EXPECT_FALSE(databaseExists(s.DBName));
    EXPECT_EQ(registryNames(), QStringList{dbName()});
    EXPECT_EQ(registryScalar("select DB_ZT from DBSet").toInt(), 1);

    // A registry that refuses the row: the built database goes again too.
    registryExec("alter table DBSet add constraint no_such_name check (DB_Name <> '拒收的账套')");
    s.Name = "拒收的账套";
    s.DBName = freshName();
    // This store fills the database in the normal way, so the failure comes only when the row is
    // written. MakeDefault is still set; the old default mark must therefore survive the refused
    // row too.
    AccountSetStore real = store();
    problem = real.Create(s);
    ASSERT_TRUE(problem);
    EXPECT_FALSE(databaseExists(s.DBName));
    EXPECT_EQ(registryNames(), QStringList{dbName()});
    EXPECT_EQ(registryScalar("select DB_ZT from DBSet").toInt(), 1);
}

TEST_F(Store, RenameRemarkAndDefaultMark)
{
    // Update is tried here on a row without a database, since only registry columns are compared.
    const QString b = freshName();
    registryExec("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('乙','2024-02-02','',:v0,0)", {b});
    AccountSetStore st = store();

    // The remark and the default mark are valid, yet they must not be stored either. The expected
    // "乙||0" has two bars in a row because the old remark is empty text, which concat_ws keeps,
    // unlike null.
    auto problem = st.Update(b, "  ", "备注", true);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Field, SetField::Name);
    EXPECT_EQ(problem->Message, "账套名称不能为空！");
    EXPECT_EQ(
        registryScalar("select concat_ws('|', DB_Name, DB_Bz, DB_ZT) from DBSet where S_Name=:v0", {b}).toString(),
        "乙||0");

    // A name with quotes and a statement in it is just a name.
    const QString odd = "乙'); drop table DBSet; --";
    ASSERT_FALSE(st.Update(b, odd, "新的备注", true));
    // The date is read back as well: an update leaves the day of registration as it was.
    EXPECT_EQ(
        registryScalar("select concat_ws('|', DB_Name, DB_Bz, DB_ZT, rq) from DBSet where S_Name=:v0", {b}).toString(),
        odd + "|新的备注|1|2024-02-02");
    EXPECT_EQ(registryScalar("select DB_ZT from DBSet where S_Name=:v0", {dbName()}).toInt(), 0);

    // This set has already lost the mark to the other one. Saving it with false must not touch the
    // other row, so exactly one default remains.
    ASSERT_FALSE(st.Update(dbName(), "账套甲", "", false));
    EXPECT_EQ(registryScalar("select count(*) from DBSet where DB_ZT=1").toInt(), 1);
}

TEST_F(Store, DeleteRefusesTheOpenSetTheLastSetAndNamesThatAreNoSets)
{
    AccountSetStore st = store();
    // The last set.
    auto problem = st.Delete(dbName(), QString());
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Message, "剩余最后一部账套，不能被删除！");
    EXPECT_TRUE(databaseExists(dbName()));

    const QString b = createSet("乙");
    // The open set, though another one is left.
    problem = st.Delete(dbName(), CurrentDBName);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Message, "删除账套失败：该账套正在使用，不能删除！");
    EXPECT_TRUE(databaseExists(dbName()));
    EXPECT_TRUE(db().isOpen());
    // A query on the open connection shows that its session was not ended by the refused attempt.
    EXPECT_EQ(scalar("select 1").toInt(), 1);
    EXPECT_EQ(registryNames(), (QStringList{dbName(), b}));

    // Rows naming the registry itself, the server's database or no proper name.
    for (const QString& bad : {m_registry, QString("postgres"), QString("x\"; drop database postgres; --")}) {
        SCOPED_TRACE(bad.toStdString());
        // Each name is registered first, so the refusal is about the name and not about a missing
        // row. The row is deleted at the end of the round, which lets the next one start again
        // with two sets.
        registryExec("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('坏','','',:v0,0)", {bad});
        problem = st.Delete(bad, CurrentDBName);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->Message, "删除账套失败：数据库名称不正确！");
        registryExec("delete from DBSet where S_Name=:v0", {bad});
    }
    EXPECT_TRUE(databaseExists(m_registry));
    EXPECT_TRUE(databaseExists("postgres"));
}

TEST_F(Store, DeleteDropsTheDatabaseEvenWithSessionsOnItAndForgetsRowsWhoseDatabaseIsGone)
{
    const QString b = createSet("乙");
    const QString gone = freshName();
    registryExec("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('丙','','',:v0,0)", {gone});
    QSqlDatabase someoneOnB = connectTo(b, "acct_someone");
    // Without a session that is really open, the delete below would prove nothing about databases
    // in use.
    ASSERT_TRUE(someoneOnB.isOpen());

    AccountSetStore st = store();
    ASSERT_FALSE(st.Delete(b, CurrentDBName));
    EXPECT_FALSE(databaseExists(b));
    // A missing database counts as success and its row goes. The registry had three rows, two
    // after the first delete and one after this one, so the last-set rule does not step in.
    EXPECT_FALSE(st.Delete(gone, CurrentDBName));
    EXPECT_EQ(registryNames(), QStringList{dbName()});
    EXPECT_EQ(scalar("select 1").toInt(), 1); // the open set is untouched
}

// A new set is made from a template nobody can sit in: a session in template1 does not stop it.
// A row naming a database the program did not make is refused: that database is not the program's.
TEST_F(Store, ANewSetIsMadeWhileSomebodySitsInTemplate1AndAForeignDatabaseIsNeverDropped)
{
    // PostgreSQL refuses to copy a template while another session is connected to it, so this
    // connection would block a creation from template1.
    QSqlDatabase inTemplate = connectTo("template1", "acct_template");
    ASSERT_TRUE(inTemplate.isOpen());
    const QString b = createSet("乙");
    EXPECT_TRUE(databaseExists(b));
    EXPECT_EQ(registryNames(), (QStringList{dbName(), b}));

    const QString foreign = freshName();
    // Made directly by the administrator and not through the store. template0 is named because the
    // default, template1, is still occupied by the session above.
    execOn(admin(), "create database " + foreign + " template template0");
    registryExec("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('外来','','',:v0,0)", {foreign});
    AccountSetStore st = store();
    // A row in the registry is not enough to have a database dropped. Both the row and the
    // database stay, and TearDown removes the database because its name came from freshName.
    const auto problem = st.Delete(foreign, CurrentDBName);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Message, "删除账套失败：数据库 " + foreign + " 不是本程序建立的账套");
    EXPECT_TRUE(databaseExists(foreign));
    EXPECT_EQ(registryNames(), (QStringList{dbName(), b, foreign}));
}

} // namespace
} // namespace acctsettest
