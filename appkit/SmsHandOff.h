#pragma once
// The hand-off of phone numbers to the SMS screen: a screen that offers "群发短信" for its rows calls
// this. The screen ("TF_SMS", from the window registry) is created after its lists were closed, the
// non-empty phones go into its number box one per line, its page "自定义短信群发" is shown, and it runs
// modally; it is freed afterwards. The numbers are not checked here: the screen's checks apply.

#include <QStringList>

class QWidget;

// False when the SMS screen is not registered (nothing happens then).
bool OpenSmsWithNumbers(const QStringList& phones, QWidget* parent = nullptr);
