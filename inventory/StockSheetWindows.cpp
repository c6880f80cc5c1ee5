/*
 * Holds what the priced stock sheets share as free functions over a TDocumentWindow; no state is
 * kept between calls. StockSheetOptions supplies the settings to build the window with, and
 * ShowStockSheetParts then adjusts the built window and fills its grid menu through
 * SetStockSheetMenu. PostStockSheet does the save: it runs the posting, reports a failure to the
 * user, and announces the change only after a success.
 */
#include "inventory/StockSheetWindows.h"

#include "appkit/WaitCursor.h"
#include "core/auth/Rights.h"
#include "core/dm/DataChange.h"
#include "core/docs/DocumentPosting.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace inventory {

TDocumentWindow::Options StockSheetOptions()
{
    TDocumentWindow::Options o;
    o.kind.priceNotNegative = true;
    o.party = false;
    o.settlement = false;
    o.amounts = false;
    o.rules.deduction = false;
    o.employeeCaption = QStringLiteral("经办人：");
    o.dateRight = Right::Kc_DateChange;
    o.labels = false;
    o.parking = false;
    // After a posting through the print dialog.
    o.printDirect = true;
    o.printDialog = true;
    return o;
}

void AddPricedLineColumns(DataGrid* g)
{
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    g->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();
}

void ShowStockSheetParts(TDocumentWindow& w)
{
    // The label is looked up by its object name, so a window without it is passed over; a renamed
    // label would simply stay visible.
    if (auto* l = w.findChild<QLabel*>(QStringLiteral("InvoiceLabel"))) l->hide();
    w.AdvEdit7->hide();
    w.SpeedButton6->show();
    SetStockSheetMenu(w, QStringLiteral("药品"), true);
}

void SetStockSheetMenu(TDocumentWindow& w, const QString& goods, bool design)
{
    QMenu* m = w.GridMenu;
    m->setObjectName(QStringLiteral("PopupMenu2"));
    // Emptied first, so that entries already in the menu do not stay above these or appear twice
    // after another call.
    m->clear();
    m->addAction(QStringLiteral("设置显示列"), &w, &TDocumentWindow::ColumnsClick);
    m->addAction(QStringLiteral("添加") + goods, &w, &TDocumentWindow::AddClick);
    m->addAction(QStringLiteral("修改") + goods, &w, &TDocumentWindow::EditClick);
    m->addAction(QStringLiteral("删除") + goods, &w, &TDocumentWindow::DeleteClick);
    m->addAction(QStringLiteral("打印单据"), &w, &TDocumentWindow::PrintClick);
    if (design) m->addAction(QStringLiteral("单据设置"), &w, &TDocumentWindow::DesignClick);
    m->addAction(QStringLiteral("保    存"), w.Button1, &QPushButton::click);
    w.SpeedButton2->setToolTip(QStringLiteral("快捷键F8"));
    w.SpeedButton3->setToolTip(QStringLiteral("快捷键F9"));
    w.SpeedButton4->setToolTip(QStringLiteral("快捷键F10"));
    w.SpeedButton17->hide(); // the menu is the grid's own; no "更多查询" button drops it down
}

bool PostStockSheet(TDocumentWindow& w, docs::DocumentPosting& posting)
{
    // The outcome is declared outside the inner block, which ends the wait cursor before a message
    // box can open.
    docs::PostingOutcome out;
    {
        WaitCursor wait;
        // Off while Post runs, so neither the button nor the menu's save entry, which clicks it,
        // can start a second posting. It is on again before the outcome is looked at, so the user
        // can correct the sheet and save again after a failure.
        w.Button1->setEnabled(false);
        out = posting.Post();
        w.Button1->setEnabled(true);
    }
    if (!out.Ok()) {
        MsgBox::Info(out.message, out.Title(), &w);
        return false;
    }
    AnnounceDataChange(DataKind::Stock);
    AnnounceDataChange(DataKind::Documents, posting.DocId());
    return true;
}

} // namespace inventory
