/*
 * Builds and runs a modal dialog that gathers server, port and password, and closes with OK only
 * after the Connect callback accepts them. The caller sets Connect and, if the values are to be
 * stored, SettingsFile, and calls Setup before showing the dialog, because Setup supplies the user
 * name sent with each attempt. Button1Click turns the fields into ServerParams, tries them, stores
 * them and fills Result. A failed attempt leaves the dialog open with its entries kept.
 */
#include "appkit/server/TF_SelectSQL.h"

#include "platform/MsgBox.h"
#include "platform/ProtectedSecret.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TF_SelectSQL::TF_SelectSQL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_SelectSQL"));
    setWindowTitle(QStringLiteral("选择服务器"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    auto* l1 = new QLabel(QStringLiteral("服务器名称："), this);
    l1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Room for a whole address ("127.0.0.1", a name, an IPv4 address) whatever the font.
    ComboBox1->setMinimumContentsLength(15);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Label3 = new QLabel(QStringLiteral("端口："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit2 = new QLineEdit(QStringLiteral("1433"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaximumWidth(70);
    auto* l2 = new QLabel(QStringLiteral("数据库密码："), this);
    l2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(Edit2, 0, 3);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(Edit1, 1, 1, 1, 3);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // With auto-default off, Enter in an edit does not press a button through QDialog; eventFilter
    // decides what Enter does.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    row->addWidget(Button1);
    row->addWidget(Button2);
    grid->addLayout(row, 2, 0, 1, 4);
    connect(Button1, &QPushButton::clicked, this, &TF_SelectSQL::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_SelectSQL::Button2Click);
    ComboBox1->installEventFilter(this);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
}

void TF_SelectSQL::Setup(bool local, const QString& port, const QString& role)
{
    m_local = local;
    m_role = role;
    if (local) {
        Label3->hide();
        Edit2->hide();
        // Without the port the server box takes the whole row, as wide as the password edit.
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            // The box must leave its old cell before it is added again across columns 1 to 3.
            // Label3 and Edit2 keep their cells there but take no room while hidden.
            grid->removeWidget(ComboBox1);
            grid->addWidget(ComboBox1, 0, 1, 1, 3);
        }
        ComboBox1->setEditText(QStringLiteral("(LOCAL)"));
    } else {
        ComboBox1->setEditText(QStringLiteral("127.0.0.1"));
        Edit2->setText(port);
    }
    // The box is locked in both modes, so typing starts in the password edit.
    ComboBox1->setEnabled(false);
    Edit1->setFocus();
}

bool TF_SelectSQL::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ComboBox1)
                Edit1->setFocus();
            else
                Button1Click();
            // Returning true ends the event here, so neither the edit nor the dialog handles the
            // same Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_SelectSQL::Button1Click()
{
    ServerParams p;
    const QString server = ComboBox1->currentText().trimmed();
    const QString portText = Edit2->text().trimmed();
    QString error;
    bool ok = true;
    if (m_local || server == QLatin1String("(LOCAL)")) {
        // An empty host with port 0 stands for the local server; the port edit is ignored.
        p.host.clear();
        p.port = 0;
    } else {
        p.host = server;
        if (Edit2->isVisibleTo(this)) {
            bool num = false;
            p.port = portText.toInt(&num);
            // toInt clears num for empty or non-numeric text, and the range check covers the rest:
            // "1433" passes, while "0" and "70000" set the error and Connect is not called.
            if (!num || p.port <= 0 || p.port > 65535) {
                ok = false;
                error = QStringLiteral("端口号无效：%1").arg(portText);
            }
        }
    }
    p.user = m_role;
    p.password = Edit1->text().trimmed();
    if (ok) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // An unset Connect counts as a failure, since calling an empty std::function would throw.
        ok = Connect && Connect(p, &error);
        // The override cursor is application-wide, so it goes before a message box can appear.
        QApplication::restoreOverrideCursor();
    }
    if (!ok) {
        MsgBox::Info(error, QStringLiteral("连接失败"), this);
        if (ComboBox1->isEnabled())
            ComboBox1->setFocus();
        else
            Edit1->setFocus();
        return;
    }
    // Reached only after a successful connection, so a mistyped password does not replace the
    // stored one.
    if (!SettingsFile.isEmpty()) {
        IniFile ini(SettingsFile);
        ini.WriteString(QStringLiteral("Server"), QStringLiteral("S_Name"), p.DataSource());
        ini.WriteString(QStringLiteral("Server"), QStringLiteral("S_Pass"), ProtectedSecret::Protect(p.password));
    }
    Result = p;
    accept();
}

void TF_SelectSQL::Button2Click()
{
    reject();
}
