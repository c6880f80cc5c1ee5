/*
 * Decides whether the logged-in operator may use a settings function, and tells the operator when
 * not. Check asks Has, which reads the operator's strings in UserRights, and opens the modal box
 * only on a refusal.
 */
#include "shell/settings/SettingsRights.h"

#include "core/dm/Globals.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace SettingsRights {

// Positions count from 1: with the string "110", position 3 is denied and position 4, past the
// end, is allowed. The range test comes first, so an invalid group or position is refused even for
// admin and never indexes UserRights.
bool Has(Right right)
{
    if (right.group < 1 || right.group >= int(UserRights.size()) || right.position < 1) return false;
    if (CurrentUserName == QLatin1String("admin")) return true;
    const QString& rights = UserRights[right.group];
    if (right.position > rights.size()) return true;
    return rights.at(right.position - 1) != QLatin1Char('0');
}

namespace {
// "您没有权限操作该功能！" with "确定"; Esc closes it too.
void ShowDenied(QWidget* parent)
{
    QDialog box(parent);
    box.setObjectName(QStringLiteral("F_Popedom"));
    box.setWindowTitle(QStringLiteral("提示"));
    box.setModal(true);
    auto* image = new QLabel(&box);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &box).pixmap(48, 48));
    auto* text = new QLabel(QStringLiteral("您没有权限操作该功能！"), &box);
    text->setObjectName(QStringLiteral("Label1"));
    auto* ok = new QPushButton(QStringLiteral("确定"), &box);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(image);
    top->addSpacing(12);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Blocks until the box is closed, so Check returns after the operator has seen the message.
    box.exec();
}
} // namespace

bool Check(Right right, QWidget* parent)
{
    if (Has(right)) return true;
    ShowDenied(parent);
    return false;
}

} // namespace SettingsRights
