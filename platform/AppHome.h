#pragma once
// The program's home folder: settings files, the private database cluster ("SQLData"), report and
// label templates, GSP documents and debug logs all live below it.
//
// Resolution order: "--home DIR" (or "--home=DIR") on the command line, then $YY_HOME, then the
// folder of the executable when it is writable, then the XDG data folder ("$XDG_DATA_HOME/yy").

#include <QString>
#include <QStringList>

namespace AppHome {

inline constexpr const char* SQLData = "SQLData";
inline constexpr const char* Report = "report";
inline constexpr const char* BarCode = "BarCode";
inline constexpr const char* GSP = "GSP";
inline constexpr const char* DebugLog = "DebugLog";
inline constexpr const char* SysSetupIni = "SysSetup.ini";

// Works out the home folder from the arguments and the environment, creates it when missing and
// remembers it. Returns false (with a reason) when no usable folder could be made.
bool Init(const QStringList& args, QString* error = nullptr);

// The folder that Init would choose, without creating anything.
QString Resolve(const QStringList& args);

// Sets the home folder directly (tests; the folder is created when missing).
bool SetPath(const QString& dir, QString* error = nullptr);

// The remembered home folder (absolute, no trailing slash); empty before Init/SetPath.
QString Path();

// Path() + "/" + name.
QString FilePath(const QString& name);

// The settings file of the windows' own choices (SysSetup.ini in the home folder).
QString SysSetupFile();

// A sub-folder of the home folder; created when `create` is set and it does not exist yet.
QString SubFolder(const QString& name, bool create = true);

} // namespace AppHome
