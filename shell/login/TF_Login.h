#pragma once
// The login dialog "用户登录". Its opener sets Tag before showing it modally:
//   Tag 0 (start-up): a cancel, however the dialog is closed (the cancel button, Esc, the window's
//     close), ends the program (exit code 0);
//   Tag 1 (shift change): the cancel button and Esc both return Rejected and the program goes on as
//     before, so the open work windows keep what they hold.
// After Accepted the opener shows OperatorStatusText().
//
//   LoginHost host{RzTreeView1, RzTreeView2, this, [this](const QString& t) { RzStatusPane3->setText(t); }};
//   if (!TF_Login::Run(host, 1, this)) return;   // shift change refused or cancelled

#include "shell/login/LoginSession.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TF_Login : public QDialog {
    Q_OBJECT
public:
    explicit TF_Login(const LoginHost& host, QWidget* parent = nullptr);

    // Creates the dialog with the tag, shows it modally and frees it. True after a login; false
    // when a shift change was cancelled.
    static bool Run(const LoginHost& host, int tag, QWidget* parent = nullptr);

    // Ends the process with the code; replaced by tests. When it returns, the dialog closes.
    static std::function<void(int)> EndProcess;

    int Tag = 0;

    QComboBox* AdvComboBox1;      // operator names
    QLineEdit* AdvEdit1;          // password
    QPushButton* AdvShapeButton1; // OK
    QPushButton* AdvShapeButton2; // cancel
    QLabel* LabelProgress;        // upgrade progress text
    QProgressBar* ProgressBar1;   // upgrade progress

    void Button1Click();
    void Button2Click();

    // The operators offered (without passwords).
    const QList<LoginOperator>& Operators() const { return m_operators; }
    // The last login's outcome (tests).
    const LoginOutcome& LastOutcome() const { return m_outcome; }
    // The SMS gateway login started by the last successful login (null when none).
    SmsLoginWorker* SmsWorker() const { return m_smsWorker; }

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void UpdatePasswordHint();
    void ShowProgress(int step, int fromVersion, int lastStep);

    LoginHost m_host;
    QList<LoginOperator> m_operators;
    LoginOutcome m_outcome;
    QPointer<SmsLoginWorker> m_smsWorker;
    bool m_ending = false;
};

// Starts the SMS gateway login for a completed login and routes its text to host.showSmsStatus
// (an empty text leaves the status pane as it is). Null when the login asks for none.
SmsLoginWorker* StartSmsLogin(const LoginOutcome& outcome, const LoginHost& host);
