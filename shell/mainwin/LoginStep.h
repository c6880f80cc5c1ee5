#pragma once
// The login between the data module's start and the main window's settings (the one place where
// the program entry calls the login dialog), and the hooks through which the login and the
// account-set switch reach the main window.

class TForm1;

// Shows the login dialog TF_Login (start-up mode) over the main window. True when an operator
// logged in; a cancelled dialog ends the program itself. The SMS gateway login that follows
// shows its result in the status pane RzStatusPane3.
bool RunLogin(TForm1* form);

// The account-set switch reaches the main window: the status-bar link "点击更换账套" runs the
// switch, a switched set shows in the status bar and its SMS account logs in to the gateway. The
// shift handover's login runs over the main window and shows its operator in the status bar
// (appkit/ShellHooks.h).
void InstallSessionHooks(TForm1* form);
