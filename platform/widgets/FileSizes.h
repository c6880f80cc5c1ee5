#pragma once
// The size column of Qt's own file dialogs in the units a shop reads: "2.0 kB", "1.5 MB" (base
// 1024, the traditional names) in place of Qt's "2.0 KiB".
//
//     FileSizes::InstallForAll(app);   // at start: every file dialog the program opens
//     FileSizes::Apply(&dialog);       // one dialog made by hand (before or after it shows)

class QApplication;
class QFileDialog;
class QString;

namespace FileSizes {

// The size text of a file of `bytes` bytes.
QString Text(long long bytes);

// The dialog's size column shows Text(); a native dialog is left alone.
void Apply(QFileDialog* dialog);

// Every Qt file dialog shown from now on, the static getOpenFileName() and its siblings too.
void InstallForAll(QApplication& app);

} // namespace FileSizes
