#pragma once
// "正在启动数据服务....": waits for the database server, starting it when it is not running, and
// closes itself as soon as the server takes the connection. Tries every 3.5 s without limit;
// "退出" (or Esc) cancels, after which the program ends.

#include "core/server/ServerConnection.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TF_DataServer : public QDialog {
    Q_OBJECT
public:
    // Result when the server answers but refuses the administrator's login: waiting longer would not
    // help, the password has to be asked for.
    static constexpr int LoginRefused = 2;

    explicit TF_DataServer(QWidget* parent = nullptr);
    ~TF_DataServer() override;

    // Given by the opener.
    ServerParams Params;                 // where to connect, with which role and password
    QString ServerExePath;               // non-empty: the server may be started from here
    std::function<bool()> ServerRunning; // the server's process exists
    std::function<void()> StartServer;   // takes the next start step (non-blocking)
    std::function<bool()> ServerAnswers; // the server accepts connections (whoever logs in)
    std::function<QString()> StartError; // the last start error, shown under the label

    QProgressBar* ProgressBar1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1;
    QTimer* Timer1;

    void Timer1Timer();
    void Button1Click();
    // Tries at once (a start step has just ended).
    void TryNow();

    int Attempts() const { return m_attempts; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString m_connection;
    int m_attempts = 0;
};
