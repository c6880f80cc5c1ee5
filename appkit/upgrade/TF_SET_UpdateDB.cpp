/*
 * Offers one button that runs RunMaintenanceUpgrade on the given database connection and reports
 * the outcome. The dialog stays open afterwards, so the run can be repeated.
 */
#include "appkit/upgrade/TF_SET_UpdateDB.h"

#include "core/upgrade/SchemaUpgrade.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// QSqlDatabase is a handle: the copy in m_db refers to the same connection the caller passed.
TF_SET_UpdateDB::TF_SET_UpdateDB(QWidget* parent, QSqlDatabase db) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("F_SET_UpdateDB"));
    setWindowTitle(QStringLiteral("升级数据库"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(
        QStringLiteral("提示：在程序的使用当中如果遇到缺少某个字段，\n\n或者其它的导常错误，可以使用该功能。在升级\n\n"
                       "数据库时可能需要较长时间，请耐心等待。"));

    Button1 = new QPushButton(QStringLiteral("开始升级数据库"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TF_SET_UpdateDB::Button1Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // Esc closes the dialog (QDialog's own reject).
}

void TF_SET_UpdateDB::Button1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabled for the length of the run so that a second click cannot start another one.
    Button1->setEnabled(false);
    const MaintenanceResult result = RunMaintenanceUpgrade(m_db, m_gridIniPath);
    Button1->setEnabled(true);
    // Button and cursor are put back before the result is shown, since the message box waits for
    // the user.
    QApplication::restoreOverrideCursor();

    if (result.ok)
        MsgBox::Info(QStringLiteral("升级数据库完成！"));
    else
        MsgBox::Error(QStringLiteral("升级数据库时出现错误：\n") + result.errors.join(QLatin1Char('\n')));
}
