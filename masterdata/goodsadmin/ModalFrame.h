#pragma once
// A list window that its opener shows modally inside a dialog of its own (the menu, the settings hub):
// the window kit ends the dialog when the window closes itself; this makes the dialog's own close
// button ask the window first (its unsaved edits), so that a refusal keeps both open.
//
//     void showEvent(QShowEvent* e) override { ListWindow::showEvent(e); FollowModalFrame(this); }

class TDockForm;

// Binds the window to the dialog around it, once; nothing when its parent is not a dialog.
void FollowModalFrame(TDockForm* form);
