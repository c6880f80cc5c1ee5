/*
 * Changes how file sizes read in Qt's file dialogs by laying a proxy over their file model. An
 * event filter on the application catches each dialog as it is shown and hands it to Apply(),
 * which installs the proxy once.
 */
#include "platform/widgets/FileSizes.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace FileSizes {

namespace {

// Qt's file model with the sizes of files written by Text().
class SizeColumn : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == 1) {
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                // Folders keep what Qt shows for them.
                if (source.isValid() && !files->isDir(source)) return Text(files->size(source));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

class EveryDialog : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) Apply(dialog);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString Text(long long bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

void Apply(QFileDialog* dialog)
{
    // A native dialog has no file model of Qt's.
    if (!dialog || !dialog->findChild<QFileSystemModel*>()) return;
    // A dialog shown again, or prepared by hand before showing, passes here twice; the check keeps
    // proxies from stacking. SizeColumn has no Q_OBJECT, hence dynamic_cast.
    if (dynamic_cast<SizeColumn*>(dialog->proxyModel())) return;
    dialog->setProxyModel(new SizeColumn(dialog));
}

void InstallForAll(QApplication& app)
{
    // The application owns the filter, which therefore lasts as long as it does.
    app.installEventFilter(new EveryDialog(&app));
}

} // namespace FileSizes
