#pragma once
// The settings the main window takes over after the login: the Sys_Setup row into the
// program-wide settings, its card-reader columns into section [IC] of "Sys_Setup.ini", and the
// Company row with its logo.

class QWidget;
struct SysSetupRow;

namespace StartSettings {

inline constexpr const char* SysSetupFailed = "程序在运行中出现异常，将退出系统！";

// False when Sys_Setup cannot be read: "程序在运行中出现异常，将退出系统！" has been shown and the
// program has to end. An unreadable Company row is shown as an error and leaves the company
// settings empty; the start goes on.
bool Load(QWidget* parent = nullptr);

// [IC] of "<home>/Sys_Setup.ini": ICzt, IClx, ICdk, ICPWD from the row.
bool WriteCardReaderSection(const SysSetupRow& row);

} // namespace StartSettings
