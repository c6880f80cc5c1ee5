#pragma once
// Puts the navigation into the main window TForm1:
//   - the main menu (MainMenu1) as the window's menu bar;
//   - the nine navigation pages into its page stack (SetNavigationPage), brought forward by its
//     left bar and by the menu "功能导航";
//   - docked windows through its OpenDockedForm (the navigation checks the right, closes the
//     datasets and records the recent operation first);
//   - the toolbar: windows registered here that the toolbar opens (TF_KC_Stock, TF_yybb,
//     TF_Remind, TF_jb, TF_SMS) are handed to the main window's own hooks and work-window
//     factories, so that a window registered once serves the menu, the pages, the shortcuts and
//     the toolbar alike;
//   - the other-settings hub: its tiles without a window of their own get the registered one.
//
// The program entry calls, after the data module's start and the login:
//     Nav::RegisterShellWindows();            // and every other part's registrations
//     Nav::AttachToMainWindow(&form);
// After an account-set switch the shortcut buttons are rebuilt with Navigator::RebuildShortcuts().

class TForm1;

namespace Nav {

class Navigator;

// The navigation of the main window (owned by it). Calling it again returns the same one.
Navigator* AttachToMainWindow(TForm1* form);
// The navigation attached to the main window; null before AttachToMainWindow.
Navigator* MainNavigator();

} // namespace Nav
