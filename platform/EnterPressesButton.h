#pragma once
// Enter on a focused button presses it, in every window of the program. Buttons of the dialogs are
// not "auto default" (Enter in an edit moves on to the next field instead of pressing a default
// button), so without this a keyboard user would have to press Space on a button.
//
// Install once on the application, or on single buttons (the window kit's button rows do, so that
// their buttons answer Enter in any program); it looks only at Return and Enter (also on the keypad)
// typed on an enabled push button or tool button that has the focus, and leaves every other key and
// every other widget to its own handling.

#include <QObject>

class QAbstractButton;
class QCoreApplication;

class EnterPressesButton : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the application (owned by it). Installing twice has no effect.
    static void Install(QCoreApplication& app);
    // Installs the filter on one button (owned by it). Installing twice has no effect; with the
    // application's filter installed as well, one press is still one click.
    static void InstallOn(QAbstractButton* button);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
