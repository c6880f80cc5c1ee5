#include "members/DialogParts.h"

#include "appkit/SaveAction.h"
#include "platform/MsgBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* RightAlignedRow(const QList<QWidget*>& widgets)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* w : widgets)
        row->addWidget(w);
    return row;
}

bool SaveOrRefuse(QWidget* parent, const std::function<std::optional<QString>()>& save, QWidget* focusOnRefusal)
{
    std::optional<QString> refusal;
    SaveMessages quiet;
    quiet.done.clear();
    if (!SaveWithWait(parent, [&] { refusal = save(); }, quiet)) return false;
    if (!refusal) return true;
    MsgBox::Info(*refusal, QStringLiteral("系统信息"), parent);
    if (focusOnRefusal) {
        focusOnRefusal->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(focusOnRefusal)) e->selectAll();
    }
    return false;
}
