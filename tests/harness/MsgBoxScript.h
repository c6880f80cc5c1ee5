#pragma once
// Answers the program's message boxes from a script. While a script is alive,
// each box takes the next queued answer and is recorded; a box with no answer
// left fails the test and gets its default button. Outside any script every box
// fails the test the same way, so no test ever blocks on a modal box.

#include "platform/MsgBox.h"

#include <QList>
#include <QMessageBox>
#include <QString>

namespace yytest {

struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
};

class MsgBoxScript {
public:
    MsgBoxScript();
    ~MsgBoxScript();
    MsgBoxScript(const MsgBoxScript&) = delete;
    MsgBoxScript& operator=(const MsgBoxScript&) = delete;

    // Queues the answer for the next box.
    MsgBoxScript& answer(QMessageBox::StandardButton button);
    // Every box shown so far, in order.
    const QList<ShownBox>& shown() const { return m_shown; }
    // Texts of the boxes shown so far.
    QStringList texts() const;
    int pending() const { return int(m_answers.size()); }

private:
    QList<QMessageBox::StandardButton> m_answers;
    QList<ShownBox> m_shown;
    MsgBox::Handler m_previous;
};

// Installed by the test main: boxes outside a script fail the test.
void InstallStrictMsgBoxHandler();

} // namespace yytest
