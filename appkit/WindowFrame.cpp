/*
 * Puts a widget into a new dialog without margins and sizes that dialog to the widget and the
 * screen.
 */
#include "appkit/WindowFrame.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace Nav {

std::unique_ptr<QDialog> FrameWindow(QWidget* window, QWidget* parent, const QString& name)
{
    // Taken before the layout, which may resize the window.
    const QSize designed = window->size();
    auto frame = std::make_unique<QDialog>(parent);
    frame->setObjectName(name);
    frame->setWindowTitle(window->windowTitle());
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : designed;
    // The bound comes last, so the room wins: 1200x900 designed on 1024x768 gives 1024x768.
    frame->resize(designed.expandedTo(frame->minimumSizeHint()).boundedTo(room));
    return frame;
}

} // namespace Nav
