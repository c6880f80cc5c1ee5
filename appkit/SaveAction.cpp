/*
 * Runs the caller's save under a wait cursor, turns a caught exception into text, and reports
 * failure or success in a message box.
 */
#include "appkit/SaveAction.h"

#include "appkit/WaitCursor.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"

#include <exception>

bool SaveWithWait(QWidget* parent, const std::function<void()>& save, const SaveMessages& messages)
{
    // Declared outside the inner block, so the text outlives the cursor guard, which ends before a
    // message opens.
    QString error;
    {
        WaitCursor wait;
        try {
            save();
        } catch (const EDatabaseError& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        MsgBox::Info(error, messages.failCaption, parent);
        return false;
    }
    if (!messages.done.isEmpty()) MsgBox::Info(messages.done, messages.doneCaption, parent);
    return true;
}
