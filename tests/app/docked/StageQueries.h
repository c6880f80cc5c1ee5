#pragma once
// What the query, member, SMS, promotion and settings windows show, brought about as a shop has it
// and as its operator reaches it.
//
// The shop's data these windows read and the posted shop lacks, written through the program's own
// classes where it has them:
//   - the members in use (the second stays stopped), and a customer type the customers are of;
//   - counter sales to a member (the counter program writes them: copies of each posted sale under
//     an "LS" number), for the counter-sale query, the member consumption and the rankings;
//   - a transfer and a repair order with a part (the shop's own were undone or took no part);
//   - a goods received and not sold yet (the shop's goods may all have sold since their receipt);
//   - a bonus rule of stored value and a top-up by it, an income, messages sent, a buy-and-get
//     scheme with its gift, a price change, a quotation, the expense and income names, and the
//     registry of account sets listing the shop's own set (the only one: it cannot be deleted).
//
//     yytest::StageQueryData(names);             // once, after the shop is posted
//
// What the operator does in a window before its list shows anything: waits for the price table's
// copy and searches, asks for the lots already expired, looks a goods' lots up, opens an employee's
// commission from the summary, clears the goods a ranking opened the sales query with before the
// other pages, picks a ledger row of a document with goods, adds a goods line to a transfer (taken
// away again before the window closes, which would ask about it).
//
//     yytest::StageQueryWindow(window);           // a window or dialog as it opened
//     yytest::UnstageQueryWindow(window);         // before it is closed

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/db/ScriptRunner.h"
#include "core/sms/AutoSms.h"
#include "core/upgrade/AccountSetSchema.h"
#include "appkit/AccountsWindow.h"
#include "core/accounts/PartyAccounts.h"
#include "appkit/DocumentWindow.h"
#include "appkit/pickers/GoodsPicker.h"
#include "finance/analysis/CustomerAnalysis.h"
#include "finance/commission/CommissionWindows.h"
#include "finance/money/MoneyEntries.h"
#include "inventory/TransferPosting.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "masterdata/goods/GoodsRecord.h"
#include "masterdata/goodsadmin/TF_Sptj.h"
#include "members/stored/StoredValue.h"
#include "purchasing/ReceiptPosting.h"
#include "repair/QuotationStore.h"
#include "repair/RepairOrder.h"
#include "repair/RepairPosting.h"
#include "sales/promo/PromoStore.h"
#include "sales/promo/SchemeStore.h"
#include "tests/app/shoprun/Shop.h"
#include "tests/harness/TestCluster.h"
#include "tests/harness/Typing.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QPointer>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace yytest {

namespace stagequeries {

inline void Exec(const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    for (const auto& p : params)
        q.Param(p.first, p.second);
    q.ExecSQL();
}

inline QString Value(const QString& sql)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// The rows of `table` with id `from` again, with the columns of `changed` (lower case) bound to
// the values given; the table's generated key is left to the table.
inline void CopyRows(const QString& table, const QString& from, const QMap<QString, QString>& changed)
{
    TMyADOQuery c;
    c.SQL.Add(QStringLiteral("select column_name from information_schema.columns where table_schema = current_schema()"
                             " and table_name = :t and is_identity = 'NO' and coalesce(column_default, '') not like 'nextval%'"
                             " order by ordinal_position"));
    c.Param(QStringLiteral("t"), table);
    c.Open();
    QStringList columns, values;
    for (c.First(); !c.Eof(); c.Next()) {
        const QString column = c.Fields(0).AsString();
        columns << column;
        values << (changed.contains(column) ? QStringLiteral(":c_") + column : column);
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into %1 (%2) select %3 from %1 where id = :from")
                  .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    for (auto i = changed.begin(); i != changed.end(); ++i)
        q.Param(QStringLiteral("c_") + i.key(), i.value());
    q.Param(QStringLiteral("from"), from);
    q.ExecSQL();
}

// A counter sale to a member: the rows of posted sale `sale` again under number `number`.
inline void CounterSale(const QString& sale, const QString& number, const QString& member, const QString& name,
                        const QString& cashier)
{
    CopyRows(QStringLiteral("stockchange"), sale,
             {{QStringLiteral("id"), number}, {QStringLiteral("dw_id"), member}, {QStringLiteral("dw_name"), name},
              {QStringLiteral("u_name"), cashier}});
    CopyRows(QStringLiteral("pj_ck"), sale,
             {{QStringLiteral("id"), number}, {QStringLiteral("c_id"), member}, {QStringLiteral("c_name"), name},
              {QStringLiteral("u_name"), cashier}});
}

inline bool Is(QWidget* w, const char* cls)
{
    return w && w->inherits(cls);
}

template <class T>
T* Named(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

inline void TypeAndEnter(QLineEdit* e, const QString& text)
{
    if (!e || !e->isEnabled()) return;
    e->setFocus();
    e->selectAll();
    typeText(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace stagequeries

// The data, once after the shop is posted (its names as given to it).
inline void StageQueryData(const shoprun::ShopNames& names)
{
    using namespace stagequeries;
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        // The first member in use, the second stopped.
        Exec(QStringLiteral("update Member set M_State = case when M_ID = 'M1' then 0 else 1 end"));
        // The customers of a type of their own.
        Exec(QStringLiteral("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType)"
                            " values ('00000001', '00000002', '医院药房客户', 0, 1)"));
        Exec(QStringLiteral("update CustomerBasic set C_Type = '00000002'"));

        // Counter sales to the member in use: each posted sale again from the counter.
        TMyADOQuery sales;
        sales.SQL.Add(QStringLiteral("select p.id from PJ_CK p where p.Dj_zt = 1 and exists (select 1 from StockChange s"
                                     " where s.id = p.id and s.Zt = 4) order by p.id"));
        sales.Open();
        int n = 0;
        for (sales.First(); !sales.Eof(); sales.Next()) {
            const QString sale = sales.FieldByName("id").AsString();
            CounterSale(sale, QStringLiteral("LS") + sale.mid(2), QStringLiteral("M1"), names.members.value(0),
                        CurrentUserName);
            ++n;
        }
        EXPECT_GT(n, 0) << "no posted sale to copy from the counter: "
                        << Value(QStringLiteral("select string_agg(id || ':' || coalesce(Dj_zt, -1), ',') from PJ_CK")).toStdString();

        // A transfer of one of a lot's goods to another warehouse (the shop's own was undone at once).
        TMyADOQuery lot;
        lot.SQL.Add(QStringLiteral("select W_Name, P_ID from StockChange where T_SL >= 1 and coalesce(ph, '') = ''"
                                   " order by Auto_ID limit 1"));
        lot.Open();
        if (!lot.IsEmpty()) {
            const QString from = lot.FieldByName("W_Name").AsString();
            const QString to = names.warehouses.value(names.warehouses.value(0) == from ? 1 : 0);
            const QString id = NextDocumentNumber(DocumentSeries::Transfer, QDate::currentDate());
            docs::DocLine l;
            l.P_ID = lot.FieldByName("P_ID").AsString();
            l.sl = Currency::FromInt(1);
            docs::StageLine(id, CurrentUserName, l);
            inventory::TransferPosting post({id, QDate::currentDate(), from, to, names.employees.value(1)});
            const docs::PostingOutcome o = post.Post();
            EXPECT_TRUE(o.Ok()) << "the transfer: " << o.message.toStdString();
            if (!o.Ok()) docs::ClearStagedLines(id);
        }

        // A repair order of the second customer with a part from a lot and a service.
        TMyADOQuery part;
        part.SQL.Add(QStringLiteral("select W_Name, P_ID from StockChange where T_SL >= 2 and coalesce(ph, '') = ''"
                                    " and P_ID not like 'B%' order by Auto_ID desc limit 1"));
        part.Open();
        if (!part.IsEmpty()) {
            repair::RepairOrderHeader r;
            r.id = repair::NextRepairOrderNumber(QDate::currentDate(), now);
            r.date = QDate::currentDate();
            r.customerId = QStringLiteral("K2");
            r.customerName = names.customers.value(1);
            r.carNo = QStringLiteral("京A12345");
            r.warehouse = part.FieldByName("W_Name").AsString();
            r.employee = names.employees.value(0);
            r.settlement = names.accounts.value(0);
            r.pickUpDate = QDate::currentDate();
            r.userName = CurrentUserName;
            Exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name) values (:id, :p, 1, 15, :u)"),
                 {{QStringLiteral("id"), r.id}, {QStringLiteral("p"), part.FieldByName("P_ID").AsString()},
                  {QStringLiteral("u"), CurrentUserName}});
            Exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, ze, Personnel_Name, wx_zt, U_Name)"
                                " values (:id, 'R01', 1, 30, 30, :e, 1, :u)"),
                 {{QStringLiteral("id"), r.id}, {QStringLiteral("e"), names.employees.value(1)}, {QStringLiteral("u"), CurrentUserName}});
            repair::RepairAmounts a;
            a.SetParts(Currency::FromInt(15));
            a.SetLabour(Currency::FromInt(30));
            r.amounts = a.Values();
            repair::RepairPosting post(r, repair::RepairSettings{}, [](const QString&) { return true; });
            const docs::PostingOutcome o = post.Post();
            EXPECT_TRUE(o.Ok()) << "the repair order: " << o.message.toStdString();
            if (!o.Ok()) docs::ClearStagedLines(r.id);
        }

        // A bonus rule of stored value, and a top-up of the member in use by it.
        EXPECT_EQ(StoredValue::SaveRule({0, QStringLiteral("储值满一千元赠送一百元优惠活动"), QStringLiteral("1000"),
                                         QStringLiteral("100")}),
                  std::nullopt);
        StoredValue::TopUpInput in;
        in.memberId = QStringLiteral("M1");
        in.memberName = names.members.value(0);
        in.paid = *Currency::Parse(QStringLiteral("1234567890.12"));
        in.bonus = StoredValue::ProposeBonus(in.paid);
        in.account = names.accounts.value(1);
        in.remark = QStringLiteral("年度储值活动充值");
        EXPECT_EQ(StoredValue::Post(in, now), std::nullopt);

        // Messages sent to the member and a customer.
        AutoSms::Record({QStringLiteral("13988886666"), QStringLiteral("尊敬的会员，您本次消费1234567890.12元，谢谢惠顾！"),
                         names.members.value(0), QStringLiteral("会员消费"), CurrentUserName},
                        QStringLiteral("发送成功"), now);
        AutoSms::Record({QStringLiteral("010-88886666"), QStringLiteral("贵单位本月应收金额1234567890.12元，请及时结算。"),
                         names.customers.value(0), QStringLiteral("客户消费"), CurrentUserName},
                        QStringLiteral("发送失败：短信平台未登录"), now);

        // A buy-and-get scheme with its gift, and a price change of a goods.
        Promo::Scheme s;
        s.buyGoodsId = QStringLiteral("F1");
        s.buyQuantity = Currency::FromInt(2);
        s.limited = true;
        s.from = QDate::currentDate();
        s.to = QDate::currentDate().addDays(30);
        s.remark = QStringLiteral("店庆买二送一活动限门店会员参加");
        Promo::GiftLine g;
        g.goodsId = QStringLiteral("A1");
        g.quantity = Currency::FromInt(1);
        g.remark = QStringLiteral("赠品不可退换");
        s.gifts << g;
        Promo::SaveScheme(s, now);
        Promo::SingleSave p;
        p.goodsId = QStringLiteral("F2");
        p.categoryCode = Value(QStringLiteral("select P_Specifications from PartBasic where P_ID = 'F2'"));
        p.retailPrice = Currency::FromInt(1234567890);
        p.memberPrice = Currency::FromInt(1234567);
        p.discount = Currency::FromInt(1);
        p.specialPrice = Currency::FromInt(12);
        p.memberSpecialPrice = Currency::FromInt(11);
        Promo::SaveSingle(p, now);

        // A quotation for the second customer: a part and a service.
        repair::QuotationHeader h;
        h.id = repair::NextQuotationNumber(QDate::currentDate(), now);
        h.date = QDate::currentDate();
        h.customerId = QStringLiteral("K2");
        h.customerName = names.customers.value(1);
        h.linkman = names.employees.value(0);
        h.tel = QStringLiteral("021-66668888");
        h.carNo = QStringLiteral("京A12345");
        h.fault = QStringLiteral("发动机异响且怠速不稳需全面检查");
        h.handler = names.employees.value(0);
        Exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, T_P_Unit, U_Name) values (:id, 'F1', 2, 15, '盒', :u)"),
             {{QStringLiteral("id"), h.id}, {QStringLiteral("u"), CurrentUserName}});
        Exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, ze, Personnel_Name, wx_zt, U_Name)"
                            " values (:id, 'R01', 1, 30, 30, :e, 1, :u)"),
             {{QStringLiteral("id"), h.id}, {QStringLiteral("e"), names.employees.value(1)}, {QStringLiteral("u"), CurrentUserName}});
        repair::SaveQuotation(h);

        // The expense and income names the shop's entries carry.
        for (const QString& name : {QStringLiteral("门店房租及物业管理费"), QStringLiteral("房租")})
            EXPECT_EQ(finance::SaveItemName(finance::MoneyKind::Expense, {0, name, QStringLiteral("每月初按合同支付")}), QString());
        for (const QString& name : {QStringLiteral("废品收入"), QStringLiteral("药品包装回收及废品处理收入")})
            EXPECT_EQ(finance::SaveItemName(finance::MoneyKind::Income, {0, name, QString()}), QString());
        // An income of the day under the long name.
        finance::MoneyEntry e;
        e.item = QStringLiteral("药品包装回收及废品处理收入");
        e.amount = *Currency::Parse(QStringLiteral("1234567890.12"));
        e.date = QDate::currentDate();
        e.handler = names.employees.value(0);
        e.account = names.accounts.value(1);
        e.remark = QStringLiteral("季度废品回收款");
        finance::SaveEntry(finance::MoneyKind::Income, e, now);

        // A goods newly listed, received from the second supplier and not sold yet: the sales
        // tracking lists it whatever the time of day (the shop's goods may all have sold since
        // their last receipt, or sold only seconds before it).
        Goods::GoodsRecord fresh;
        fresh.P_ID = QStringLiteral("N1");
        fresh.P_Name = QStringLiteral("维生素C咀嚼片儿童水果口味新装");
        fresh.P_Unit = QStringLiteral("盒");
        fresh.P_Type = QStringLiteral("0.25g*24粒");
        fresh.P_Specifications = QStringLiteral("A1");
        fresh.P_RetailPrice = *Currency::Parse(QStringLiteral("12.34"));
        fresh.PH_YN = false;
        EXPECT_EQ(Goods::SaveGoods(fresh, true, std::nullopt, false), Goods::SaveOutcome::Saved);
        purchasing::ReceiptHeader rk;
        rk.id = NextDocumentNumber(DocumentSeries::Receipt, QDate::currentDate());
        docs::DocLine line;
        line.P_ID = fresh.P_ID;
        line.sl = Currency::FromInt(6);
        line.dj = Currency::FromInt(8);
        docs::StageLine(rk.id, CurrentUserName, line);
        rk.date = QDate::currentDate();
        rk.SupplierId = QStringLiteral("S2");
        rk.SupplierName = names.suppliers.value(1);
        rk.W_Name = names.warehouses.value(1);
        rk.Personnel_Name = names.employees.value(1);
        rk.Settlement = names.accounts.value(0);
        rk.due = rk.paid = Currency::FromInt(48);
        purchasing::ReceiptPosting receipt(rk);
        receipt.SetManualCostCallback([](const docs::ManualCostRequest& m) -> std::optional<Currency> { return m.preset; });
        const docs::PostingOutcome posted = receipt.Post();
        EXPECT_TRUE(posted.Ok()) << "the receipt of a goods not sold yet: " << posted.message.toStdString();
        if (!posted.Ok()) docs::ClearStagedLines(rk.id);
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "staging the queries' data: " << e.Message().toStdString();
    }

    // The registry of account sets: the shop's own set, the only one (it cannot be deleted).
    if (DM && !DM->ADObasicDB.isOpen()) {
        const QString db = QSqlDatabase::database(kMainConnection, false).databaseName();
        DM->ADObasicDB = TestCluster::Instance().Connect(QStringLiteral("yy_stage_registry"), db);
        QStringList errors;
        EXPECT_TRUE(RunScriptMemo(DM->ADObasicDB, SchemaFileText(QStringLiteral("registry/DBSet.sql")), &errors))
            << errors.join(u'\n').toStdString();
        QSqlQuery q(DM->ADObasicDB);
        q.prepare(QStringLiteral("insert into DBSet (DB_Name, rq, DB_Bz, S_Name, DB_ZT) values (?, ?, ?, ?, 1)"));
        q.addBindValue(QStringLiteral("北京同仁堂康宁大药房连锁旗舰店"));
        q.addBindValue(today);
        q.addBindValue(QStringLiteral("总店二零二六年度经营账套"));
        q.addBindValue(db);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
}

// On an accounts window's ledger, the row of a document with goods (a payment has none): its
// lines; one a payment settled part of first, whose "付款过程" ("收款过程") lists it. A query again
// puts the ledger back on its first row: chosen again before the window's controls are used.
inline void ChooseLedgerRow(QWidget* c)
{
    auto* a = qobject_cast<TAccountsWindow*>(c);
    if (!a && c) a = c->findChild<TAccountsWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!a || !a->LinesGrid) return;
    const int was = a->CurrentPage();
    a->ShowPage(TAccountsWindow::Ledger);
    a->RunPage(TAccountsWindow::Ledger);
    DataGrid* ledger = a->Page(TAccountsWindow::Ledger).grid;
    TMyADOQuery* rows = a->Page(TAccountsWindow::Ledger).query;
    const auto paidOn = [&](int r) {
        if (!rows || !rows->Active() || r >= rows->RecordCount()) return false;
        rows->SetRecNo(r + 1);
        TMyADOQuery history;
        accounts::PreparePaymentHistory(a->SideOf(), rows->FieldByName("id").AsString(), history);
        history.Open();
        return !history.IsEmpty();
    };
    int chosen = -1;
    for (int r = 0; ledger && r < ledger->RowCount(); ++r) {
        ledger->SetCurrentSourceRow(r);
        if (a->LinesGrid->RowCount() == 0) continue;
        if (chosen < 0) chosen = r;
        if (paidOn(r)) {
            chosen = r;
            break;
        }
    }
    if (ledger && chosen >= 0) {
        ledger->SetCurrentSourceRow(chosen);
        rows->SetRecNo(chosen + 1);
    }
    a->ShowPage(was);
}

// What the operator does in window (or dialog) `w` before its lists show anything.
inline void StageQueryWindow(QWidget* w)
{
    using namespace stagequeries;
    if (!w) return;
    // A window shown in a frame of its own: the window in it.
    QList<QWidget*> candidates{w};
    for (QWidget* inner : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!inner->isWindow()) candidates << inner;
    for (QWidget* c : candidates) {
        try {
            if (auto* t = qobject_cast<TF_Sptj*>(c)) {
                // The copy the price table is built on (shortly after the window shows), then every goods.
                QPointer<TF_Sptj> held = t;
                if (!t->CopyReady()) {
                    EXPECT_TRUE(QTest::qWaitFor([held] { return !held || held->CopyReady(); }, 10000))
                        << "the price table's copy was not built";
                }
                if (held && held->CopyReady() && held->Grid->RowCount() == 0) held->RunQuery();
            } else if (Is(c, "TF_KC_Yxq")) {
                // "所有已到期的药品".
                if (auto* b = Named<QAbstractButton>(c, "RadioButton2")) b->click();
            } else if (Is(c, "TF_Remind")) {
                if (auto* b = Named<QAbstractButton>(c, "RadioButton6")) b->click();
                if (auto* b = Named<QAbstractButton>(c, "Button6")) b->click();
            } else if (Is(c, "TF_S_XS_TH") && c != w) {
                // Opened from a ranking's goods: its lines first; the goods' name cleared, the other
                // pages list the period's documents.
                if (auto* e = Named<QLineEdit>(c, "AdvEdit1")) e->clear();
            } else if (auto* a = qobject_cast<TAccountsWindow*>(c); a && a->LinesGrid) {
                ChooseLedgerRow(a);
            } else if (auto* p = dynamic_cast<TGoodsPicker*>(c)) {
                // A goods picker opened with its list empty (the repair order's parts): its search,
                // the goods out of stock shown too.
                if (p->DBGridEh1->RowCount() == 0) {
                    if (p->CheckBox1->isChecked()) p->CheckBox1->setChecked(false);
                    p->SpeedButton6Click();
                }
                // The goods history page shows the goods the list stands on: the operator goes down
                // the list to goods that moved so (sold, returned) before.
                for (int r = 0; r < p->DBGridEh1->RowCount() && p->DBGridEh4->RowCount() == 0; ++r)
                    p->DBGridEh1->SetCurrentSourceRow(r);
            } else if (auto* t = c->findChild<analysis::TrackingBar*>(); t && t->isVisibleTo(c)) {
                // Every customer of the shop bought today: none is out of touch yet. The customers
                // by what they bought: a total above 0.
                t->ComboBox1->setCurrentIndex(1);
                t->ComboBox2->setCurrentIndex(int(analysis::Comparison::Greater));
                t->Edit1->setText(QStringLiteral("0"));
                for (QPushButton* b : c->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("查询") && b->isVisible() && b->isEnabled()) {
                        b->click();
                        break;
                    }
            } else if (Is(c, "TF_GSP_Phxf")) {
                TypeAndEnter(Named<QLineEdit>(c, "AdvEdit1"), QStringLiteral("F1"));
            } else if (auto* m = qobject_cast<finance::TF_tcmx*>(c); m && m->Employee().isEmpty()) {
                // The commission summary's row of the salesman, opened.
                const QString employee = Value(QStringLiteral("select Personnel_Name from StockChange where Zt = 4"
                                                              " and coalesce(Personnel_Name, '') <> '' order by Auto_ID limit 1"));
                m->Open(QDate::currentDate(), QDate::currentDate(), employee);
            } else if (auto* d = dynamic_cast<TDocumentWindow*>(c); d && Is(c, "TF_KC_Change") && d->LineCount() == 0) {
                docs::DocLine l;
                l.P_ID = QStringLiteral("F1");
                l.sl = Currency::FromInt(1);
                d->Sheet().AddLine(l);
                d->OpenLines(-1);
            }
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << "staging in " << c->objectName().toStdString() << ": " << e.Message().toStdString();
        }
    }
}

// Undoes what StageQueryWindow staged that the window would ask about when it is closed: the
// goods line of a transfer.
inline void UnstageQueryWindow(QWidget* w)
{
    using namespace stagequeries;
    if (!w) return;
    QList<QWidget*> candidates{w};
    for (QWidget* inner : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!inner->isWindow()) candidates << inner;
    for (QWidget* c : candidates)
        if (auto* d = dynamic_cast<TDocumentWindow*>(c); d && Is(c, "TF_KC_Change") && d->LineCount() > 0) {
            docs::ClearStagedLines(d->Sheet().Number());
            d->OpenLines(-1);
        }
}

} // namespace yytest
