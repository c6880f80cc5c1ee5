/*
 * Lets an operator pick a name, type a password and log in, with the dialog acting as a front for
 * LoginSession. The constructor builds the widgets and loads the names; Button1Click runs the
 * blocking login, which reports upgrade steps back through ShowProgress, and its outcome decides
 * between closing and another try. Tag must be set before the dialog is shown, because it decides
 * whether a cancel ends the process or just returns Rejected. A successful login may also start an
 * SMS worker that outlives the dialog.
 */
#include "shell/login/TF_Login.h"

#include "appkit/WaitCursor.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/widgets/StarPassword.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdlib>

// done and keyPressEvent both end the program through this function, so a replacement that returns
// lets them go on and close the dialog.
std::function<void(int)> TF_Login::EndProcess = [](int code) { std::exit(code); };

TF_Login::TF_Login(const LoginHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_host(host)
{
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("用户登录"));
    setModal(true);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* title = new QLabel(QStringLiteral("用户登录"), frame);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);

    AdvComboBox1 = new QComboBox(frame);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(false);
    AdvComboBox1->setMinimumWidth(200);

    AdvEdit1 = new QLineEdit(frame);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    MaskWithStars(AdvEdit1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员："), AdvComboBox1);
    form->addRow(QStringLiteral("密　码："), AdvEdit1);

    LabelProgress = new QLabel(frame);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    LabelProgress->hide();
    ProgressBar1 = new QProgressBar(frame);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();

    AdvShapeButton1 = new QPushButton(QStringLiteral("确定"), frame);
    AdvShapeButton1->setObjectName(QStringLiteral("AdvShapeButton1"));
    AdvShapeButton2 = new QPushButton(QStringLiteral("取消"), frame);
    AdvShapeButton2->setObjectName(QStringLiteral("AdvShapeButton2"));
    // Enter is handled by the fields themselves, never by a default button.
    for (QPushButton* b : {AdvShapeButton1, AdvShapeButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AdvShapeButton1);
    buttons->addWidget(AdvShapeButton2);

    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(24, 16, 24, 16);
    col->addWidget(title);
    col->addSpacing(8);
    col->addLayout(form);
    col->addWidget(LabelProgress);
    col->addWidget(ProgressBar1);
    col->addSpacing(8);
    col->addLayout(buttons);

    connect(AdvShapeButton1, &QPushButton::clicked, this, &TF_Login::Button1Click);
    connect(AdvShapeButton2, &QPushButton::clicked, this, &TF_Login::Button2Click);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Login::Button1Click);
    // A hint belongs to the operator it was made for, so a change of name removes it.
    // UpdatePasswordHint sets it afresh when the password field next gets the focus.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        AdvEdit1->setToolTip(QString());
        AdvEdit1->setPlaceholderText(QString());
    });
    AdvComboBox1->installEventFilter(this);
    AdvEdit1->installEventFilter(this);

    // Runs last because it fills AdvComboBox1, which must exist by then.
    FormCreate();
}

void TF_Login::FormCreate()
{
    // A database error is shown and leaves the list empty; the dialog still opens and can be
    // cancelled.
    try {
        m_operators = LoginSession::LoadOperators();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // Names are added in the order of m_operators, so a combo index is also an index into that
    // list. UpdatePasswordHint depends on this; sorting or filtering only one of the two would
    // break it.
    for (const LoginOperator& op : m_operators)
        AdvComboBox1->addItem(op.name);
    if (AdvComboBox1->count() > 0) AdvComboBox1->setCurrentIndex(0);
}

bool TF_Login::Run(const LoginHost& host, int tag, QWidget* parent)
{
    TF_Login dialog(host, parent);
    dialog.Tag = tag;
    return dialog.exec() == QDialog::Accepted;
}

void TF_Login::UpdatePasswordHint()
{
    const int i = AdvComboBox1->currentIndex();
    // The hint appears just for the name "admin" without a password. The index is checked first,
    // as it is -1 when the list is empty.
    const bool adminWithout =
        i >= 0 && i < m_operators.size() && m_operators[i].name == QLatin1String("admin") && m_operators[i].noPassword;
    const QString hint = adminWithout ? LoginSession::kAdminNoPasswordHint : QString();
    AdvEdit1->setToolTip(hint);
    AdvEdit1->setPlaceholderText(hint);
}

void TF_Login::ShowProgress(int step, int fromVersion, int lastStep)
{
    LabelProgress->setText(QStringLiteral("正在升级数据库（第%1步，共%2步），请稍候……").arg(step).arg(lastStep));
    // The step is about to run, so the bar shows the steps already done. With fromVersion 3 and
    // lastStep 6, step 4 gives value 3 (an empty bar) and step 5 gives value 4 (one third).
    ProgressBar1->setRange(fromVersion, lastStep);
    ProgressBar1->setValue(step - 1);
    LabelProgress->show();
    ProgressBar1->show();
    // Login blocks the main thread, so the label and bar are painted only if events are processed
    // here. User input is held back, so a click or Enter cannot start a second login during the
    // upgrade.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Login::Button1Click()
{
    const int i = AdvComboBox1->currentIndex();
    const QString name = i >= 0 ? AdvComboBox1->itemText(i) : QString();
    {
        // The inner block ends the wait cursor's scope before any message box opens.
        WaitCursor wait;
        AdvShapeButton1->setEnabled(false);
        m_outcome = LoginSession::Login(name, AdvEdit1->text(), m_host,
                                        [this](int step, int from, int last) { ShowProgress(step, from, last); });
        AdvShapeButton1->setEnabled(true);
        LabelProgress->hide();
        ProgressBar1->hide();
    }

    switch (m_outcome.status) {
    case LoginOutcome::Ok:
        // The worker is started before accept() but belongs to the host's owner, not to this
        // dialog, so closing the dialog does not end it. m_smsWorker is a QPointer and becomes
        // null once the worker deletes itself.
        m_smsWorker = StartSmsLogin(m_outcome, m_host);
        accept();
        return;
    case LoginOutcome::WrongPassword:
        MsgBox::Info(m_outcome.message, QStringLiteral("系统信息"), this);
        // The focus moves after the box has closed. The refused password stays in the field.
        AdvEdit1->setFocus();
        return;
    case LoginOutcome::AlreadyLoggedIn:
        MsgBox::Info(m_outcome.message, QStringLiteral("系统信息"), this);
        AdvComboBox1->setFocus();
        return;
    // Neither case points to a particular field, so the focus is left alone and the dialog stays
    // open for another try or a cancel.
    case LoginOutcome::UpgradeFailed:
    case LoginOutcome::Error:
        MsgBox::Error(m_outcome.message, QStringLiteral("系统信息"), this);
        return;
    }
}

void TF_Login::Button2Click()
{
    reject();
}

void TF_Login::done(int r)
{
    // QDialog's reject() and its handling of a window close both arrive here, so one test covers
    // these ways to cancel. m_ending is set before the call, so EndProcess runs at most once even
    // if closing leads back here.
    if (r != QDialog::Accepted && Tag == 0 && !m_ending) {
        m_ending = true;
        EndProcess(0);
    }
    QDialog::done(r);
}

bool TF_Login::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AdvEdit1->setFocus();
            return true;
        }
    }
    // The event is only observed and then passed on, so the field still takes the focus as usual.
    if (watched == AdvEdit1 && event->type() == QEvent::FocusIn) UpdatePasswordHint();
    return QDialog::eventFilter(watched, event);
}

void TF_Login::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // At start-up Esc leaves the program; at a shift change it only cancels the change, so the
        // windows that are open (and what they hold unsaved) stay as they are.
        if (Tag == 0 && !m_ending) {
            m_ending = true;
            EndProcess(0);
        }
        // Names the base class to bypass the override, since ending the program has already been
        // dealt with above.
        QDialog::done(QDialog::Rejected);
        return;
    }
    // A line edit passes Enter on to its parent after emitting returnPressed. Stopping it here
    // keeps QDialog from looking for a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void TF_Login::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the dialog in the area left free by task bars. For an area of 1920x1040 at 0,0
        // and a dialog of 400x200, the centres are 959,519 and 199,99, so it moves to 760,420.
        move(area.center() - rect().center());
    }
    AdvComboBox1->setFocus();
}

SmsLoginWorker* StartSmsLogin(const LoginOutcome& outcome, const LoginHost& host)
{
    if (outcome.status != LoginOutcome::Ok || !outcome.startSms) return nullptr;
    // Without an owner from the host the application object takes the worker, so it always has a
    // parent.
    QObject* owner = host.owner ? host.owner : QCoreApplication::instance();
    SmsLoginWorker* worker = SmsLoginWorker::Start(outcome.sms, owner);
    // The callback is copied because the answer can arrive after the dialog, and the host copy
    // inside it, are gone.
    const auto show = host.showSmsStatus;
    // Connecting after Start loses no result: the future watcher reports through the event loop of
    // this thread, which cannot run before this function returns.
    QObject::connect(worker, &SmsLoginWorker::finished, worker, [show](const SmsLoginResult& r) {
        if (!r.text.isEmpty() && show) show(r.text);
    });
    return worker;
}
