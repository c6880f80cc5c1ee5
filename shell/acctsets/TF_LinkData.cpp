/*
 * Opens the program's main database connection again on the current account set, from a small
 * modal dialog. One click runs three steps in a fixed order: the operator's mark is released, the
 * connection is made again, and the mark is taken on the new session. One ok/error pair carries
 * the outcome of the last two steps to the message at the end. The dialog stays open afterwards,
 * so the operator can try again.
 */
#include "shell/acctsets/TF_LinkData.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/server/ServerConnection.h"
#include "platform/MsgBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_LinkData::TF_LinkData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_LinkData"));
    setWindowTitle(QStringLiteral("连接数据库"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("当网络出现故障，导致程序连不上SQL数据库时，系统会提示“连接失败”\r\n"
                                       "或连接数据库出错的提示。当网络连通后，用户可以使用该功能重新\r\n"
                                       "连接数据库。"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(Label1);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("连接"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // QDialog makes its push buttons auto-default, so without this Enter could press one of them.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &TF_LinkData::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_LinkData::Button1Click()
{
    const QString caption = QStringLiteral("系统信息");
    if (!DM) return;
    QString error;
    // The mark goes with the old session; let go of it first so that it is free at once, and
    // take it again on the new one.
    if (!CurrentUserName.isEmpty()) DM->ExitUse(CurrentUserName);
    bool ok = DM->ConnectDatabase(DM->ADOConnection1, CurrentDBName, &error);
    // With no operator logged in there is no mark to take, and the connection alone decides the
    // result.
    if (ok && !CurrentUserName.isEmpty()) {
        try {
            // A refusal comes back as false and a database failure as an exception; both end in
            // the same failure message below.
            ok = DM->GetUse();
            if (!ok) error = QStringLiteral("请选择其它用户，该用户已经登录！");
        } catch (const EDatabaseError& e) {
            ok = false;
            error = e.Message();
        }
    }
    if (ok)
        MsgBox::Info(QStringLiteral("连接数据库成功！"), caption, this);
    else
        MsgBox::Info(QStringLiteral("连接数据库失败：") + ServerConnection::ReadableError(error), caption, this);
}
