#pragma once
// The login between the data module's start and the main window's settings: the one place
// where the program entry calls the login dialog.

class TForm1;

// Shows the login. True when an operator logged in; false when the program has to end (the
// dialog ends the process itself when it is cancelled).
bool RunLogin(TForm1* form);
