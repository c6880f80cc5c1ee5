#pragma once
// The debug log window: hidden for the whole run, it collects a few lines about the run.
// Alt+O shows or hides it, Alt+P switches saving its lines to "<home>/DebugLog" when the program
// ends. Both keys work in every window of the program.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QGroupBox;
class QPlainTextEdit;
class QSlider;
class QWidget;

// Writes lines into a memo: time stamp, optional separator line, and a limit of lines after
// which the memo starts over.
class TDebuglog {
public:
    static constexpr int SeparatorWidth = 63;

    explicit TDebuglog(QPlainTextEdit* memo, int limit = 10000, bool timeStamp = true, bool separator = false);

    void Write(const QString& line);
    QStringList Lines() const { return m_lines; }
    // Lines from now on go to the memo too (it shows the lines so far already).
    void SetMemo(QPlainTextEdit* memo) { m_memo = memo; }

    int Limit = 10000;
    bool TimeStamp = true;
    bool Separator = false;

private:
    void add(const QString& line);
    QPlainTextEdit* m_memo;
    QStringList m_lines;
};

class TBaseDebug : public QObject {
    Q_OBJECT
public:
    TBaseDebug();
    ~TBaseDebug() override;

    // The one window of the process, or null.
    static TBaseDebug* Instance();

    void Log(const QString& line);

    // Alt+O: shows the window when hidden, hides it when shown, then activates the main window.
    void ToggleVisible();
    // Alt+P: switches saving at the end and says so in the log.
    void SwitchAutoSave();

    bool AutoSave() const { return m_autoSave; }
    QStringList Lines() const { return m_log.Lines(); }
    TDebuglog& Writer() { return m_log; }
    // The window, built on first use.
    QWidget* Form();
    void SetMainWindow(QWidget* w) { m_mainWindow = w; }

    // End of the program: writes the end line and, when saving is on, saves the lines to
    // "<home>/DebugLog/<yyyyMMddHHmmss>LogFile.log". Runs once; false when the file could not be
    // written, with `error` set to "保存Debug日志失败", or, without `error`, that text in a box.
    bool Finish(QString* savedFile = nullptr, QString* error = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QGroupBox* m_alphaBox = nullptr;
    QSlider* m_alpha = nullptr;
    TDebuglog m_log;
    bool m_autoSave = false;
    bool m_finished = false;
    QPointer<QWidget> m_mainWindow;
};
