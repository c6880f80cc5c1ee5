#include "inventory/TF_gsp.h"

#include "platform/AppHome.h"
#include "platform/MsgBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QListWidget>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

std::function<bool(const QString&)> TF_gsp::Opener = [](const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

TF_gsp::TF_gsp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_gsp"));
    setWindowTitle(QStringLiteral("GSP文档管理"));
    resize(520, 380);
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // One name a line, each whole beside its icon (an icon view wraps a long name into a narrow
    // column under its icon).
    ListView1->setViewMode(QListView::ListMode);
    ListView1->setUniformItemSizes(true);
    auto* l = new QVBoxLayout(this);
    l->addWidget(ListView1);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    ListView1->clear();
    for (const QString& name : DocumentFiles(AppHome::SubFolder(QString::fromLatin1(AppHome::GSP), false)))
        ListView1->addItem(new QListWidgetItem(icon, name));
    connect(ListView1, &QListWidget::itemDoubleClicked, this, &TF_gsp::OpenItem);
}

QStringList TF_gsp::DocumentFiles(const QString& folder)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return {};
    // Only files the desktop can open: no pipes, sockets or devices, no link to nothing, nothing
    // this user may not read.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::Readable);
    dir.setNameFilters({QStringLiteral("*.doc"), QStringLiteral("*.docx")});
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // Name filters of QDir match regardless of case unless told otherwise.
    return dir.entryList();
}

void TF_gsp::OpenItem(QListWidgetItem* item)
{
    if (!item) return;
    const QString path = QDir(AppHome::SubFolder(QString::fromLatin1(AppHome::GSP), false)).filePath(item->text());
    if (!QFileInfo(path).isFile() || !Opener || !Opener(path))
        MsgBox::Warning(QStringLiteral("无法打开文件：") + item->text(), QStringLiteral("系统信息"), this);
}
