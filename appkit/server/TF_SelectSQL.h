#pragma once
// "选择服务器": asks for the administrator's password (and the port of the server) when the
// database server cannot be reached with the stored ones. The address itself is fixed.
// "保存" connects; on success the password is stored protected ([Server] S_Pass) for later
// starts. "退出" or Esc cancels, after which the program ends.

#include "core/server/ServerConnection.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_SelectSQL : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectSQL(QWidget* parent = nullptr);

    // local: the machine's own default server ("(LOCAL)", no port); else 127.0.0.1 and the port.
    void Setup(bool local, const QString& port, const QString& role);

    // Connects the program's connection with the parameters; false with the reason.
    std::function<bool(const ServerParams&, QString*)> Connect;
    // Where S_Name and S_Pass are written.
    QString SettingsFile;

    // After OK: the parameters that connected.
    ServerParams Result;

    QComboBox* ComboBox1;
    QLineEdit* Edit1; // password
    QLineEdit* Edit2; // port
    QLabel* Label3;   // port label
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click();
    void Button2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_local = false;
    QString m_role;
};
