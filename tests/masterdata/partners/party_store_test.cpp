// Customers and suppliers without windows: codes, checks, opening balances, renaming and deleting.

#include "core/docs/DocumentNumbers.h"
#include "tests/masterdata/partners/PartyFixture.h"
#include "tests/harness/Money.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

using PartyStoreTest = yytest::PartyFixture;

using yytest::M;

// Both tables get the same codes in each round, so one expected value serves CustomerStore and
// SupplierStore alike.
TEST_F(PartyStoreTest, NextCodeOfCustomersAndSuppliers)
{
    struct Case {
        const char* what;
        QStringList codes;
        // An expected QString() also matches an empty string, since Qt compares null and empty as
        // equal.
        QString next;
    };
    // The next code is the largest number plus one, padded to five digits. With "9" and "00011",
    // comparing as text would pick "9" and give 00010; as numbers 11 wins and gives 00012. 99999
    // grows to six digits instead of being cut, and a single code such as "A01" leaves no proposal
    // at all, even beside a valid 00001.
    const Case cases[] = {
        {"none yet", {}, QStringLiteral("00001")},
        {"one to nine",
         {"00001", "00002", "00003", "00004", "00005", "00006", "00007", "00008", "00009"},
         QStringLiteral("00010")},
        {"largest by number, not by text", {"9", "00011"}, QStringLiteral("00012")},
        {"past five digits", {"99999"}, QStringLiteral("100000")},
        {"a code that is no number", {"00001", "A01"}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Codes left over from the round before would take part in the next result, so both tables
        // start empty.
        exec(QStringLiteral("delete from CustomerBasic"));
        exec(QStringLiteral("delete from ProvideBasic"));
        for (const QString& code : c.codes) {
            // Raw inserts bypass Save, so codes of unusual form reach the table unchanged and
            // NextCode alone decides the outcome.
            exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name) values(:v0,'x')"), {code});
            exec(QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name) values(:v0,'x')"), {code});
        }
        EXPECT_EQ(CustomerStore::NextCode(), c.next);
        EXPECT_EQ(SupplierStore::NextCode(), c.next);
    }
}

// The steps build on one row: 00001 is saved first, then edited for the discount values, and at
// the end serves as the existing code that a second insert runs into.
TEST_F(PartyStoreTest, CustomerChecksAndDiscount)
{
    // The blanks around code and name are deliberate. The queries below look for '00001' and
    // expect the bare name, so Save has to trim both before writing.
    CustomerInput in = Customer(QStringLiteral(" 00001 "), QStringLiteral(" 张三药店 "));
    // A discount of 0 passes Validate but is stored as 1, which the xszk query confirms.
    in.discount = M("0");
    EXPECT_EQ(CustomerStore::Validate(in), std::nullopt);
    saveOk(in);
    EXPECT_EQ(text(QStringLiteral("select C_Name from CustomerBasic where C_ID='00001'")), QStringLiteral("张三药店"));
    EXPECT_EQ(money(QStringLiteral("select xszk from CustomerBasic where C_ID='00001'")), M("1"));
    // The short name is made of the first pinyin letter of each character: zhang, san, yao, dian
    // give ZSYD.
    EXPECT_EQ(text(QStringLiteral("select C_NameShort from CustomerBasic where C_ID='00001'")), QStringLiteral("ZSYD"));

    // Editing marks the input as a change to a stored party. The same code without it counts as an
    // insert and is refused as a duplicate, as the last check of this test shows.
    CustomerInput edit = Editing(Customer(QStringLiteral("00001"), QStringLiteral("张三药店")));
    // Values outside the range from 0 to 1 fall back to 1 without an error: 1.5 and -0.1 are both
    // stored as 1, while 0.85 is kept. The saves run on one row, so the 1 expected after -0.1 also
    // proves that the earlier 0.85 was overwritten.
    for (const char* typed : {"1.5", "0.85", "-0.1"}) {
        edit.discount = M(typed);
        saveOk(edit);
        // Wrapping the value in QByteArray compares the characters; comparing two const char
        // pointers with == would compare addresses.
        EXPECT_EQ(money(QStringLiteral("select xszk from CustomerBasic where C_ID='00001'")),
                  QByteArray(typed) == "0.85" ? M("0.85") : M("1"))
            << typed;
    }

    // Each input lacks exactly one required field, so the expected focus and message can come from
    // one check only.
    struct Case {
        const char* what;
        CustomerInput in;
        PartyField focus;
        QString message;
    };
    // Code and name made only of blanks count as missing, which fits the trimming done on save.
    CustomerInput noCode = Customer(QStringLiteral("  "), QStringLiteral("a"));
    CustomerInput noName = Customer(QStringLiteral("00002"), QStringLiteral(" "));
    CustomerInput noType = Customer(QStringLiteral("00002"), QStringLiteral("a"));
    // Code and name of the type are cleared together, so neither can stand in for the other.
    noType.typeCode.clear();
    noType.typeName.clear();
    for (const Case& c : {Case{"code", noCode, PartyField::Code, QStringLiteral("客户编号不能为空，请重新输入！")},
                          Case{"name", noName, PartyField::Name, QStringLiteral("客户名称不能为空，请重新输入！")},
                          Case{"type", noType, PartyField::Type, QStringLiteral("客户类型不能为空，请重新输入！")}}) {
        SCOPED_TRACE(c.what);
        auto p = CustomerStore::Validate(c.in);
        // The ASSERT ends the test when Validate finds no problem, before the empty optional is
        // dereferenced below.
        ASSERT_TRUE(p);
        EXPECT_EQ(p->focus, c.focus);
        EXPECT_EQ(p->message, c.message);
    }
    // Save reports a taken code through its returned message, not by an exception, and the stored
    // row must keep its old name.
    EXPECT_EQ(CustomerStore::Save(Customer(QStringLiteral("00001"), QStringLiteral("重复"))),
              QStringLiteral("该客户编号已经存在，请重新输入！"));
    EXPECT_EQ(text(QStringLiteral("select C_Name from CustomerBasic where C_ID='00001'")), QStringLiteral("张三药店"));
}

// Customers and suppliers each allow one row with mr=1. The test tries to set a second one by
// insert and by edit on both sides, then frees the flag on the supplier side and passes it on.
TEST_F(PartyStoreTest, OnlyOneDefaultPartyOnInsertAndEdit)
{
    CustomerInput c1 = Customer(QStringLiteral("00001"), QStringLiteral("甲"));
    c1.isDefault = true;
    saveOk(c1);
    saveOk(Customer(QStringLiteral("00002"), QStringLiteral("乙")));
    CustomerInput c3 = Customer(QStringLiteral("00003"), QStringLiteral("丙"));
    c3.isDefault = true;
    // This refusal must come before anything is written; the count for 00003 further down checks
    // that no row was left behind.
    EXPECT_EQ(CustomerStore::Save(c3), QStringLiteral("默认客户已经存在，请重新输入！"));
    // Party 00002 already exists without the flag, so this takes the edit path, where the check
    // has to look at the other rows as well.
    CustomerInput c2 = Editing(Customer(QStringLiteral("00002"), QStringLiteral("乙")));
    c2.isDefault = true;
    EXPECT_EQ(CustomerStore::Save(c2), QStringLiteral("默认客户已经存在，请重新输入！"));
    saveOk(Editing(c1)); // the default customer itself keeps it
    EXPECT_EQ(count(QStringLiteral("select count(*) from CustomerBasic where mr=1")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CustomerBasic where C_ID='00003'")), 0);

    SupplierInput s1 = Supplier(QStringLiteral("00001"), QStringLiteral("甲"));
    s1.isDefault = true;
    saveOk(s1); // a default customer does not count for suppliers
    saveOk(Supplier(QStringLiteral("00002"), QStringLiteral("乙")));
    SupplierInput s3 = Supplier(QStringLiteral("00003"), QStringLiteral("丙"));
    s3.isDefault = true;
    EXPECT_EQ(SupplierStore::Save(s3), QStringLiteral("默认供货商已经存在，请重新输入！"));
    SupplierInput s2 = Editing(Supplier(QStringLiteral("00002"), QStringLiteral("乙")));
    s2.isDefault = true;
    EXPECT_EQ(SupplierStore::Save(s2), QStringLiteral("默认供货商已经存在，请重新输入！"));
    // s1 is turned into an edit of itself first, and only then loses the flag; saved without
    // Editing it would be refused as a duplicate code.
    s1 = Editing(s1);
    s1.isDefault = false;
    saveOk(s1); // unchecking the default supplier is allowed
    // This is the same input that was refused a few lines above. It passes now because no supplier
    // holds the flag any longer, so the order of these two saves matters.
    saveOk(s2);
    EXPECT_EQ(text(QStringLiteral("select Provide_id from ProvideBasic where mr=1")), QStringLiteral("00002"));
}

// The sign of the opening balance picks the column of the document: 100 becomes due 100 and paid
// 0, while -50 becomes due 0 and paid 50. A new party with balance 0 gets no document.
TEST_F(PartyStoreTest, OpeningDocumentsOfBothSides)
{
    struct Case {
        const char* opening;
        // A null due means that no opening document is expected; paid is null in the same case and
        // is not read then.
        const char* due;
        const char* paid;
    };
    const Case cases[] = {{"100", "100", "0"}, {"-50", "0", "50"}, {"0", nullptr, nullptr}};
    // The counter turns the order of the cases into codes: 100 is party 00001, -50 is 00002 and 0
    // is 00003. The checks after the loop rely on this, so new cases belong at the end, and more
    // than nine would make codes longer than five digits.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        const QString code = QStringLiteral("0000%1").arg(++n);
        saveOk(Customer(code, QStringLiteral("客户") + code, M(c.opening)));
        saveOk(Supplier(code, QStringLiteral("供货商") + code, M(c.opening)));
        // The balance and the opening amount of a new customer start out equal. OpeningEditable
        // later depends on the two being the same.
        EXPECT_EQ(money(QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"), {code}), M(c.opening));
        EXPECT_EQ(money(QStringLiteral("select Customer_Qcje from CustomerBasic where C_ID=:v0"), {code}),
                  M(c.opening));
        EXPECT_EQ(money(QStringLiteral("select Provide_Money from ProvideBasic where Provide_id=:v0"), {code}),
                  M(c.opening));
        auto ck = open(QStringLiteral("select * from PJ_CK where C_id=:v0"), {code});
        auto rk = open(QStringLiteral("select * from PJ_RK where Provide_id=:v0"), {code});
        // With opening 0 both document tables must be empty for this code, and there are no fields
        // to compare.
        if (!c.due) {
            EXPECT_EQ(ck->RecordCount(), 0);
            EXPECT_EQ(rk->RecordCount(), 0);
            continue;
        }
        // These are ASSERTs because the field checks below need a current row in both datasets.
        ASSERT_EQ(ck->RecordCount(), 1);
        ASSERT_EQ(rk->RecordCount(), 1);
        // The digits come from the clock at the time of the save, so only the form can be checked:
        // a prefix, SK for customers or FK for suppliers, then fourteen digits for date and time.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^SK\\d{14}$")).match(ck->FieldByName("id").AsString()).hasMatch());
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^FK\\d{14}$")).match(rk->FieldByName("id").AsString()).hasMatch());
        EXPECT_EQ(ck->FieldByName("YS_je").AsCurrency(), M(c.due));
        EXPECT_EQ(ck->FieldByName("SS_je").AsCurrency(), M(c.paid));
        EXPECT_EQ(rk->FieldByName("YF_je").AsCurrency(), M(c.due));
        EXPECT_EQ(rk->FieldByName("SF_je").AsCurrency(), M(c.paid));
        EXPECT_EQ(ck->FieldByName("dj_zt").AsInteger(), 3);
        EXPECT_EQ(rk->FieldByName("dj_zt").AsInteger(), 3);
        // This text marks a document as the opening one. Other tests here use it to tell opening
        // documents from receipts and payments in the same table.
        EXPECT_EQ(ck->FieldByName("sm").AsString(), QStringLiteral("期初建账"));
        EXPECT_EQ(rk->FieldByName("Sm").AsString(), QStringLiteral("期初建账"));
        EXPECT_EQ(ck->FieldByName("C_Name").AsString(), QStringLiteral("客户") + code);
        EXPECT_EQ(ck->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
    }
    // Editing a party that has no opening document writes one, also for 0.
    saveOk(Editing(Customer(QStringLiteral("00003"), QStringLiteral("客户00003"))));
    saveOk(Editing(Supplier(QStringLiteral("00003"), QStringLiteral("供货商00003"))));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where C_id='00003' and YS_je=0 and SS_je=0")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_RK where Provide_id='00003' and YF_je=0 and SF_je=0")), 1);
    // ...and changes the one it has.
    saveOk(Editing(Customer(QStringLiteral("00001"), QStringLiteral("客户00001"), M("-20"))));
    // Going from 100 to -20 changes sides within the same document: due drops from 100 to 0 and
    // paid rises from 0 to 20. A count of 2 would mean the edit had added a second document.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where C_id='00001'")), 1);
    EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where C_id='00001'")), M("20"));
    EXPECT_EQ(money(QStringLiteral("select YS_je from PJ_CK where C_id='00001'")), M("0"));
}

// The opening balance can be edited as long as the current balance still equals it. Here the
// customer moves from 100 to 70 and the supplier from 100 to 105, and from then on a save must
// ignore a new opening amount.
TEST_F(PartyStoreTest, OpeningBalanceLockedOnceAPostingMovedTheBalance)
{
    saveOk(Customer(QStringLiteral("00001"), QStringLiteral("甲"), M("100")));
    saveOk(Supplier(QStringLiteral("00001"), QStringLiteral("甲"), M("100")));
    // A receipt of the customer's own (not the opening document) sharing the prefix stays untouched.
    exec(QStringLiteral("insert into PJ_CK(id,C_id,C_Name,YS_je,SS_je,dj_zt,sm) values('SK20200101000000','00001',"
                        "'甲',0,30,3,'收款')"));
    // The receipt inserted above does not lock the opening by itself; the answer turns to false
    // only after the updates below change the balance columns.
    EXPECT_TRUE(CustomerStore::OpeningEditable(QStringLiteral("00001")));
    exec(QStringLiteral("update CustomerBasic set C_Money = C_Money - 30"));
    exec(QStringLiteral("update ProvideBasic set Provide_Money = Provide_Money + 5"));
    EXPECT_FALSE(CustomerStore::OpeningEditable(QStringLiteral("00001")));
    EXPECT_FALSE(SupplierStore::OpeningEditable(QStringLiteral("00001")));

    // The editor was opened before the posting (it still thinks the balance editable): the
    // opening stays, the rest of the record changes.
    CustomerInput c = Editing(Customer(QStringLiteral("00001"), QStringLiteral("甲"), M("500")));
    c.tel = QStringLiteral("123");
    saveOk(c);
    SupplierInput s = Editing(Supplier(QStringLiteral("00001"), QStringLiteral("甲"), M("500")));
    // The supplier input says itself that the opening is locked, while the customer input above
    // does not. Both must end with 100, so for the customer Save has to look at the stored
    // balances and not trust the input.
    s.openingEditable = false;
    s.tel = QStringLiteral("456");
    saveOk(s);
    // Taking over the 500 would have changed the balance as well; 70 shows that the posting of 30
    // survived the save.
    EXPECT_EQ(money(QStringLiteral("select C_Money from CustomerBasic")), M("70"));
    EXPECT_EQ(money(QStringLiteral("select Customer_Qcje from CustomerBasic")), M("100"));
    EXPECT_EQ(text(QStringLiteral("select C_Tel from CustomerBasic")), QStringLiteral("123"));
    EXPECT_EQ(money(QStringLiteral("select Provide_Qcje from ProvideBasic")), M("100"));
    EXPECT_EQ(money(QStringLiteral("select Provide_Money from ProvideBasic")), M("105"));
    EXPECT_EQ(text(QStringLiteral("select Provide_Tel from ProvideBasic")), QStringLiteral("456"));
    // The sum is 100 from the opening document plus 0 from the receipt. It would be 500 if the
    // edit had reached the opening document.
    EXPECT_EQ(money(QStringLiteral("select sum(YS_je) from PJ_CK")), M("100"));
    EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where sm='收款'")), M("30"));
    EXPECT_EQ(money(QStringLiteral("select YF_je from PJ_RK")), M("100"));
}

// A number is the prefix plus the time to the second, and a taken number moves the time forward
// until a free one is found.
TEST_F(PartyStoreTest, StampedNumbersMoveToTheNextFreeSecond)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(10, 20, 59));
    EXPECT_EQ(StampDocumentNumber(QStringLiteral("SK"), at), QStringLiteral("SK20260304102059"));
    // The two taken numbers sit in different tables on purpose. 10:20:59 is taken in PJ_CK and
    // 10:21:00 in PJ_RK, so the result 10:21:01 needs a lookup in both tables and a carry from
    // seconds into minutes.
    exec(QStringLiteral("insert into PJ_CK(id) values('SK20260304102059')"));
    exec(QStringLiteral("insert into PJ_RK(id) values('SK20260304102100')"));
    EXPECT_EQ(StampDocumentNumber(QStringLiteral("SK"), at), QStringLiteral("SK20260304102101"));
    // The taken numbers start with SK, so the same second is still free for FK.
    EXPECT_EQ(StampDocumentNumber(QStringLiteral("FK"), at), QStringLiteral("FK20260304102059"));
}

// A customer and a supplier that share the code "00001", each with rows in every table its
// rename reaches, and a counter receipt whose member number is "00001" too.
class RenameTest : public PartyStoreTest {
protected:
    // Every row carries the party code 00001, so the code alone cannot tell whose row it is. The
    // stored name records the owner, and the id prefix or Zt is what a rename has to go by.
    void SetUp() override
    {
        PartyStoreTest::SetUp();
        saveOk(Customer(QStringLiteral("00001"), QStringLiteral("旧客户")));
        saveOk(Supplier(QStringLiteral("00001"), QStringLiteral("旧供货商")));
        const QString c = QStringLiteral("旧客户"), s = QStringLiteral("旧供货商"), m = QStringLiteral("会员");
        // Only the first element spells out std::pair; the braces after it take their type from
        // there. These rows have no Zt, which leaves the id prefix to separate the sides.
        for (const auto& [id, name] :
             {std::pair{"CK1", c}, {"XT1", c}, {"SK1", c}, {"WX1", c}, {"LS1", m}, {"RK1", s}, {"CT1", s}, {"FK1", s}})
            exec(QStringLiteral("insert into Del_pj(id,dw_id,dw_Name) values(:v0,'00001',:v1)"), {id, name});
        // LS1 has the same Zt 4 and the same DW_ID as the sale CK1 but belongs to a member. A
        // rename that went by code and Zt alone would overwrite the member's name.
        for (const auto& [id, zt, name] :
             {std::tuple{"CK1", 4, c}, {"XT1", 5, c}, {"WX1", 6, c}, {"LS1", 4, m}, {"RK1", 2, s}, {"CT1", 3, s}}) {
            exec(QStringLiteral("insert into StockChange(id,Zt,DW_ID,DW_Name) values(:v0,:v1,'00001',:v2)"),
                 {id, zt, name});
            exec(QStringLiteral("insert into Del_StockChange(id,Zt,DW_ID,DW_Name) values(:v0,:v1,'00001',:v2)"),
                 {id, zt, name});
        }
        // sm stays null in these rows, so names() must not mistake them for opening documents.
        exec(QStringLiteral("insert into PJ_CK(id,C_id,C_Name) values('CK1','00001',:v0),('LS1','00001',:v1)"), {c, m});
        exec(QStringLiteral("insert into PJ_RK(id,Provide_id,Provide_Name) values('RK1','00001',:v0)"), {s});
        exec(QStringLiteral("insert into KhFk(Fk_ID,C_id,C_Name) values('SK1','00001',:v0)"), {c});
        exec(QStringLiteral("insert into GhsFk(Fk_ID,Provide_id,Provide_Name) values('FK1','00001',:v0)"), {s});
        exec(QStringLiteral("insert into Quotations(id,C_ID,C_Name) values('GJ1','00001',:v0)"), {c});
        // TempSheet keeps customers and suppliers in the same Provide columns, and these ids carry
        // no telling prefix. Zt has to decide: 4, 5, 6 and 44 are customer rows, 2, 3 and 22
        // supplier rows.
        for (const auto& [id, zt, name] : {std::tuple{"T4", 4, c},
                                           {"T5", 5, c},
                                           {"T6", 6, c},
                                           {"T44", 44, c},
                                           {"T2", 2, s},
                                           {"T3", 3, s},
                                           {"T22", 22, s}})
            exec(QStringLiteral("insert into TempSheet(id,Zt,Provide_id,Provide_Name) values(:v0,:v1,'00001',:v2)"),
                 {id, zt, name});
    }

    // Every name of the tables, as "table:id=name", in a fixed order (the opening documents that
    // the edits write have no fixed number and are left out).
    QStringList names()
    {
        // Without coalesce a null sm would make the comparison null and drop the row from the
        // list. The sort key starts with table and id, which are unique in this data, so a rename
        // does not move a row and lists taken before and after can be compared entry by entry.
        auto q = open(QStringLiteral(
            "select 'Del_pj:'||id||'='||dw_Name as x from Del_pj union all"
            " select 'StockChange:'||id||'='||DW_Name from StockChange union all"
            " select 'Del_StockChange:'||id||'='||DW_Name from Del_StockChange union all"
            " select 'PJ_CK:'||id||'='||C_Name from PJ_CK where coalesce(sm,'') <> '期初建账' union all"
            " select 'PJ_RK:'||id||'='||Provide_Name from PJ_RK where coalesce(Sm,'') <> '期初建账' union all"
            " select 'KhFk:'||Fk_ID||'='||C_Name from KhFk union all"
            " select 'GhsFk:'||Fk_ID||'='||Provide_Name from GhsFk union all"
            " select 'Quotations:'||id||'='||C_Name from Quotations union all"
            " select 'TempSheet:'||id||'='||Provide_Name from TempSheet union all"
            " select 'CustomerBasic:'||C_ID||'='||C_Name from CustomerBasic union all"
            " select 'ProvideBasic:'||Provide_id||'='||Provide_Name from ProvideBasic order by 1"));
        QStringList out;
        for (q->First(); !q->Eof(); q->Next())
            out.append(q->FieldByName("x").AsString());
        return out;
    }
};

// Both parties are renamed one after the other, and the expected list is worked out from the list
// taken before. Comparing whole lists catches a row that was missed as well as one that was
// renamed by the wrong side.
TEST_F(RenameTest, EachSideRenamesOnlyItsOwnRows)
{
    const QStringList before = names();
    CustomerInput c = Editing(Customer(QStringLiteral("00001"), QStringLiteral("旧客户")));
    c.name = QStringLiteral("新客户");
    saveOk(c);
    SupplierInput s = Editing(Supplier(QStringLiteral("00001"), QStringLiteral("旧供货商")));
    s.name = QStringLiteral("新供货商");
    saveOk(s);

    QStringList expected;
    // The loop takes a copy of the row because it is edited in place, while the list taken before
    // stays as it was.
    for (QString row : before) {
        // Cuts the id out of an entry: "PJ_CK:LS1=会员" gives "LS1=会员" after the colon and then
        // "LS1" before the equals sign.
        const QString id = row.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0);
        const bool customerRow = row.endsWith(QStringLiteral("=旧客户"));
        if (customerRow && !id.startsWith(QLatin1String("LS")))
            row.replace(QStringLiteral("=旧客户"), QStringLiteral("=新客户"));
        if (row.endsWith(QStringLiteral("=旧供货商")))
            row.replace(QStringLiteral("=旧供货商"), QStringLiteral("=新供货商"));
        expected.append(row);
    }
    EXPECT_EQ(names(), expected);
    // These fixed checks do not depend on the computed list, so a mistake in the loop above cannot
    // hide a renamed member.
    EXPECT_TRUE(names().contains(QStringLiteral("PJ_CK:LS1=会员")));
    EXPECT_TRUE(names().contains(QStringLiteral("StockChange:LS1=会员")));
    // Both old names begin with this character and the new ones do not contain it, so one search
    // covers all tables.
    EXPECT_FALSE(names().join(QLatin1Char(' ')).contains(QStringLiteral("旧")));
}

// The failure is forced in the middle of the rename by a trigger on one of its tables. Whatever
// was written before that point must be rolled back with it.
TEST_F(RenameTest, AFailedSaveLeavesEveryNameAsItWas)
{
    const QStringList before = names();
    // The trigger fires per updated row, so it needs the quotation GJ1 from the set-up; with no
    // matching row the save would go through.
    exec(QStringLiteral("create function no_quotations() returns trigger language plpgsql as $$ begin"
                        " raise exception 'refused'; end $$"));
    exec(QStringLiteral("create trigger no_quotations before update on Quotations for each row execute function"
                        " no_quotations()"));
    // The opening amount of 9 gives the save a document to write besides the rename. The party was
    // created with opening 0 and has none, so the count of 0 below shows that this write was
    // undone or not reached.
    CustomerInput c = Editing(Customer(QStringLiteral("00001"), QStringLiteral("旧客户"), M("9")));
    c.name = QStringLiteral("新客户");
    EXPECT_THROW(CustomerStore::Save(c), EDatabaseError);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where sm='期初建账'")), 0);
    // A transaction left open by the exception would take in the statements that follow, so Save
    // has to end it on this path too.
    EXPECT_FALSE(RmoHelper->InTransaction());
}

// Every round creates a customer and a supplier with the same code, adds one row that names the
// code, and tries to delete both. Each flag says whether that row must stop the deletion on its
// side.
TEST_F(PartyStoreTest, DeletionRefusedWhileAnythingNamesTheParty)
{
    struct Case {
        const char* what;
        const char* row; // names party "00002"
        bool blocksCustomer;
        bool blocksSupplier;
    };
    // The table alone does not settle who is blocked. In PJ_CK the counter receipt LS1 blocks
    // nobody, in TempSheet Zt picks the side, and a StockChange row blocks both sides whatever its
    // Zt.
    const Case cases[] = {
        {"customer receipt", "insert into PJ_CK(id,C_id,dj_zt,sm) values('SK20200101000000','00002',3,'收款')", true,
         false},
        {"sale", "insert into PJ_CK(id,C_id,dj_zt) values('CK1','00002',1)", true, false},
        {"counter receipt of a member", "insert into PJ_CK(id,C_id,dj_zt) values('LS1','00002',1)", false, false},
        {"supplier payment", "insert into PJ_RK(id,Provide_id,Dj_zt,Sm) values('FK20200101000000','00002',3,'付款')",
         false, true},
        {"quotation", "insert into Quotations(id,C_ID) values('GJ1','00002')", true, false},
        {"sales order", "insert into TempSheet(id,Zt,Provide_id) values('XD1',44,'00002')", true, false},
        {"pending repair order", "insert into TempSheet(id,Zt,Provide_id) values('T-1',6,'00002')", true, false},
        {"purchase order", "insert into TempSheet(id,Zt,Provide_id) values('CD1',22,'00002')", false, true},
        {"sale movement", "insert into StockChange(id,Zt,DW_ID) values('CK1',4,'00002')", true, true},
        {"purchase movement", "insert into StockChange(id,Zt,DW_ID) values('RK1',2,'00002')", true, true},
        {"receipt line", "insert into KhFk(Fk_ID,C_id) values('SK1','00002')", true, false},
        {"payment line", "insert into GhsFk(Fk_ID,Provide_id) values('FK1','00002')", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The opening documents and blocked parties of the round before are still there, and the
        // counts below cover whole tables.
        for (const char* t : {"CustomerBasic", "ProvideBasic", "PJ_CK", "PJ_RK", "Quotations", "TempSheet",
                              "StockChange", "KhFk", "GhsFk"})
            exec(QStringLiteral("delete from ") + QLatin1String(t));
        // An opening balance of 10 gives both parties an opening document. It names the party too,
        // yet must not count as a reason to refuse.
        saveOk(Customer(QStringLiteral("00002"), QStringLiteral("乙"), M("10")));
        saveOk(Supplier(QStringLiteral("00002"), QStringLiteral("乙"), M("10")));
        exec(QString::fromUtf8(c.row));
        // Delete returns nothing on success and the message on refusal. Both calls run before the
        // checks, so a row that blocks both sides must still be there after the first call.
        const auto customer = CustomerStore::Delete(QStringLiteral("00002"));
        const auto supplier = SupplierStore::Delete(QStringLiteral("00002"));
        EXPECT_EQ(customer.has_value(), c.blocksCustomer);
        EXPECT_EQ(supplier.has_value(), c.blocksSupplier);
        EXPECT_EQ(customer.value_or(QString()),
                  c.blocksCustomer ? QStringLiteral("该客户已经有往来账务，不能删除！") : QString());
        EXPECT_EQ(supplier.value_or(QString()),
                  c.blocksSupplier ? QStringLiteral("该供货商已经有往来账务，不能删除！") : QString());
        EXPECT_EQ(count(QStringLiteral("select count(*) from CustomerBasic")), c.blocksCustomer ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from ProvideBasic")), c.blocksSupplier ? 1 : 0);
        // The opening document goes with the party, and only it.
        EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where sm='期初建账'")), c.blocksCustomer ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_RK where Sm='期初建账'")), c.blocksSupplier ? 1 : 0);
        // A document in PJ_CK or PJ_RK that came from the case itself must outlive the deletions.
        // For LS1 both parties are gone and the receipt still has to be there, which gives 1.
        EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where coalesce(sm,'')<>'期初建账'")) +
                      count(QStringLiteral("select count(*) from PJ_RK where coalesce(Sm,'')<>'期初建账'")),
                  QString::fromUtf8(c.row).contains(QLatin1String("PJ_")) ? 1 : 0);
    }
}

} // namespace
