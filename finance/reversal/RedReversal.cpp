/*
 * Asks the operator to confirm a red reversal and carries it out through docs::RedReversal. The
 * dialog only displays a RedRow and returns the answer; RedReverse does the checking and running.
 * One docs::RedReversal object, built from the row's number and kind, serves the refusal, the
 * shortage list and the run. The exits before the dialog is accepted give Cancelled, and later
 * ones tell whether the reversal ran, was stopped or failed.
 */
#include "finance/reversal/RedReversal.h"

#include "appkit/DialogButtons.h"
#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/auth/RightsCatalogue.h"
#include "core/dm/Globals.h"
#include "core/docs/RedReversal.h"
#include "platform/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* owner, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, owner);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// Label5 to Label8 stay empty until SetDocument fills them, so it has to be called before exec.
TFzhcx_hcdj::TFzhcx_hcdj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fzhcx_hcdj"));
    setWindowTitle(QStringLiteral("红冲单据"));
    auto* top = new QVBoxLayout(this);

    auto* info = new QGroupBox(QStringLiteral("单据信息"), this);
    info->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(info);
    grid->addWidget(label(info, "Label1", QStringLiteral("单据号码：")), 0, 0);
    Label5 = label(info, "Label5");
    grid->addWidget(Label5, 0, 1);
    grid->addWidget(label(info, "Label2", QStringLiteral("开单日期：")), 1, 0);
    Label6 = label(info, "Label6");
    grid->addWidget(Label6, 1, 1);
    grid->addWidget(label(info, "Label3", QStringLiteral("单位名称：")), 2, 0);
    Label7 = label(info, "Label7");
    grid->addWidget(Label7, 2, 1);
    grid->addWidget(label(info, "Label4", QStringLiteral("单据类型：")), 3, 0);
    Label8 = label(info, "Label8");
    grid->addWidget(Label8, 3, 1);
    top->addWidget(info);

    auto* note = new QGroupBox(QStringLiteral("确定要红冲该单据"), this);
    note->setObjectName(QStringLiteral("GroupBox2"));
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->addWidget(label(note, "Label9", QStringLiteral("    被红冲的单据在任何查询中不再显示，要查询被红冲")));
    noteLayout->addWidget(label(note, "Label10", QStringLiteral("的单据可以到“经营历程”中的“红冲单据查询”中查询。")));
    noteLayout->addWidget(label(note, "Label11", QStringLiteral("确认要红冲该单据吗？")));
    top->addWidget(note);

    // Button1 and Button2 are null until this call creates them, so the connects must follow it.
    top->addLayout(NewButtonPair(this, Button1, QStringLiteral("确定"), Button2, QStringLiteral("取消")));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFzhcx_hcdj::SetDocument(const finance::RedRow& row)
{
    Label5->setText(row.id);
    Label6->setText(row.date);
    Label7->setText(row.party);
    Label8->setText(row.description);
}

namespace finance {

RedOutcome RedReverse(const RedRow& row, QWidget* parent)
{
    if (!CheckRight(Right::Other_RedReversal, parent)) return RedOutcome::Cancelled;
    // An empty number means there is no current row to reverse.
    if (row.id.isEmpty()) return RedOutcome::Cancelled;
    docs::RedReversal reversal(row.id, row.zt);
    const QString refusal = reversal.Refusal();
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), parent);
        return RedOutcome::Cancelled;
    }
    {
        // The inner block destroys the dialog before the wait cursor appears and the shortages are
        // read.
        TFzhcx_hcdj confirm(parent);
        confirm.SetDocument(row);
        if (confirm.exec() != QDialog::Accepted) return RedOutcome::Cancelled;
    }

    // Declared outside the try so that the handlers can restore the cursor before they show a box.
    WaitCursor wait;
    try {
        // The shortage list is read and answered before the reversal's transaction begins.
        const QList<docs::RedShortage> shortages = reversal.Shortages();
        // Stays empty unless the operator answers Yes to the shortage question. With two
        // shortages, AllowNegativeStock and WarnStockShortage both on and a Yes, Run gets those
        // two entries; with the warning off it gets an empty list and nothing is asked.
        QList<docs::RedShortage> accepted;
        if (!shortages.isEmpty()) {
            // Tested before the warning setting: where negative stock is not allowed, there is no
            // question to answer, only the refusal.
            if (!AllowNegativeStock) {
                wait.Restore();
                MsgBox::Info(reversal.RefusalText(shortages), QStringLiteral("系统信息"), parent);
                return RedOutcome::NotRun;
            }
            if (WarnStockShortage) {
                wait.Restore();
                if (!MsgBox::YesNo(reversal.QuestionText(shortages), QStringLiteral("系统提示"), parent))
                    return RedOutcome::NotRun;
                accepted = shortages;
            }
        }
        // Stock may have changed since the list was read, for instance while the question stood
        // open. A shortage thrown as ERedShortage ends as NotRun, like one refused above, and not
        // as Failed.
        reversal.Run(accepted);
    } catch (const docs::ERedShortage& e) {
        wait.Restore();
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), parent);
        return RedOutcome::NotRun;
    } catch (const EDatabaseError& e) {
        wait.Restore();
        MsgBox::Error(e.Message(), docs::ReversalFailedTitle(docs::ReversalMode::Red), parent);
        return RedOutcome::Failed;
    }
    // Reached only when Run returned without throwing.
    return RedOutcome::Reversed;
}

} // namespace finance
