#pragma once
// "自定义快捷键": the operations that can become shortcuts ("所有功能") and the shortcuts defined
// ("已定义的快捷键"). An operation is added by "创建快捷键", a double click or a drag onto the
// shortcuts, removed by "删除快捷键", a double click or a drag back; "保存" replaces the shortcut
// rows of Often and closes with OK; "退出" and Esc close without saving.

#include <QDialog>
#include <QListWidget>

class QPushButton;

namespace Nav {

struct ShortcutOffer;

// A list of operations; a drop from the other list of the dialog asks the dialog to add or
// remove.
class ShortcutList : public QListWidget {
    Q_OBJECT
public:
    explicit ShortcutList(QWidget* parent = nullptr);

Q_SIGNALS:
    void DroppedFrom(QListWidget* source);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TF_Often_Custom : public QDialog {
    Q_OBJECT
public:
    explicit TF_Often_Custom(QWidget* parent = nullptr);

    // The shortcuts as the list holds them.
    QVector<ShortcutOffer> Shortcuts() const;

public Q_SLOTS:
    void SpeedButton1Click(); // "创建快捷键": appends the operation selected in "所有功能"
    void SpeedButton2Click(); // "删除快捷键": removes the selected shortcut
    void Button1Click();      // "保存"

private:
    static QListWidgetItem* MakeItem(const QString& caption, const QString& key, const QString& control);

    ShortcutList* ListView1 = nullptr;
    ShortcutList* ListView2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace Nav
