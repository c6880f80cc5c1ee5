/*
 * Collects log lines in memory and mirrors them into a window that is built only on demand. Lines
 * reach TDebuglog through the sink given to SetDebugLogSink or through Log; Form() copies the
 * stored ones into the memo and attaches it for those that follow. An event filter on the
 * application object drives visibility and saving from the keyboard. Finish, called at the latest
 * by the destructor, adds the closing line and writes the file when saving is on.
 */
#include "appkit/debuglog/TBaseDebug.h"

#include "core/debuglog/DebugLog.h"
#include "platform/AppHome.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

namespace {
TBaseDebug* g_instance = nullptr;

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

TDebuglog::TDebuglog(QPlainTextEdit* memo, int limit, bool timeStamp, bool separator)
    : Limit(limit), TimeStamp(timeStamp), Separator(separator), m_memo(memo)
{
}

// Keeps m_lines and the memo in step: both get the line and both are emptied together. The test
// comes after the append, so with a Limit of 3 the third line empties the store, itself included.
void TDebuglog::add(const QString& line)
{
    m_lines << line;
    if (m_memo) m_memo->appendPlainText(line);
    if (m_lines.size() >= Limit) {
        m_lines.clear();
        if (m_memo) m_memo->clear();
    }
}

// With Separator on, one call stores two lines, and both count towards Limit.
void TDebuglog::Write(const QString& line)
{
    add(TimeStamp ? now() + QLatin1Char(' ') + line : line);
    if (Separator) add(QString(SeparatorWidth, QLatin1Char('=')));
}

TBaseDebug::TBaseDebug() : m_log(nullptr)
{
    // The window itself is built when it is first needed (Alt+O): a run that never shows it
    // builds no widget for it.
    m_log = TDebuglog(nullptr, 10000, true, false);
    g_instance = this;
    SetDebugLogSink([this](const QString& line) { Log(line); });
    // The QApplication must exist before this object does. A filter on the application sees the
    // events of every widget, so no window has to register itself.
    qApp->installEventFilter(this);

    m_log.Write(QStringLiteral("程序启动..."));
    m_log.Write(QStringLiteral("程序标题(%1)").arg(QGuiApplication::applicationDisplayName()));
    m_log.Write(QStringLiteral("程序名(%1)").arg(QCoreApplication::applicationFilePath()));
}

TBaseDebug::~TBaseDebug()
{
    // Finish still writes to the memo, so it has to run before the form is deleted.
    Finish();
    if (qApp) qApp->removeEventFilter(this);
    // A later instance may have taken over the pointer and the sink, so only the current owner
    // clears them. The sink captures this and must not outlive it.
    if (g_instance == this) {
        g_instance = nullptr;
        SetDebugLogSink({});
    }
    delete m_form;
}

QWidget* TBaseDebug::Form()
{
    if (m_form) return m_form;
    // The window has no parent, so the destructor has to delete it.
    m_form = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    m_form->setObjectName(QStringLiteral("TBaseDebug"));
    m_form->setWindowTitle(QStringLiteral("Debug模块"));
    m_form->resize(430, 300);
    auto* lay = new QVBoxLayout(m_form);
    lay->setContentsMargins(0, 0, 0, 0);
    m_memo = new QPlainTextEdit(m_form);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lay->addWidget(m_memo, 1);
    m_alphaBox = new QGroupBox(QStringLiteral("透明度"), m_form);
    m_alphaBox->setObjectName(QStringLiteral("GroupBox1"));
    m_alphaBox->setFixedHeight(40);
    auto* boxLay = new QHBoxLayout(m_alphaBox);
    boxLay->setContentsMargins(4, 0, 4, 0);
    m_alpha = new QSlider(Qt::Horizontal, m_alphaBox);
    m_alpha->setObjectName(QStringLiteral("TrackBar1"));
    // The lower bound gives an opacity of 50 / 255, about 0.2, so the bar cannot fade the window
    // out completely.
    m_alpha->setRange(50, 255);
    // Set before the signal is connected, so this value does not change the opacity.
    m_alpha->setValue(200);
    m_alpha->setTickPosition(QSlider::NoTicks);
    boxLay->addWidget(m_alpha);
    lay->addWidget(m_alphaBox);
    // The window starts opaque; moving the bar makes it translucent.
    connect(m_alpha, &QSlider::valueChanged, m_form, [this](int v) { m_form->setWindowOpacity(v / 255.0); });
    if (const QScreen* s = QGuiApplication::primaryScreen())
        m_form->move(s->availableGeometry().center() - m_form->rect().center());

    // The lines so far, then every new one.
    for (const QString& line : m_log.Lines())
        m_memo->appendPlainText(line);
    m_log.SetMemo(m_memo);
    return m_form;
}

TBaseDebug* TBaseDebug::Instance()
{
    return g_instance;
}

void TBaseDebug::Log(const QString& line)
{
    m_log.Write(line);
}

void TBaseDebug::ToggleVisible()
{
    QWidget* form = Form();
    form->setVisible(!form->isVisible());
    // The QPointer turns null when the main window is destroyed, and the focus then stays where it
    // is.
    if (m_mainWindow) {
        m_mainWindow->activateWindow();
        m_mainWindow->setFocus();
    }
}

void TBaseDebug::SwitchAutoSave()
{
    m_autoSave = !m_autoSave;
    m_log.Write(QStringLiteral("当前自动保存的状态改为： "));
    m_log.Write(m_autoSave ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TBaseDebug::Finish(QString* savedFile, QString* error)
{
    // Later calls, such as the destructor's, return true without writing again, even when the
    // first one failed.
    if (m_finished) return true;
    m_finished = true;
    m_log.Write(QStringLiteral("程序结束时间(%1)").arg(now()));
    if (!m_autoSave) return true;
    const QString dir = AppHome::SubFolder(QLatin1String(AppHome::DebugLog));
    const QString name = dir + QLatin1Char('/') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) +
                         QStringLiteral("LogFile.log");
    // QSaveFile puts the file in place only on commit(). A failed write makes commit() fail too,
    // so the loop need not check each one.
    QSaveFile f(name);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) {
        for (const QString& l : m_log.Lines())
            f.write((l + QLatin1Char('\n')).toUtf8());
        ok = f.commit();
    }
    if (!ok) {
        const QString text = QStringLiteral("保存Debug日志失败");
        // The operator asked for the file (Alt+P): unless the caller reports it, it is told here.
        if (error) *error = text;
        else MsgBox::Info(text, QStringLiteral("系统信息"));
        return false;
    }
    if (savedFile) *savedFile = name;
    return true;
}

bool TBaseDebug::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress || t == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out because the modifiers are compared exactly; Ctrl+Alt+O,
        // for instance, does not match.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::AltModifier && (k->key() == Qt::Key_O || k->key() == Qt::Key_P)) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which then
            // comes through here a second time and does the work.
            if (t == QEvent::ShortcutOverride) {
                // Keep menus and buttons with the same accelerator from taking the key.
                event->accept();
                return true;
            }
            // A held key repeats, and each repeat would toggle again; repeats are swallowed
            // without acting.
            if (k->isAutoRepeat()) return true;
            if (k->key() == Qt::Key_O)
                ToggleVisible();
            else
                SwitchAutoSave();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
