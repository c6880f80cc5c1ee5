#pragma once
// The button row of the label dialogs: Button1 "保存(F5)" (F5) runs the save, Button2 "退出(Esc)"
// (Esc) closes the dialog with Cancel. The row goes under the dialog's layout.

#include "appkit/ButtonRow.h"

#include <QBoxLayout>
#include <QDialog>
#include <functional>

namespace Printing {

inline ButtonRow AddSaveExitButtons(QDialog* dialog, QBoxLayout* layout, std::function<void()> save)
{
    ButtonRow row = BuildButtonRow(dialog, {
        {"Button1", u"保存(F5)", Qt::Key_F5, std::move(save)},
        {"Button2", u"退出(Esc)", Qt::Key_Escape, [dialog] { dialog->reject(); }},
    });
    layout->addLayout(row.layout);
    return row;
}

} // namespace Printing
