// Reprints of posted documents through the shipped templates: fixture rows rendered to PDF and read
// back with pdftotext; signs, balance texts, capitals, archive twins, the dispatch of the callers' keys,
// a missing template, and the label run.

#include "core/Kinds.h"
#include "core/dm/Globals.h"
#include "core/dm/ReportData.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "printing/DocumentPrint.h"
#include "printing/LabelPrint.h"
#include "printing/PrintRoutines.h"
#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/PdfText.h"
#include "tests/printing/PrintRoutinesInstalled.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Printing::DocKind;
using Printing::KeyKind;

namespace {

// Runs posted documents and labels from database rows to rendered pages and checks what comes out.
// A test inserts its rows, calls a print routine, and the interceptor set in SetUp takes the
// finished report in place of a preview or printer. It leaves the output mode in m_modes, the
// rendered pages in m_doc and the report with its variables and linked rows in m_report. These
// hold the latest print, so a test must look at them before it prints again. Wording is checked in
// the PDF text, single cells in the page texts, and values that may not show on paper through the
// report's variables.
class DocumentPrintTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The home folder is set before the templates are installed, so the shipped files land in
        // the temporary folder, where a test may delete or overwrite them.
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        Printing::InstallDefaultTemplates();
        CompanyName = QStringLiteral("康民大药房");
        CompanyAddress = QStringLiteral("解放路1号");
        CompanyTel = QStringLiteral("0571-88886666");
        // The report is rendered inside the callback and also copied, because the reference
        // belongs to the print routine and the checks run after that routine has returned.
        // Returning true tells the caller that the output was handled.
        m_previous = ReportOutput::SetInterceptor([this](Report& r, ReportOutput::Mode mode, const QString&) {
            m_modes << mode;
            m_doc = r.Render();
            m_report = r;
            return true;
        });
        goods(QStringLiteral("YP001"), QStringLiteral("阿莫西林胶囊"), QStringLiteral("0.25g*24粒"));
        goods(QStringLiteral("YP002"), QStringLiteral("维生素C片"), QStringLiteral("100片"));
        // The name is bound as a parameter, since its quote would end an SQL literal; with its
        // brackets it must reach the page unchanged. The balance of -50 means money paid ahead,
        // which the sale prints as "客户预付：50.00".
        exec("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Address, C_Money) values "
             "('K001', :v0, '王五', '13800000000', '西湖区', -50)",
             {QStringLiteral("O'Brien [x] '[]")});
        exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Linkman, Provide_Money) values "
             "('G001', '华东医药', '赵六', 120)");
    }
    void TearDown() override
    {
        // The lambda holds this fixture's address, so the earlier interceptor must be back before
        // the object is destroyed. The company fields are globals and would otherwise carry over
        // into the next suite.
        ReportOutput::SetInterceptor(m_previous);
        CompanyName.clear();
        CompanyAddress.clear();
        CompanyTel.clear();
        DbTest::TearDown();
    }

    void goods(const QString& id, const QString& name, const QString& type)
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Type, P_Unit) values (:v0, :v1, :v2, '盒')", {id, name, type});
    }
    // Inserts one stock movement: dj is the unit price, sl the signed quantity and dzl the
    // discount factor. Goods going out to a customer are given as positive sl with zt 4, and a
    // return as negative sl with zt 5.
    void line(const QString& table, const QString& id, int zt, const QString& pid, const QString& dj, const QString& sl,
              const QString& dzl = QStringLiteral("1"), const QString& ztsm = {}, const QString& wh = QStringLiteral("总仓"))
    {
        // SQL cannot bind a table name, so it is put in as text, which lets the same helper fill
        // StockChange and Del_StockChange. The closing wx_zt of 0 marks a goods line; the repair
        // test writes its service line, with 1, by hand.
        exec(QStringLiteral("insert into %1 (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, dzl, Date_Time, U_Name, Personnel_Name, wx_zt) "
                            "values (:v0, :v1, :v2, :v3, :v4, :v5, :v6, :v7, '2026-12-01 09:30:00', 'admin', '张三', 0)")
                 .arg(table),
             {id, zt, ztsm, pid, wh, dj, sl, dzl});
    }

    // Prints and returns the PDF's text; the rendered document stays in m_doc.
    QString print(DocKind kind, bool archive, const QString& id)
    {
        // Clearing first lets a caller compare m_modes with exactly the output of this one print.
        m_modes.clear();
        // This is a soft check: if the print fails, m_doc still holds the previous document and
        // the text returned below is that older one's.
        EXPECT_TRUE(Printing::PrintDocument(kind, archive, id));
        const QString pdf = m_home.filePath("out.pdf");
        QString error;
        EXPECT_TRUE(m_doc.WritePdf(pdf, &error)) << error.toStdString();
        return yytest::PdfText(pdf);
    }
    // Gathers the strings of all pages into one list. A contains() on the list compares whole
    // strings, so "3" matches a cell that holds just 3, whereas contains() on the PDF text would
    // also find it inside a longer number.
    QStringList texts() const
    {
        QStringList all;
        for (int i = 0; i < m_doc.PageCount(); ++i) all << m_doc.PageTexts(i);
        return all;
    }

    QTemporaryDir m_home;
    ReportOutput::Interceptor m_previous;
    QList<ReportOutput::Mode> m_modes;
    ReportDocument m_doc;
    Report m_report;
};

} // namespace

TEST_F(DocumentPrintTest, SalePrintsHeaderLinesTotalsAndANameAsTyped)
{
    exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, yfk_je, Personnel_Name, "
         "Settlement, U_Name, bz, dj_zt) values ('CK20261201001', '2026-12-01 09:30:00', 'K001', :v0, '总仓', 'FP01', "
         "1000, 900, 0, 0, '张三', '现金', 'admin', '老顾客', 1)",
         {QStringLiteral("O'Brien [x] '[]")});
    // The factor counts in the amount: 25 x 20 x 2 = 1000, which agrees with YS_je on the header.
    // The second line has quantity 0 and so adds nothing.
    line("StockChange", "CK20261201001", 4, "YP001", "25", "20", "2");
    line("StockChange", "CK20261201001", 4, "YP002", "5", "0");
    const QString pdf = print(DocKind::Sale, false, "CK20261201001");
    // A print called without a mode goes to the preview.
    ASSERT_EQ(m_modes, QList<ReportOutput::Mode>{ReportOutput::Mode::Preview});
    for (const char* s : {"康民大药房", "销售单", "客户：O'Brien [x] '[]", "单号：CK20261201001", "日期：2026-12-01",
                          "阿莫西林胶囊", "0.25g*24粒", "1000.00", "应收金额：1000.00", "大写：壹仟元整",
                          "实收金额：900.00", "客户预付：50.00", "发票号：FP01", "备注：老顾客", "经办人：张三"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
    // yfk_je is 0, so the deduction text is empty as a variable and its caption does not appear on
    // the page either.
    EXPECT_FALSE(pdf.contains(QStringLiteral("预付款扣除")));
    EXPECT_EQ(m_report.Variable("客户欠款"), "客户预付：50.00");
    EXPECT_EQ(m_report.Variable("预付款扣除"), "");
    // Still owed on this sale: 1000 due less 900 received, with no discount and no deduction,
    // gives 100.00. It is separate from the customer's running balance checked above.
    EXPECT_EQ(m_report.Variable("欠款金额"), "100.00");
    EXPECT_EQ(m_report.Variable("单位地址"), "解放路1号");
}

TEST_F(DocumentPrintTest, ReturnsPrintPositiveAmountsAndTheDiscountFactor)
{
    // A return is stored with negative amounts and a negative quantity: -30 on the header, and 10
    // x -3 on the line. The paper turns both signs, so 3 and 30.00 are expected and "-30" must
    // appear nowhere.
    exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, yfk_je, U_Name, dj_zt) values "
         "('XT001', '2026-12-02 10:00:00', 'K001', '客户甲', '总仓', -30, -30, 0, 0, 'admin', 2)");
    line("StockChange", "XT001", 5, "YP002", "10", "-3");
    const QString pdf = print(DocKind::SalesReturn, false, "XT001");
    EXPECT_TRUE(pdf.contains(QStringLiteral("销售退货单")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("应付金额：30.00"))) << pdf.toStdString();
    const QStringList t = texts();
    EXPECT_TRUE(t.contains("3"));
    EXPECT_TRUE(t.contains("30.00"));
    EXPECT_FALSE(pdf.contains(QStringLiteral("-30")));

    // A return line with a discount factor: its amount is dj x -sl x dzl, live and from the archive alike.
    exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, dj_zt) values "
         "('XT002', '2026-12-02', 'K001', '客户甲', -24, -24, 0, 0, 2)");
    // Worked amount: 10 x 3 x 0.8 = 24.00. Leaving out the factor would give 30.00, the figure of
    // the return before it.
    line("StockChange", "XT002", 5, "YP002", "10", "-3", "0.8");
    print(DocKind::SalesReturn, false, "XT002");
    EXPECT_TRUE(texts().contains("24.00"));
    // The archive header names its partner columns dw_id and dw_Name instead of C_id and C_Name,
    // and its lines lie in Del_StockChange. The printed variables must keep the same names for
    // both sources.
    exec("insert into Del_PJ (id, Date_Time, dw_id, dw_Name, YS_je, SS_je, YH_je, yfk_je, dj_zt) values "
         "('XT002', '2026-12-02', 'K001', '客户甲', -24, -24, 0, 0, 2)");
    line("Del_StockChange", "XT002", 5, "YP002", "10", "-3", "0.8");
    print(DocKind::SalesReturn, true, "XT002");
    EXPECT_TRUE(texts().contains("24.00"));
    // An archived print leaves the balance text empty, although customer K001 still has -50 in
    // CustomerBasic.
    EXPECT_EQ(m_report.Variable("客户欠款"), "");
    EXPECT_EQ(m_report.Variable("客户"), "客户甲");
    EXPECT_EQ(m_report.Variable("应付金额"), "24.00");
}

TEST_F(DocumentPrintTest, PurchaseBalancesAndPrepaymentDeduction)
{
    // The amount still owed is 500 - 300 - 0 - 50 = 150.00: the prepayment used is taken off along
    // with the money paid. The line gives the same 500 as 12.5 x 40.
    exec("insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, W_Name, YF_je, SF_je, YH_je, yfk_je, U_Name, Dj_zt) "
         "values ('RK001', '2026-12-03', 'G001', '华东医药', '总仓', 500, 300, 0, 50, 'admin', 1)");
    line("StockChange", "RK001", 1, "YP001", "12.5", "40");
    const QString pdf = print(DocKind::PurchaseReceipt, false, "RK001");
    for (const char* s : {"采购入库单", "供货商：华东医药", "应付金额：500.00", "大写：伍佰元整", "我方欠款：120.00",
                          "预付款扣除：50.00", "欠款金额：150.00"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
    // Turning the supplier's balance negative changes the wording as well as the sign: 120 printed
    // as "我方欠款：120.00", and -20 prints as "我方预付：20.00".
    exec("update ProvideBasic set Provide_Money = -20");
    // The same receipt is printed as a return on purpose. The kind passed in, not the row's Dj_zt,
    // decides the treatment, so the positive 500 comes out as -500.00.
    print(DocKind::PurchaseReturn, false, "RK001");
    EXPECT_EQ(m_report.Variable("供货商欠款"), "我方预付：20.00");
    EXPECT_EQ(m_report.Variable("应收金额"), "-500.00");
}

TEST_F(DocumentPrintTest, ReceiptsAndPaymentsBindTheirOwnRow)
{
    // A receipt keeps its amount in SS of PJ_CK and a payment in SF of PJ_RK, both with document
    // state 3. Having one of each in the database shows that each kind reads its own table.
    exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, SS, Personnel_Name, Settlement, U_Name, bz, dj_zt) values "
         "('SK001', '2026-12-04 11:00:00', 'K001', '客户甲', 1000, '张三', '转账', 'admin', '货款', 3)");
    exec("insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, SF, U_Name, Dj_zt) values "
         "('FK001', '2026-12-04', 'G001', '华东医药', 250.5, 'admin', 3)");
    QString pdf = print(DocKind::CustomerReceipt, false, "SK001");
    for (const char* s : {"收款单", "单号：SK001", "金额小写", "￥1000.00", "壹仟元整", "收款单位：康民大药房", "客户甲", "货款"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
    // For a receipt the customer is the payer and the own company the payee; the supplier payment
    // below swaps the roles, with the company paying.
    EXPECT_EQ(m_report.Variable("付款单位"), "客户甲");
    // The time of day, 11:00:00, is dropped from the printed date.
    EXPECT_EQ(m_report.Variable("收款日期"), "2026-12-04");
    pdf = print(DocKind::SupplierPayment, false, "FK001");
    EXPECT_TRUE(pdf.contains(QStringLiteral("单号：FK001"))) << pdf.toStdString();   // not the receipt's row
    EXPECT_EQ(m_report.Variable("付款单位"), "康民大药房");
    EXPECT_EQ(m_report.Variable("收款单位"), "华东医药");
    EXPECT_EQ(m_report.Variable("金额小写"), "￥250.50");
    // 250.5 ends in "伍角" without the closing "整" that whole amounts such as 壹仟元整 carry.
    EXPECT_EQ(m_report.Variable("金额大写"), "贰佰伍拾元伍角");
    EXPECT_EQ(m_report.Variable("付款日期"), "2026-12-04");
}

TEST_F(DocumentPrintTest, TransferLossRepairAndQuotation)
{
    // One transfer is two movements: 8 with +5 at the receiving warehouse and 7 with -5 at the
    // sending one. The incoming row is inserted first, so insertion order cannot be what tells
    // sender from receiver.
    line("StockChange", "DB001", 8, "YP001", "10", "5", "1", "调拔入库", "门店");
    line("StockChange", "DB001", 7, "YP001", "10", "-5", "1", "调拔出库", "总仓");
    QString pdf = print(DocKind::Transfer, false, "DB001");
    EXPECT_TRUE(pdf.contains(QStringLiteral("发货仓库：总仓"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("收货仓库：门店")));
    // The two movements are the same goods seen from both ends, so the sheet must list them as one
    // line and not two.
    EXPECT_EQ(m_report.Link("1")->RowCount(), 1);

    // A loss is posted with a negative quantity but prints as 2 pieces worth 4 x 2 = 8.00.
    line("StockChange", "BS001", 9, "YP002", "4", "-2");
    pdf = print(DocKind::Loss, false, "BS001");
    EXPECT_TRUE(pdf.contains(QStringLiteral("报损仓库：总仓")));
    EXPECT_TRUE(texts().contains("8.00"));
    EXPECT_TRUE(texts().contains("2"));

    // The service line's fee was changed by hand from rate x hours (30 x 1.5) to 50: the fee posted prints.
    exec("insert into RepairBasic (R_ID, R_Name) values ('R01', '更换机油')");
    // The total of 130 is made up of 60 for the part, 50 for the service and 20 in other costs.
    // With 40 received, 90.00 remains owed.
    exec("insert into PJ_CK (id, Date_Time, C_ID, C_Name, CarNO, YS_je, SS_je, YH_je, yfk_je, Other_je, dj_zt) values "
         "('WX001', '2026-12-05', 'K001', '客户甲', '浙A12345', 130, 40, 0, 0, 20, 4)");
    line("StockChange", "WX001", 6, "YP001", "60", "1");
    // A service line shares the table with goods lines: wx_zt 1 marks it, P_ID holds the code from
    // RepairBasic, Sl the hours and ze the fee as posted.
    exec("insert into StockChange (id, Zt, P_ID, Dj, Sl, ze, wx_zt, Personnel_Name_wx) values "
         "('WX001', 6, 'R01', 30, 1.5, 50, 1, '李师傅')");
    pdf = print(DocKind::Repair, false, "WX001");
    for (const char* s : {"维修单", "车牌号码：浙A12345", "更换机油", "李师傅", "阿莫西林胶囊", "其它费用：20.00",
                          "费用合计：130.00", "壹佰叁拾元整", "欠款金额：90.00"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
    EXPECT_TRUE(texts().contains("50.00")) << texts().join(u'|').toStdString();
    EXPECT_FALSE(texts().contains("45.00")) << "rate x hours is not the fee";

    // Each row repeats the quotation's head fields beside its own line. WX_ZT sends a row to link
    // 1 when it is 0 (goods) and to link 2 when it is 1 (service). The null estimates on the
    // service row must not spoil the total.
    exec("insert into Quotations (id, Date_Time, C_ID, C_Name, CarNO, Fault, Other_je, PJ_je, WX_je, P_ID, P_Name, dj, sl, "
         "zje, WX_ZT, bz, P_bz) values ('GJ001', '2026-12-06', 'K001', '客户甲', '浙A1', '异响', 120, 100, 50, 'YP001', "
         "'刹车片', 50, 2, 100, 0, '整单备注', '前轮'), ('GJ001', '2026-12-06', 'K001', '客户甲', '浙A1', '异响', 120, null, "
         "null, 'R01', '检查', 50, 1, 50, 1, '整单备注', '底盘')");
    // The estimates are on the part row only.
    pdf = print(DocKind::Quotation, false, "GJ001");
    // Each line prints its own remark, not the quotation's.
    for (const auto& [link, remark] : {std::pair{"1", "前轮"}, std::pair{"2", "底盘"}}) {
        const auto rows = m_report.Link(QString::fromLatin1(link));
        // The test stops here on a missing link, because the next checks dereference it.
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->RowCount(), 1);
        EXPECT_EQ(rows->Value(0, rows->FieldIndex(QStringLiteral("bz"))).toString(), QString::fromUtf8(remark));
    }
    EXPECT_EQ(m_report.Variable("其它费用"), "120");
    // Other costs stand on both rows but count once: 120 + 100 + 50 = 270. Adding them per row
    // would give 390.
    EXPECT_EQ(m_report.Variable("费用小写"), "270");
    // The trailing space matters: it tells "120" from "120.00", since a quotation prints this
    // figure without decimals while the repair sheet prints "20.00".
    EXPECT_TRUE(pdf.contains(QStringLiteral("其它费用：120 "))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("刹车片")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("检查")));
}

TEST_F(DocumentPrintTest, AnUnknownIdPrintsZeroAmounts)
{
    // An id without rows is no error: the print succeeds with empty names and amounts of 0.00. A
    // balance of zero takes the wording for a debt, not the one for a prepayment.
    const QString pdf = print(DocKind::Sale, false, "NOSUCH");
    EXPECT_TRUE(pdf.contains(QStringLiteral("应收金额：0.00"))) << pdf.toStdString();
    EXPECT_EQ(m_report.Variable("客户欠款"), "客户欠款：0.00");
    EXPECT_EQ(m_report.Variable("客户"), "");
    print(DocKind::PurchaseReceipt, false, "NOSUCH");
    EXPECT_EQ(m_report.Variable("供货商欠款"), "我方欠款：0.00");
    EXPECT_EQ(m_report.Variable("欠款金额"), "0.00");
}

TEST_F(DocumentPrintTest, AMissingTemplateIsNamedAndNothingPrints)
{
    const QString file = Printing::ReportTemplatePath("xsd");
    ASSERT_TRUE(QFile::remove(file));
    // The script must exist before the print call, because it answers the message box that would
    // otherwise wait for a user.
    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    m_modes.clear();
    // An id without rows would still print, as the test above shows, so the refusal here comes
    // from the missing template.
    EXPECT_FALSE(Printing::PrintDocument(DocKind::Sale, false, "CK1"));
    EXPECT_TRUE(m_modes.isEmpty());
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.texts()[0].contains(file)) << script.texts()[0].toStdString();
    // Installing again brings the shipped file back but leaves a changed one alone.
    QFile changed(Printing::ReportTemplatePath("skd"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    // These are 11 bytes, newline included, and the size check below relies on that number: a
    // template written over by the second installation would not keep it.
    changed.write("yyreport 1\n");
    changed.close();
    Printing::InstallDefaultTemplates();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFileInfo(changed.fileName()).size(), 11);
}

// Needs no fixture, as TargetOf works from the key and value alone.
TEST(PrintDispatch, CallersKeysLeadToTheirKinds)
{
    using K = DocKind;
    // The same number means different documents depending on the key: 4 is a sale as a movement, a
    // repair as a customer document and nothing as a supplier document. Movements 7 and 8 are the
    // two ends of a transfer and lead to one sheet. With prefixes the start of the number decides,
    // so the length of the rest does not matter.
    const struct { KeyKind key; QVariant value; std::optional<K> kind; bool archive; } cases[] = {
        {KeyKind::MovementKind, 1, K::PurchaseReceipt, false}, {KeyKind::MovementKind, 2, K::PurchaseReceipt, false},
        {KeyKind::MovementKind, 3, K::PurchaseReturn, false},  {KeyKind::MovementKind, 4, K::Sale, false},
        {KeyKind::MovementKind, 5, K::SalesReturn, false},     {KeyKind::MovementKind, 6, K::Repair, false},
        {KeyKind::MovementKind, 7, K::Transfer, false},        {KeyKind::MovementKind, 8, K::Transfer, false},
        {KeyKind::MovementKind, 9, K::Loss, false},            {KeyKind::MovementKind, 10, K::Overflow, false},
        {KeyKind::MovementKind, 11, std::nullopt, false},      {KeyKind::MovementKind, 14, std::nullopt, false},
        {KeyKind::CustomerDocKind, 1, K::Sale, false},         {KeyKind::CustomerDocKind, 2, K::SalesReturn, false},
        {KeyKind::CustomerDocKind, 3, K::CustomerReceipt, false}, {KeyKind::CustomerDocKind, 4, K::Repair, false},
        {KeyKind::SupplierDocKind, 1, K::PurchaseReceipt, false}, {KeyKind::SupplierDocKind, 2, K::PurchaseReturn, false},
        {KeyKind::SupplierDocKind, 3, K::SupplierPayment, false}, {KeyKind::SupplierDocKind, 4, std::nullopt, false},
        {KeyKind::NumberPrefix, "RK2026", K::PurchaseReceipt, false}, {KeyKind::NumberPrefix, "CT01", K::PurchaseReturn, false},
        {KeyKind::NumberPrefix, "CK01", K::Sale, false},       {KeyKind::NumberPrefix, "XT01", K::SalesReturn, false},
        {KeyKind::NumberPrefix, "WX01", K::Repair, false},     {KeyKind::NumberPrefix, "BS01", K::Loss, false},
        {KeyKind::NumberPrefix, "BY01", K::Overflow, false},   {KeyKind::NumberPrefix, "SK01", std::nullopt, false},
        {KeyKind::NumberPrefix, "DB01", K::Transfer, false},   {KeyKind::NumberPrefix, "GJ2026121510-0001", K::Quotation, false},
        {KeyKind::ArchiveMovementKind, 4, K::Sale, true},      {KeyKind::ArchiveMovementKind, 6, K::Repair, true},
        {KeyKind::ArchiveMovementKind, 10, K::Overflow, true}, {KeyKind::ArchiveMovementKind, 12, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto t = Printing::TargetOf(c.key, c.value);
        ASSERT_EQ(t.has_value(), c.kind.has_value()) << c.value.toString().toStdString();
        // Cases without a target end here, so the archive value in their table rows is not
        // compared.
        if (!t) continue;
        EXPECT_EQ(t->kind, *c.kind) << c.value.toString().toStdString();
        EXPECT_EQ(t->archive, c.archive);
    }
}

TEST_F(DocumentPrintTest, LabelsFillFromTheBufferAndLargeRunsAreRefused)
{
    // The buffer is filled from index 1, while the report asks for rows from 0: row 1 reads entry
    // 2, hence "标签药品2" below. An unknown field name yields an empty string.
    for (int i = 1; i <= 3; ++i) {
        LabelBuffer[i] = TM_Record{};
        LabelBuffer[i].P_Name = QStringLiteral("标签药品%1").arg(i);
        LabelBuffer[i].P_Tm = QStringLiteral("690123456789%1").arg(i);
        LabelBuffer[i].P_RetailPrice = QStringLiteral("12.50");
        LabelBuffer[i].P_Type = QStringLiteral("10片");
    }
    EXPECT_EQ(frxReport4GetValue("药品名称", 1), "标签药品2");
    EXPECT_EQ(frxReport4GetValue("单价", 0), "12.50");
    EXPECT_EQ(frxReport4GetValue("别的", 0), "");
    ASSERT_TRUE(Printing::PrintLabels(3));
    // One label makes one page, so page index 2 belongs to buffer entry 3.
    ASSERT_EQ(m_doc.PageCount(), 3);
    EXPECT_TRUE(m_doc.PageTexts(2).contains("标签药品3"));
    EXPECT_TRUE(m_doc.PageTexts(0).contains("零售价：￥12.50"));
    EXPECT_TRUE(m_doc.PageTexts(0).contains("6901234567891"));
    if (yytest::HaveBarcodeReader()) {
        const QString png = m_home.filePath("label.png");
        // Page index 1 is chosen because, of the three codes, this one ends in a valid EAN-13
        // check digit: 26 + 3 x 34 = 128, and 2 more make 130.
        ASSERT_TRUE(m_doc.PageImage(1, 600).save(png));
        EXPECT_EQ(yytest::ReadBarcodes(png), "6901234567892");
    }

    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    m_modes.clear();
    // The run is refused as a whole: a message appears and no output is started, not even for a
    // part of the labels.
    EXPECT_FALSE(Printing::PrintLabels(1001));
    EXPECT_TRUE(m_modes.isEmpty());
    EXPECT_EQ(script.texts(), QStringList{Printing::TooManyLabelsMessage(1001)});

    // The chosen template is a file of "BarCode" only.
    IniFile ini(AppHome::FilePath("SysSetup.ini"));
    // The setting tries to lead out of the folder. Just the file name is kept, so
    // "../report/xsd.rmf" becomes xsd.rmf inside BarCode.
    ini.WriteString("TM_Report", "AdvComboBox1", "../report/xsd.rmf");
    EXPECT_EQ(Printing::LabelTemplatePath(), AppHome::SubFolder("BarCode") + "/xsd.rmf");
}

// The kit's print calls reach these routines once the program installs them: a document by the prefix
// of its number, goods labels by LabelCodeMode, unknown kinds answered as not available.
TEST_F(DocumentPrintTest, KitPrintCallsReachTheRoutines)
{
    // Must come before the first kit call, and on leaving the test it puts back the earlier
    // dispatch and unregisters the windows.
    yytest::PrintRoutinesInstalled routines;
    EXPECT_TRUE(Nav::WindowRegistry::Instance().Contains(QStringLiteral("TF_Report")));
    // LabelCodeMode is a global. A destructor resets it even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { LabelCodeMode = 0; }
    } restore;

    // There is no PJ_CK header for this number; the line alone is enough for the sale to print.
    line("StockChange", "CK202612010001", 4, "YP001", "12.5", "2");
    m_modes.clear();
    // This four-argument call is the kit's, not Printing::PrintDocument: it takes a prefix instead
    // of a kind, and it passes its mode on, so Print arrives here and not Preview.
    EXPECT_EQ(PrintDocument("CK", "CK202612010001", PrintMode::Print, nullptr), PrintResult::Printed);
    ASSERT_EQ(m_modes.size(), 1);
    EXPECT_EQ(m_modes[0], ReportOutput::Mode::Print);
    EXPECT_TRUE(m_doc.PageTexts(0).join(' ').contains("阿莫西林胶囊"));

    // A transfer printed by its number reaches the transfer's own sheet.
    line("StockChange", "DB202612010001", 8, "YP001", "10", "5", "1", "调拔入库", "门店");
    line("StockChange", "DB202612010001", 7, "YP001", "10", "-5", "1", "调拔出库", "总仓");
    EXPECT_EQ(PrintDocument(DocPrefix::Transfer, "DB202612010001", PrintMode::Print, nullptr), PrintResult::Printed);
    EXPECT_TRUE(m_doc.PageTexts(0).join(' ').contains(QStringLiteral("收货仓库：门店")));

    // A window's print of the document it saved: its values over those the print reads.
    exec("insert into Quotations (id, Date_Time, C_Name, Fault, Other_je, PJ_je, WX_je, P_ID, dj, sl, zje, WX_ZT) values "
         "('GJ202612010001', '2026-12-01', '客户甲', '异响', 120, 100, 0, 'YP001', 50, 2, 100, 0)");
    // Values handed over win over those read from the row: 其它费用 would read "120" from the database
    // but must stay "120.00". 故障问题 is not handed over, so it still comes from the row.
    EXPECT_EQ(PrintDocumentAs(DocPrefix::Quotation, "GJ202612010001",
                              {{QStringLiteral("其它费用"), QStringLiteral("120.00")},
                               {QStringLiteral("操作员"), QStringLiteral("收银员甲")}},
                              PrintMode::Preview, nullptr),
              PrintResult::Printed);
    EXPECT_EQ(m_report.Variable("其它费用"), "120.00");
    EXPECT_EQ(m_report.Variable("操作员"), "收银员甲");
    EXPECT_EQ(m_report.Variable("故障问题"), "异响");

    // The blanks around the barcode must be trimmed, and the price 3.5 must print as 3.50.
    exec("update PartBasic set P_Tm = ' 6901 ', P_RetailPrice = 3.5 where P_ID = 'YP001'");
    struct Case {
        int mode;
        int labels;      // entries filled for 2 copies of YP001 and 1 of YP002 (no barcode)
        QString firstTm; // P_Tm of entry 1
    };
    // Mode 0 labels goods that have a barcode, so YP002 drops out and 2 remain. Mode 1 prints the
    // goods id as the code, giving 2 + 1 = 3. Mode 2 uses the barcode yet still includes YP002,
    // again 3. The unknown goods adds none of its 4 copies in these modes.
    for (const Case& c : {Case{0, 2, "6901"}, Case{1, 3, "YP001"}, Case{2, 3, "6901"}}) {
        LabelCodeMode = c.mode;
        EXPECT_EQ(PrintLabels({QString(), {{"YP001", "", 2}, {"YP002", "", 1}, {"无此药", "", 4}}}, nullptr),
                  PrintResult::Printed);
        EXPECT_EQ(m_doc.PageCount(), c.labels) << c.mode;
        EXPECT_EQ(LabelBuffer[1].P_Tm, c.firstTm) << c.mode;
        EXPECT_EQ(LabelBuffer[1].P_RetailPrice, "3.50");
        // The entry after the last label must be blank, so nothing of an earlier, longer run is
        // left behind in the shared buffer.
        EXPECT_EQ(LabelBuffer[c.labels + 1].P_ID, "");
    }
    // A document line's unit and its empty category go onto its labels; a goods alone prints its own.
    LabelCodeMode = 1;
    LabelRun run;
    // The first line carries its own unit and an explicitly empty category, and both must be kept.
    // The second leaves them out and falls back to the goods record. An empty value and an omitted
    // one are therefore different things.
    run.lines = {{"YP001", "", 1, QStringLiteral("片"), QString()}, {"YP001", "", 1}};
    EXPECT_EQ(PrintLabels(run, nullptr), PrintResult::Printed);
    EXPECT_EQ(LabelBuffer[1].P_Unit, QStringLiteral("片"));
    EXPECT_EQ(LabelBuffer[1].NoteName, QString());
    EXPECT_EQ(LabelBuffer[2].P_Unit, scalar("select P_Unit from PartBasic where P_ID = 'YP001'").toString());
    EXPECT_EQ(LabelBuffer[2].NoteName,
              scalar("select c.NoteName from PartBasic p join Part_Class c on c.Child_Num = p.P_Specifications"
                     " where p.P_ID = 'YP001'").toString());

    yytest::MsgBoxScript script;
    // Two answers are queued because two boxes follow: one for the 1001 labels and one for the
    // unknown prefix "ZZ". Their results differ too, Failed against NotAvailable.
    script.answer(QMessageBox::Ok);
    script.answer(QMessageBox::Ok);
    m_modes.clear();
    EXPECT_EQ(PrintLabels({QString(), {{"YP001", "", 1001}}}, nullptr), PrintResult::Failed);
    EXPECT_EQ(PrintDocument("ZZ", "ZZ1", PrintMode::Preview, nullptr), PrintResult::NotAvailable);
    EXPECT_TRUE(m_modes.isEmpty());
    EXPECT_EQ(script.texts(), (QStringList{Printing::TooManyLabelsMessage(1001), QStringLiteral("打印功能不可用！")}));
}
