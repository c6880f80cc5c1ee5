#pragma once
// The programs beside this one that the main window starts: the mobile-upload companion and the
// counter (POS) program. Each is started by the full path of its setting in "SysSetup.ini"
// (a relative path counts from the program's home folder; the system's search path is never
// used):
//     [Android] Run=1          start the companion with the main window
//     [Android] Path=...       default <home>/Zuzedi_Devevi (programs on this platform carry no ".exe")
//     [POS]     Path=...       default <home>/MHYY_POS
// The companion gets the open account set's connection string without the password as its one
// argument and the password as one line on its standard input (never on its command line).

#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;
struct ServerParams;

namespace HelperPrograms {
QString CompanionPath();
bool CompanionAutoStart();
QString CounterProgramPath();

// Starts the counter program (detached, in the home folder). False with a reason when the file
// is missing or does not start.
bool StartCounterProgram(QString* error = nullptr);
} // namespace HelperPrograms

class MobileCompanion : public QObject {
    Q_OBJECT
public:
    explicit MobileCompanion(QObject* parent = nullptr);
    ~MobileCompanion() override;

    // Starts the companion on the database; false with a reason when it cannot. A companion
    // that runs already is left as it is (true).
    bool Start(const ServerParams& server, const QString& database, QString* error = nullptr,
               const QString& program = HelperPrograms::CompanionPath());
    bool IsRunning() const;
    qint64 ProcessId() const;
    // Asks the companion to end and ends it when it does not within `waitMs`.
    void Stop(int waitMs = 1000);

private:
    QPointer<QProcess> m_process;
};
