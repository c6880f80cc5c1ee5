#pragma once
// The save of a window: the hourglass while it runs, then a message.
//
//     if (!SaveWithWait(this, [&] { SaveCompany(info); })) return;   // "保存失败" shown, nothing saved
//
// save runs the whole save (its business class begins, writes and commits, and rolls back on any
// error). An EDatabaseError (or any other exception) is shown with its message under the failure
// caption after the hourglass is gone, and the result is false. On success the done message is
// shown (none when empty) and the result is true.

#include <QString>
#include <functional>

class QWidget;

struct SaveMessages {
    QString done = QStringLiteral("保存成功！");
    QString doneCaption = QStringLiteral("系统信息");
    QString failCaption = QStringLiteral("保存失败");
};

bool SaveWithWait(QWidget* parent, const std::function<void()>& save, const SaveMessages& messages = {});
