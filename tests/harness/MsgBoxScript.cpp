#include "tests/harness/MsgBoxScript.h"

#include <gtest/gtest.h>

namespace yytest {

MsgBoxScript::MsgBoxScript()
{
    m_previous = MsgBox::SetHandler([this](const MsgBox::Request& r) {
        m_shown.append({r.caption, r.text, r.icon, r.buttons, r.defaultButton});
        if (m_answers.isEmpty()) {
            ADD_FAILURE() << "unexpected message box: [" << r.caption.toStdString() << "] " << r.text.toStdString();
            return r.defaultButton;
        }
        return m_answers.takeFirst();
    });
}

MsgBoxScript::~MsgBoxScript()
{
    MsgBox::SetHandler(std::move(m_previous));
}

MsgBoxScript& MsgBoxScript::answer(QMessageBox::StandardButton button)
{
    m_answers.append(button);
    return *this;
}

QStringList MsgBoxScript::texts() const
{
    QStringList out;
    for (const auto& b : m_shown) out.append(b.text);
    return out;
}

void InstallStrictMsgBoxHandler()
{
    MsgBox::SetHandler([](const MsgBox::Request& r) {
        ADD_FAILURE() << "message box outside a script: [" << r.caption.toStdString() << "] " << r.text.toStdString();
        return r.defaultButton;
    });
}

} // namespace yytest
