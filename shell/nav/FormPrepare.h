#pragma once
// Small adjustments an opener makes to a newly made form before it is shown, found by the
// children's object names: a caption, hidden labels, the page of a page control, a pressed
// button, values in edits. A child that is not there is skipped with a warning (the form
// decides its own layout; the opener only asks).

#include "shell/nav/NavCommand.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace Nav::FormPrepare {

// The form's caption (window title).
Prepare SetCaption(const QString& caption);
// Hides the named children.
Prepare Hide(const QStringList& children);
// Selects page `index` of the page control (a QTabWidget or QStackedWidget) named `pageControl`.
Prepare ShowPage(const QString& pageControl, int index);
// Clicks the named button.
Prepare Click(const QString& button);
// Sets the text of the named line edit (or combo box with an editor).
Prepare SetText(const QString& edit, std::function<QString()> text);
// Sets the named date/time edit.
Prepare SetDateTime(const QString& edit, std::function<QDateTime()> value);
// Selects the entry with that text in the named combo box (editable boxes take the text when no
// entry has it).
Prepare SelectText(const QString& combo, std::function<QString()> text);
// Runs the steps in order.
Prepare Steps(std::initializer_list<Prepare> steps);

} // namespace Nav::FormPrepare
