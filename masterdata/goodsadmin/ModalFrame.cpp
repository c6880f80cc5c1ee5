/*
 * Makes closing a dialog depend on the window inside it. FollowModalFrame() hangs a FrameFollower
 * on the dialog, which owns it, and the follower's event filter puts each close to the form's
 * QueryClose().
 */
#include "masterdata/goodsadmin/ModalFrame.h"

#include "appkit/WorkWindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QPointer>

namespace {

class FrameFollower : public QObject {
public:
    FrameFollower(TDockForm* form, QDialog* frame) : QObject(frame), m_form(form), m_frame(frame)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A form already destroyed or hidden isn't asked, and the dialog closes normally.
        if (event->type() == QEvent::Close && watched == m_frame && m_form && m_form->isVisible()) {
            // The dialog's close button: the window decides.
            if (!m_form->QueryClose()) {
                event->ignore();
                return true;
            }
            m_form->CloseWithoutQuery();
            return false;
        }
        return false;
    }

private:
    QPointer<TDockForm> m_form;
    QPointer<QDialog> m_frame;
};

} // namespace

void FollowModalFrame(TDockForm* form)
{
    auto* frame = qobject_cast<QDialog*>(form->parentWidget());
    if (!frame || form->property("yyFrameFollowed").toBool()) return;
    // The mark keeps repeated calls from adding a second filter, which would ask twice.
    form->setProperty("yyFrameFollowed", true);
    new FrameFollower(form, frame);
}
