#pragma once
// "GSP文档管理": the Word documents ("*.doc", "*.docx", any letter case) of the home folder's "GSP"
// that can be read (no link to nothing, pipe or device), each opened with the application the
// desktop associates with it (a double click). A file the desktop does not open is reported.

#include <QDialog>
#include <functional>

class QListWidget;
class QListWidgetItem;

class TF_gsp : public QDialog {
    Q_OBJECT
public:
    explicit TF_gsp(QWidget* parent = nullptr);

    // The readable document files of a folder, by name; subfolders and other files left out.
    static QStringList DocumentFiles(const QString& folder);
    // How a file is opened (the desktop's default application); tests put their own.
    static std::function<bool(const QString& path)> Opener;

    void OpenItem(QListWidgetItem* item);

    QListWidget* ListView1 = nullptr;
};
