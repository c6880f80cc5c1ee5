#pragma once
// A work window that its opener shows modally inside a dialog of its own (the menu, the settings hub):
// closing the dialog (its close button) asks the window first, and the window closing itself ("退出",
// Esc) closes the dialog too.
//
//     void showEvent(QShowEvent* e) override { ListWindow::showEvent(e); FollowModalFrame(this); }

class TDockForm;

// Binds the window to the dialog around it, once; nothing when its parent is not a dialog.
void FollowModalFrame(TDockForm* form);
