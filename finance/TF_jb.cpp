/*
 * Shows and prints the figures of a shift and hands the program over to the next operator.
 * QueryClick reads the figures for the chosen interval and operator, puts them into m_report as
 * variables and builds a new preview from it; PrintClick sends the same report out. The sheet
 * itself is built in code by SheetTemplate, whose placeholders are filled by variable name, so the
 * names there and those in the figures have to agree. ShiftClick is independent of the query: it
 * asks the windows, runs the login and then closes them.
 */
#include "finance/TF_jb.h"

#include "appkit/ButtonRow.h"
#include "appkit/ShellHooks.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "platform/MsgBox.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/widgets/DateEdit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace finance;

// The hook is looked up at the moment of the call, so it may be installed after this object is
// initialised. With no hook the result is false, which ShiftClick treats like a cancelled login.
std::function<bool(QWidget*)> TF_jb::ShiftLogin = [](QWidget* from) {
    return ShellHooks::ShiftLogin && ShellHooks::ShiftLogin(from);
};

// Builds a title band and one summary band in millimetres. The table is 14 + 74 + 40 = 128 wide on
// a page of 148, which leaves 20 for the margins. Lines are placed by the running offset y, so a
// row can be added to the list without touching other positions, as long as the page height still
// holds it.
ReportTemplate TF_jb::SheetTemplate()
{
    ReportTemplate t;
    t.title = QStringLiteral("操作员交班统计");
    t.pageWidth = 148;
    t.pageHeight = 210;
    ReportBand title;
    title.kind = ReportBandKind::Title;
    title.height = 24;
    ReportObject heading = ReportObject::Text(0, 0, 128, 9, QStringLiteral("操作员交班统计"), "center");
    heading.fontSize = 15;
    heading.bold = true;
    title.objects << heading << ReportObject::Text(0, 11, 128, 6, QStringLiteral("当班时间：[rq1]至[rq2]"))
                  << ReportObject::Text(0, 17, 128, 6, QStringLiteral("当班操作员：[操作员]"));
    t.bands << title;

    struct Row {
        const char* section;
        const char* label;
        const char* variable;
    };
    // A non-empty section starts a new block that lasts until the next one; an empty string
    // continues the current block. The third text is the variable name put between brackets in the
    // amount cell, and has to match a name delivered by ReadShiftFigures.
    const Row rows[] = {
        {"库存情况", "当日入库总额", "入库总额"},          {"", "    其中：期初建帐", "期初建帐"},
        {"", "          进货入库", "进货入库"},             {"", "          采购退货(冲减)", "采购退货"},
        {"", "          调拔入库", "调拔入库"},             {"", "          报溢入库", "报溢入库"},
        {"", "当日出库总额", "出库总额"},                   {"", "    其中：销售出库", "销售出库"},
        {"", "          销售退货(冲减)", "销售退货"},       {"", "          调拔出库", "调拔出库"},
        {"", "          报损出库", "报损出库"},             {"销售利润情况", "当日销售总额", "营业总额"},
        {"", "    其中：销售商品金额", "商品销售金额"},     {"", "          商品退货金额(冲减)", "商品退货金额"},
        {"", "    减：优惠金额", "优惠金额"},               {"", "当日欠款总额", "欠款金额"},
        {"", "当日销售成本", "销售成本"},                   {"", "    其中：商品销售成本", "商品销售成本"},
        {"", "          商品退货成本(冲减)", "商品退货成本"}, {"", "    减：当日报损", "当日报损"},
        {"", "    加：当日报溢", "当日报溢"},               {"", "当日毛利", "当日毛利"},
        {"当日营业额", "当日营业额", "当日营业额"},         {"", "    会员交费", "会员交费"},
        {"", "    现金收费", "现金收费"},                   {"", "    信用卡收费", "信用卡收费"},
        {"", "    代金券收费", "代金券收费"},               {"", "    储值卡收费(不属于营业额)", "储值卡收费"},
        {"", "    医保卡收费", "医保卡收费"},               {"", "    积分收费", "积分收费"},
    };
    ReportBand table;
    table.kind = ReportBandKind::Summary;
    const double h = 5.5;
    table.objects << ReportObject::Text(0, 0, 14, h, QString(), "center", true)
                  << ReportObject::Text(14, 0, 74, h, QStringLiteral("项目"), "center", true)
                  << ReportObject::Text(88, 0, 40, h, QStringLiteral("金额"), "center", true);
    double y = h;
    double sectionTop = y;
    QString section;
    // Draws the side cell of the block that just ended, since its height is known only then. The
    // first block starts at 5.5 and has 11 rows of 5.5, so its cell reaches from 5.5 to 66. Before
    // the first block the section is empty and nothing is drawn.
    const auto closeSection = [&](double bottom) {
        if (section.isEmpty()) return;
        ReportObject s = ReportObject::Text(0, sectionTop, 14, bottom - sectionTop, QString(), "center", true);
        // Stood vertically: one character per line.
        s.text = section.split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n'));
        s.wrap = true;
        table.objects << s;
    };
    for (const Row& r : rows) {
        if (*r.section) {
            closeSection(y);
            section = QString::fromUtf8(r.section);
            sectionTop = y;
        }
        table.objects << ReportObject::Text(14, y, 74, h, QString::fromUtf8(r.label), "left", true)
                      << ReportObject::Text(88, y, 40, h, QStringLiteral("￥[") + QString::fromUtf8(r.variable) + QLatin1Char(']'),
                                            "right", true);
        y += h;
    }
    // The loop closes a block when the next begins, so the last one has to be closed here.
    closeSection(y);
    table.objects << ReportObject::Text(0, y + 2, 128, 6, QStringLiteral("打印日期：[#date] [#time]"), "right");
    // The 30 rows end at 5.5 + 30 * 5.5 = 170.5; the print date starts 2 lower and is 6 high,
    // giving a band of 178.5.
    table.height = y + 8;
    t.bands << table;
    t.variables << ReportVariable{QStringLiteral("rq1"), QString()} << ReportVariable{QStringLiteral("rq2"), QString()}
                << ReportVariable{QStringLiteral("操作员"), QString()};
    return t;
}

TF_jb::TF_jb(QWidget* parent) : TDockForm(QStringLiteral("F_jb"), QStringLiteral("当班营业数据"), parent)
{
    auto* main = new QVBoxLayout(this);
    auto* criteria = new QHBoxLayout;
    criteria->addWidget(new QLabel(QStringLiteral("当班时间："), this));
    const QDateTime now = QDateTime::currentDateTime();
    // The proposed interval runs from midnight today to the moment the window opens; the end does
    // not move on by itself while the window stays open.
    AdvDateTimePicker1 = new DateTimeEdit(QDateTime(now.date(), QTime(0, 0)), this);
    AdvDateTimePicker1->setObjectName(QStringLiteral("AdvDateTimePicker1"));
    AdvDateTimePicker2 = new DateTimeEdit(now, this);
    AdvDateTimePicker2->setObjectName(QStringLiteral("AdvDateTimePicker2"));
    for (QDateTimeEdit* e : {AdvDateTimePicker1, AdvDateTimePicker2}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        e->setCalendarPopup(true);
    }
    criteria->addWidget(AdvDateTimePicker1);
    criteria->addWidget(new QLabel(QStringLiteral("至"), this));
    criteria->addWidget(AdvDateTimePicker2);
    criteria->addWidget(new QLabel(QStringLiteral("当班操作员："), this));
    AdvComboBox2 = new QComboBox(this);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    // Has to stay the first entry: QueryClick recognises "all operators" by index 0, not by the
    // text.
    AdvComboBox2->addItem(QStringLiteral("所有操作员"));
    try {
        TMyADOQuery users;
        users.SQL.Add(QStringLiteral("select U_Name from Users"));
        users.Open();
        for (users.First(); !users.Eof(); users.Next())
            AdvComboBox2->addItem(users.FieldByName("U_Name").AsString());
    } catch (const EDatabaseError&) {
        // The list stays with "所有操作员" only.
    }
    AdvComboBox2->setCurrentIndex(0);
    criteria->addWidget(AdvComboBox2);
    const QList<ButtonDef> buttons = {
        {"Button1", u"查询", QKeySequence(), [this] { QueryClick(); }},
        {"Button2", u"打印", QKeySequence(), [this] { PrintClick(); }},
        {"Button3", u"开始交班", QKeySequence(), [this] { ShiftClick(); }},
        {"Button4", u"退出", QKeySequence(), [this] { close(); }},
    };
    ButtonRow row = BuildButtonRow(this, buttons);
    Button1 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button1")));
    Button2 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button2")));
    Button3 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button3")));
    Button4 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button4")));
    criteria->addLayout(row.layout);
    main->addLayout(criteria);
    m_previewArea = new QVBoxLayout;
    main->addLayout(m_previewArea, 1);
    m_report.SetTemplate(SheetTemplate());
    resize(820, 620);
}

// The figures are read before the report is touched, so a failed query leaves the earlier sheet
// and its preview as they were.
void TF_jb::QueryClick()
{
    ShiftFilter f;
    f.from = AdvDateTimePicker1->dateTime();
    f.to = AdvDateTimePicker2->dateTime();
    f.operatorName = AdvComboBox2->currentIndex() <= 0 ? QString() : AdvComboBox2->currentText();
    ShiftFigures figures;
    try {
        figures = ReadShiftFigures(f);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // Drops the values of the previous query, so that a figure absent this time cannot show its
    // old amount.
    m_report.ClearVariables();
    m_report.SetVariable(QStringLiteral("rq1"), f.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_report.SetVariable(QStringLiteral("rq2"), f.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_report.SetVariable(QStringLiteral("操作员"), AdvComboBox2->currentText());
    for (const auto& v : figures.values)
        m_report.SetVariable(v.first, ShiftMoney(v.second));
    m_prepared = true;

    // The old preview is taken out of the layout and deleted before the new one is made, otherwise
    // the previews would pile up below each other.
    if (m_preview) {
        m_previewArea->removeWidget(m_preview);
        delete m_preview;
    }
    m_preview = new ReportPreview(m_report, this);
    m_preview->setObjectName(QStringLiteral("RMPreview1"));
    m_preview->SetEmbedded();
    m_previewArea->addWidget(m_preview);
    m_preview->show();
}

void TF_jb::PrintClick()
{
    // Before the first successful query the sheet has no figures, so printing does nothing.
    if (!m_prepared) return;
    ReportOutput::Show(m_report, ReportOutput::Mode::Print, this);
}

void TF_jb::ShiftClick()
{
    // Asked before the login: a window that refuses to close stops the handover while the old
    // operator is still logged in.
    if (!AskWorkWindowsToClose()) return;
    if (!ShiftLogin || !ShiftLogin(this)) return;
    if (ShellHooks::ShowOperator) ShellHooks::ShowOperator();
    // The windows opened under the last operator's rights close with this one.
    CloseWorkWindows();
    // CloseWorkWindows may already have closed this window as well; the test avoids closing it a
    // second time.
    if (isVisible()) close();
}
