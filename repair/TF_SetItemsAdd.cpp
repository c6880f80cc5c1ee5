/*
 * Takes one service item from the keyboard and stores it, showing the labour total while the
 * figures are typed. The constructor builds the boxes and connects hours and rate to ShowTotal,
 * which refills the read-only total box. SaveClick reads the figures strictly, passes the record
 * to repair::AddServiceItem, and then either prepares the form for another item or accepts the
 * dialog. A refusal or a database error leaves the dialog open with the texts as they were typed.
 */
#include "repair/TF_SetItemsAdd.h"

#include "appkit/ButtonRow.h"
#include "core/db/TMyADOQuery.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "repair/ServiceItems.h"
#include "repair/SheetParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("F_SetItemsAdd");
using repair::Amount;
using repair::SettingsFile;
// The most standard hours an item may take.
constexpr int kMostHours = 100000;
} // namespace

TF_SetItemsAdd::TF_SetItemsAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SetItemsAdd"));
    setWindowTitle(QStringLiteral("添加维修项目"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto edit = [&](const char* name, const char16_t* caption, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        grid->addWidget(new QLabel(QString::fromUtf16(caption), this), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    AdvEdit1 = edit("AdvEdit1", u"维修代码：", 0);
    AdvEdit2 = edit("AdvEdit2", u"维修名称：", 1);
    AdvEdit3 = edit("AdvEdit3", u"标准工时：", 2);
    // No key filter: what is typed stays as typed ("1e3" is not made "13"); the save reads it.
    AdvEdit3->setText(QStringLiteral("1"));
    AdvEdit4 = edit("AdvEdit4", u"每工时收费：", 3);
    AdvEdit4->setText(QStringLiteral("0.00"));
    AdvEdit5 = edit("AdvEdit5", u"提成金额：", 4);
    AdvEdit5->setText(QStringLiteral("0.00"));
    AdvEdit6 = edit("AdvEdit6", u"维修总费用：", 5);
    AdvEdit6->setReadOnly(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    grid->addWidget(new QLabel(QStringLiteral("备    注："), this), 6, 0);
    grid->addWidget(Memo1, 6, 1);
    top->addLayout(grid);
    CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    // Restored before the toggled handler is connected, so opening the dialog writes nothing back
    // to the settings; with no stored value the box starts ticked.
    CheckBox3->setChecked(IniFile(SettingsFile()).ReadBool(kSection, QStringLiteral("CheckBox3"), true));
    connect(CheckBox3, &QCheckBox::toggled, this,
            [](bool on) { IniFile(SettingsFile()).WriteBool(kSection, QStringLiteral("CheckBox3"), on); });
    ButtonRow row = BuildButtonRow(this, {{"Button1", u"保存(F5)", Qt::Key_F5, [this] { SaveClick(); }},
                                          {"Button2", u"退出(Esc)", Qt::Key_Escape, [this] { reject(); }}});
    row.layout->insertWidget(0, CheckBox3);
    top->addLayout(row.layout);
    connect(AdvEdit3, &QLineEdit::textChanged, this, [this] { ShowTotal(); });
    connect(AdvEdit4, &QLineEdit::textChanged, this, [this] { ShowTotal(); });
    // The starting texts were set before the two connections existed, so the total box needs this
    // first call to be filled.
    ShowTotal();
    AdvEdit1->setFocus();
}

// Display only: SaveClick does not read AdvEdit6 but takes hours and rate from their own boxes.
void TF_SetItemsAdd::ShowTotal()
{
    AdvEdit6->setText(repair::LabourFee(Amount(AdvEdit3), Amount(AdvEdit4)).ToString(2));
}

bool TF_SetItemsAdd::SaveClick()
{
    repair::ServiceItem item;
    item.code = AdvEdit1->text();
    item.name = AdvEdit2->text();
    // The three figures as typed, or refused on their box: never saved as 0 for a text that is no
    // figure. The hours are whole hours.
    const std::optional<Currency> hours = repair::TypedFigure(AdvEdit3, true, Currency::FromInt(kMostHours));
    // The boxes are tested one after another; the first figure refused ends the save before
    // anything is stored.
    if (!hours) return false;
    // The charge and the commission are kept in cents: a third decimal is refused, not rounded away.
    const std::optional<Currency> rate = repair::TypedFigure(AdvEdit4, false, {}, 2);
    if (!rate) return false;
    const std::optional<Currency> commission = repair::TypedFigure(AdvEdit5, false, {}, 2);
    if (!commission) return false;
    // Each figure can be valid alone while hours times rate is too large, so the pair is tested
    // together. The rate is then selected, ready to be typed over.
    if (!TypedNumber::ProductFits(*hours, *rate)) {
        // A total no figure can hold: the item could never be picked.
        MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
        AdvEdit4->setFocus();
        AdvEdit4->selectAll();
        return false;
    }
    // Units() counts in steps of 1/kScale: 8 hours are 8 * kScale units and come out as 8. Only
    // whole hours got through above, so the division drops nothing.
    item.hours = int(hours->Units() / Currency::kScale);
    item.rate = *rate;
    item.commission = *commission;
    item.remark = Memo1->toPlainText();
    // Two ways to fail: a broken rule comes back as a text, a database failure as an exception.
    std::optional<QString> refusal;
    try {
        refusal = repair::AddServiceItem(item);
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return false;
    }
    if (refusal) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        (item.code.trimmed().isEmpty() || refusal->contains(QStringLiteral("代码")) ? AdvEdit1 : AdvEdit2)->setFocus();
        return false;
    }
    // Set before the callback runs, so a listener that asks LastCode() gets the new code.
    m_lastCode = item.code.trimmed();
    if (Saved) Saved(m_lastCode);
    if (CheckBox3->isChecked()) {
        // Code, name and rate stay as they are for the next item; setting the hours also refreshes
        // the total when the text changes.
        AdvEdit3->setText(QStringLiteral("1"));
        AdvEdit5->setText(QStringLiteral("0.00"));
        Memo1->clear();
        AdvEdit1->setFocus();
    } else {
        accept();
    }
    return true;
}
