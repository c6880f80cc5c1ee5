#pragma once
// What a window or dialog asks for before its figures and dates can be saved, filled from the shop
// of the test's fixture as an operator would have it there: a goods line in a document's sheet
// (both sides of an exchange), a line in a picker's basket, a service line in a repair sheet and
// in the service picker's basket, a count sheet built from the stock with its goods found, goods
// and a gift line of a buy-and-get scheme, the price table's copy and its goods, a category of new
// goods, the party of a payment, the amount received of a member's payment. The fixture holds
// goods "10001" of the category "西药" with stock in "总仓", the service item "R01", the customer
// "C01" and the supplier "S01"; another shop names its own (StageParts).
//
//     yytest::StageWhatItAsksFor(window);   // before the window's fields and cells are checked
//
// Answers what it staged ("a goods line", ...; empty: nothing was asked for or it was there).

#include "appkit/DocumentWindow.h"
#include "appkit/dialogs/PaymentSheet.h"
#include "appkit/pickers/GoodsPicker.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "inventory/StocktakeDialogs.h"
#include "inventory/TF_KcPd.h"
#include "masterdata/goods/TF_PartBasic.h"
#include "masterdata/goodsadmin/TF_Sptj.h"
#include "members/stored/TF_M_Money.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "repair/RepairEntry.h"
#include "repair/RepairLinesPanel.h"
#include "repair/RepairSheetWindow.h"
#include "repair/ServiceItems.h"
#include "repair/TF_SelectItems.h"
#include "sales/exchange/TF_S_HH.h"
#include "sales/promo/TF_cxfa_set.h"
#include "StageGoodsRows.h"
#include "tests/harness/Typing.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>
#include <typeinfo>

namespace yytest {

namespace staging {
constexpr const char* kGoods = "10001";
constexpr const char* kService = "R01";
constexpr const char* kCategory = "西药";

// Types into a box as the operator does, then Enter.
inline void Type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    typeText(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

inline QModelIndex Find(const QAbstractItemModel* m, const QString& text, const QModelIndex& parent = {})
{
    for (int r = 0; m && r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (i.data().toString() == text) return i;
        if (const QModelIndex below = Find(m, text, i); below.isValid()) return below;
    }
    return {};
}
} // namespace staging

// The goods, service item, category and parties a staging takes from the shop.
struct StageParts {
    QString goods = QString::fromLatin1(staging::kGoods);
    QString service = QString::fromLatin1(staging::kService);
    QString category = QString::fromUtf8(staging::kCategory);
    QStringList parties{QStringLiteral("C01"), QStringLiteral("S01")}; // a customer, a supplier
};

// The goods editor (its type is not told apart across the program's libraries: found by its name).
inline TF_PartBasic* PartBasicOf(QWidget* w)
{
    return w && w->objectName() == QLatin1String("F_PartBasic") && w->inherits("QDialog") ? static_cast<TF_PartBasic*>(w) : nullptr;
}

inline QString StageWhatItAsksFor(QWidget* w, const StageParts& parts = {})
{
    if (!w) return {};
    QStringList staged;
    // A window shown modally in a frame of its own: the window in it.
    if (typeid(*w) == typeid(QDialog)) {
        for (QWidget* inner : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!inner->isWindow()) staged << StageWhatItAsksFor(inner, parts);
        staged.removeAll(QString());
        return staged.join(QStringLiteral(", "));
    }
    try {
        if (auto* d = dynamic_cast<TDocumentWindow*>(w)) {
            docs::DocLine l;
            l.P_ID = parts.goods;
            l.sl = Currency::FromInt(1);
            l.dj = Currency::FromInt(2);
            if (d->LineCount() == 0) {
                // An exchange takes one back and gives one out; every other sheet has one side.
                if (auto* hh = dynamic_cast<TF_S_HH*>(w)) {
                    d->Sheet().AddLine(l, true);
                    hh->LoadExchangeLines();
                }
                d->Sheet().AddLine(l);
                d->OpenLines(-1);
                staged << QStringLiteral("a goods line");
            }
            if (auto* r = dynamic_cast<repair::RepairSheetWindow*>(w); r && r->Lines && r->Lines->ServiceCount() == 0) {
                const QString number = d->Sheet().Number();
                repair::AddToBasket(number, parts.service, Currency::FromInt(1), Currency::FromInt(25),
                                    CurrentUserName);
                repair::SaveBasket(number);
                staged << QStringLiteral("a service line");
            }
            if (auto* r = dynamic_cast<repair::RepairSheetWindow*>(w); r && r->Lines) r->Lines->Reload();
        } else if (auto* p = dynamic_cast<TGoodsPicker*>(w); p && GoodsPicking::BasketRows(p->SheetId) == 0) {
            PutInBasket(p, parts.goods);
            staged << QStringLiteral("a basket line");
        } else if (auto* s = dynamic_cast<TF_SelectItems*>(w); s && s->Basket().Active() && s->Basket().RecordCount() == 0) {
            repair::AddToBasket(s->SheetId, parts.service, Currency::FromInt(1), Currency::FromInt(25),
                                CurrentUserName);
            s->OpenBasket();
            staged << QStringLiteral("a service in the basket");
        } else if (auto* k = dynamic_cast<TF_KcPd*>(w); k && k->Lines().Count() == 0) {
            // 新建 → 带商品盘点单, the warehouse as offered.
            QTimer::singleShot(0, [] {
                if (auto* d = qobject_cast<TF_PdNew*>(QApplication::activeModalWidget())) QTest::mouseClick(d->Button2, Qt::LeftButton);
            });
            k->NewSheet();
            // The goods found for the quick count, as its search finds them.
            if (k->Lines().Count() > 0) staging::Type(k->AdvEdit1, parts.goods);
            staged << QStringLiteral("a count sheet");
        } else if (auto* c = dynamic_cast<TF_cxfa_set*>(w); c && c->Edit1->isEnabled() && c->Edit1->text().trimmed().isEmpty()) {
            staging::Type(c->Edit1, parts.goods);
            staging::Type(c->Edit4, parts.goods);
            c->Edit5->setFocus();
            typeText(c->Edit5, QStringLiteral("1"));
            QTest::keyClick(c->Edit6, Qt::Key_Return);
            staged << QStringLiteral("goods and a gift line");
        } else if (auto* t = dynamic_cast<TF_Sptj*>(w); t && t->isVisible()) {
            // The copy the table is built on (the window builds it shortly after it is shown: its
            // build is waited for, one of the test's own would run beside it), then every goods.
            QPointer<TF_Sptj> held = t;
            if (!t->CopyReady()) {
                EXPECT_TRUE(QTest::qWaitFor([held] { return !held || held->CopyReady(); }, 10000))
                    << "the price table's copy was not built";
            }
            if (!held) return {};
            if (t->CopyReady() && t->Grid->RowCount() == 0) t->RunQuery();
            staged << QStringLiteral("the price table's goods");
        } else if (auto* g = PartBasicOf(w); g && g->Edit_P_Name->text().trimmed().isEmpty()) {
            // New goods: the category, whatever the list it was added from showed.
            g->ShowCategoryPanel();
            const QModelIndex i = staging::Find(g->TreeView_Category->model(), parts.category);
            if (i.isValid()) {
                g->TreeView_Category->setCurrentIndex(i);
                g->TakeCategory();
                staged << QStringLiteral("a category");
            }
        } else if (auto* m = dynamic_cast<TF_M_Money*>(w); m && TypedNumber::Read(m->Edit1->text()).value_or(Currency()) == Currency()) {
            m->Edit1->setFocus();
            m->Edit1->selectAll();
            typeText(m->Edit1, QStringLiteral("100"));
            staged << QStringLiteral("an amount received");
        } else if (auto* y = dynamic_cast<TPaymentSheet*>(w); y && y->PartyId().isEmpty()) {
            // The customer of a receipt, the supplier of a payment.
            for (const QString& party : parts.parties) {
                y->SelectParty(party);
                if (!y->AdvEdit1->text().isEmpty()) break;
            }
            staged << QStringLiteral("a party");
        }
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "staging in " << w->objectName().toStdString() << ": " << e.Message().toStdString();
    }
    return staged.join(QStringLiteral(", "));
}

} // namespace yytest
