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

// Installed by the test main: boxes outside a script fail the test, and so does every box that
// speaks a library's, the system's or the server's own words (see ForeignWords), whoever answers it.
void InstallStrictMsgBoxHandler();

// The words of a library, the system or the database server in a message meant for the operator:
// English prose (two or more words in a row, one of them in lower case) or one of the words such
// errors are told in ("failed", "timeout", "denied", ...). Paths, web and mail addresses, file names,
// figures and the program's own terms in capitals (GSP, POS, IC, SMTP) are not such words. Empty when
// the text is all the program's own.
QStringList ForeignWords(const QString& text);

// While alive, a box with such words is what the test means to show (a test that shows a raw text on
// purpose): it does not fail, and is counted.
class ForeignWordsExpected {
public:
    ForeignWordsExpected();
    ~ForeignWordsExpected();
    ForeignWordsExpected(const ForeignWordsExpected&) = delete;
    ForeignWordsExpected& operator=(const ForeignWordsExpected&) = delete;
    int seen() const { return m_seen; }

private:
    friend void InstallStrictMsgBoxHandler();
    int m_seen = 0;
    ForeignWordsExpected* m_outer = nullptr;
};

} // namespace yytest
