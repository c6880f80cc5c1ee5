/*
 * Lets the operator pick, for each price column, a source price and a percentage, and hands the
 * result to PriceAdjust::Apply for a list of goods codes. The rows are built from
 * PriceAdjust::Prices(), and Sources, Percents and the rules keep that order, so position i means
 * the same price in all of them. The goods are gathered when the operator confirms, not when the
 * dialog opens, so a filter changed in between counts.
 */
#include "masterdata/goodsadmin/TF_SetPrice.h"

#include "appkit/ButtonRow.h"
#include "appkit/ListWindow.h"
#include "appkit/TypedField.h"
#include "appkit/WaitCursor.h"
#include "core/db/TMyADOQuery.h"
#include "masterdata/goodsadmin/PriceAdjust.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TF_SetPrice::TF_SetPrice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SetPrice"));
    setWindowTitle(QStringLiteral("批量调价"));
    auto* group = new QGroupBox(QStringLiteral("本功能可以把查询出的商品按百分比调整"), this);
    auto* grid = new QGridLayout(group);
    const QList<PriceAdjust::PriceColumn>& prices = PriceAdjust::Prices();
    // The empty first entry shifts the captions by one: combo index 0 is no source, index k is
    // price k - 1. Button1Click takes the 1 off again.
    QStringList sources{QString()};
    for (const auto& p : prices)
        sources << p.caption;
    for (int i = 0; i < prices.size(); ++i) {
        auto* source = new QComboBox(group);
        source->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        source->addItems(sources);
        auto* percent = new QSpinBox(group);
        percent->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
        percent->setRange(0, 100000);
        percent->setValue(100);
        TypedField::RefuseGroupingKeys(percent);
        grid->addWidget(new QLabel(prices[i].caption + QStringLiteral("："), group), i, 0);
        grid->addWidget(new QLabel(QStringLiteral("="), group), i, 1);
        grid->addWidget(source, i, 2);
        grid->addWidget(new QLabel(QStringLiteral("X"), group), i, 3);
        grid->addWidget(percent, i, 4);
        grid->addWidget(new QLabel(QStringLiteral("%"), group), i, 5);
        Sources << source;
        Percents << percent;
    }
    const ButtonRow row = BuildButtonRow(this, {
        {"Button1", u"确定", {}, [this] { Button1Click(); }},
        {"Button2", u"退出", Qt::Key_Escape, [this] { reject(); }},
    });
    Button1 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button1")));
    Button2 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button2")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(row.layout);
}

QStringList TF_SetPrice::Goods() const
{
    // Codes handed over win over the parent's rows. An empty list handed over is still a valid
    // property, so it means no goods and does not fall back on the parent.
    if (property("GoodsCodes").isValid()) return property("GoodsCodes").toStringList();
    // Opened by a list window of goods: the goods it lists now, in its order.
    QStringList codes;
    auto* list = qobject_cast<ListWindow*>(parentWidget());
    if (!list || !list->Query.Active()) return codes;
    TMyADOQuery& q = list->Query;
    // A fetch that brings no rows ends the loop, which would otherwise spin while the query still
    // reports more.
    while (q.CanFetchMore()) // a list read page by page: every goods it would show
        if (q.FetchMore() == 0) break;
    const int column = q.FieldIndex("P_ID");
    if (column < 0) return codes;
    for (int i = 0; i < q.VisibleRowCount(); ++i)
        codes << q.RawValue(q.VisibleToRaw(i), column).toString();
    return codes;
}

void TF_SetPrice::Button1Click()
{
    // The codes are taken before the question, so the number asked about is the number adjusted.
    const QStringList codes = Goods();
    if (!MsgBox::YesNo(QStringLiteral("您确定要对当前选中的") + QString::number(codes.size()) +
                           QStringLiteral("个商品进行调价吗？"),
                       QStringLiteral("系统提示"), this))
        return;
    QList<PriceAdjust::Rule> rules;
    // With the second price chosen and 90 typed in the first row, the combo index is 2 and the
    // rule is {0, 1, 90}; the empty entry gives source -1.
    for (int i = 0; i < Sources.size(); ++i)
        rules.append({i, Sources[i]->currentIndex() - 1, Percents[i]->value()});
    WaitCursor wait;
    try {
        PriceAdjust::Apply(codes, rules);
    } catch (const EDatabaseError& e) {
        // The wait cursor goes before the message. The dialog stays open with its choices, so the
        // operator can try again.
        wait.Restore();
        MsgBox::Info(e.Message(), QStringLiteral("调价失败"), this);
        return;
    }
    wait.Restore();
    accept();
}
