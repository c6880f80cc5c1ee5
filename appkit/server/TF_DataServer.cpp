/*
 * Tries to connect to the database server until it succeeds, the login is refused or the operator
 * leaves. Timer1Timer makes one attempt and restarts the timer just when the outcome is still
 * open; showEvent and TryNow trigger attempts ahead of the timer. The opener sets Params and the
 * callbacks before exec, and reads the outcome from its result.
 */
#include "appkit/server/TF_DataServer.h"

#include "core/debuglog/DebugLog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

// The UUID gives each dialog a connection name of its own, so two instances never share one.
TF_DataServer::TF_DataServer(QWidget* parent)
    : QDialog(parent), m_connection(QStringLiteral("TF_DataServer_") + QUuid::createUuid().toString(QUuid::Id128))
{
    setObjectName(QStringLiteral("TF_DataServer"));
    setWindowTitle(QStringLiteral("正在启动数据服务...."));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("正在启动数据服务，请稍等...."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(Label1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(20);
    ProgressBar1->setTextVisible(false);
    lay->addWidget(ProgressBar1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->hide();
    lay->addWidget(Label2);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("退出"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    row->addWidget(Button1);
    lay->addLayout(row);
    resize(360, 120);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3500);
    connect(Timer1, &QTimer::timeout, this, &TF_DataServer::Timer1Timer);
    connect(Button1, &QPushButton::clicked, this, &TF_DataServer::Button1Click);
}

TF_DataServer::~TF_DataServer()
{
    // Failed attempts do not remove the connection themselves; this covers them.
    ServerConnection::Remove(m_connection);
}

void TF_DataServer::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The first try right away, then every interval.
    if (!Timer1->isActive()) QTimer::singleShot(0, this, &TF_DataServer::TryNow);
}

void TF_DataServer::TryNow()
{
    // A call can arrive after the dialog has closed or got its result; it must not start another
    // attempt then.
    if (!isVisible() || result() != 0) return;
    Timer1->stop();
    Timer1Timer();
}

void TF_DataServer::Timer1Timer()
{
    // Stopped during the attempt and started again at its end, so the 3.5 s run from there.
    Timer1->stop();
    ++m_attempts;
    // The bar shows activity, not progress: from 20 it gains 5 per attempt, reaches 100 at the
    // 16th and drops to 5 at the 17th.
    if (ProgressBar1->value() >= 100) ProgressBar1->setValue(0);
    ProgressBar1->setValue(qMin(100, ProgressBar1->value() + 5));
    // Called again at each attempt while the server is not running; without a ServerRunning
    // callback it counts as not running.
    if (!ServerExePath.isEmpty() && StartServer && !(ServerRunning && ServerRunning())) StartServer();
    if (StartError) {
        const QString e = StartError();
        Label2->setText(e);
        Label2->setVisible(!e.isEmpty());
    }
    QString error;
    if (ServerConnection::Open(m_connection, Params, ServerConnection::MaintenanceDatabase(), &error)) {
        // The connection was just a probe and is dropped before the dialog closes.
        ServerConnection::Remove(m_connection);
        accept();
        return;
    }
    // Taking connections but not ours: the password is wrong. A second try rules out the server
    // having come up between the two checks.
    if (ServerAnswers && ServerAnswers()) {
        if (ServerConnection::Open(m_connection, Params, ServerConnection::MaintenanceDatabase(), &error)) {
            ServerConnection::Remove(m_connection);
            accept();
            return;
        }
        DebugLog(QStringLiteral("数据库服务拒绝登录：%1").arg(error));
        done(LoginRefused);
        return;
    }
    Timer1->start();
}

void TF_DataServer::Button1Click()
{
    reject();
}
