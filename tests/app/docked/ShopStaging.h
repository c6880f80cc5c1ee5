#pragma once
// What a window or dialog asks for before its figures and dates can be saved, filled from the shop
// of the test's fixture as an operator would have it there: a goods line in a document's sheet
// (both sides of an exchange), a line in a picker's basket, a service line in a repair sheet and
// in the service picker's basket. The
// fixture holds goods "10001" with stock in "总仓" and the service item "R01".
//
//     yytest::StageWhatItAsksFor(window);   // before the window's fields and cells are checked
//
// Answers what it staged ("a goods line", ...; empty: nothing was asked for or it was there).

#include "appkit/DocumentWindow.h"
#include "appkit/pickers/GoodsPicker.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "platform/widgets/DataGrid.h"
#include "repair/RepairEntry.h"
#include "repair/RepairLinesPanel.h"
#include "repair/ServiceItems.h"
#include "repair/TF_SelectItems.h"
#include "repair/RepairSheetWindow.h"
#include "sales/exchange/TF_S_HH.h"

#include <QStringList>
#include <QWidget>

namespace yytest {

namespace staging {
constexpr const char* kGoods = "10001";
constexpr const char* kService = "R01";
} // namespace staging

inline QString StageWhatItAsksFor(QWidget* w)
{
    if (!w) return {};
    QStringList staged;
    try {
        if (auto* d = dynamic_cast<TDocumentWindow*>(w)) {
            docs::DocLine l;
            l.P_ID = QString::fromLatin1(staging::kGoods);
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
                repair::AddToBasket(number, QString::fromLatin1(staging::kService), Currency::FromInt(1), Currency::FromInt(25),
                                    CurrentUserName);
                repair::SaveBasket(number);
                staged << QStringLiteral("a service line");
            }
            if (auto* r = dynamic_cast<repair::RepairSheetWindow*>(w); r && r->Lines) r->Lines->Reload();
        } else if (auto* p = dynamic_cast<TGoodsPicker*>(w); p && GoodsPicking::BasketRows(p->SheetId) == 0) {
            GoodsPicking::BasketLine b;
            b.sheetId = p->SheetId;
            b.pId = QString::fromLatin1(staging::kGoods);
            b.dj = Currency::FromInt(2);
            b.sl = Currency::FromInt(1);
            b.uName = CurrentUserName;
            GoodsPicking::AddBasketLine(b);
            GoodsPicking::OpenBasket(*DM->ADOQuery1, p->SheetId);
            p->BasketOpened();
            staged << QStringLiteral("a basket line");
        } else if (auto* s = dynamic_cast<TF_SelectItems*>(w); s && s->Basket().Active() && s->Basket().RecordCount() == 0) {
            repair::AddToBasket(s->SheetId, QString::fromLatin1(staging::kService), Currency::FromInt(1), Currency::FromInt(25),
                                CurrentUserName);
            s->OpenBasket();
            staged << QStringLiteral("a service in the basket");
        }
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "staging in " << w->objectName().toStdString() << ": " << e.Message().toStdString();
    }
    return staged.join(QStringLiteral(", "));
}

} // namespace yytest
