#pragma once
// The number-import dialogs of the SMS screen ("导入手机号"): a box with one phone number per line and
// its count ("共有N个电话"), "选择文件", "确定" (OK) and "退出" / Esc. The text file and the Excel sheet
// dialogs only differ in how a file becomes the list; the screen takes Numbers() on OK.

#include <QDialog>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class NumberImportDialog : public QDialog {
    Q_OBJECT
public:
    // The list the screen takes: the box's text, trimmed.
    QString Numbers() const;
    // Replaces the list (the count follows).
    void SetNumbers(const QString& text);

    QPlainTextEdit* Memo1; // the numbers
    QLabel* Label1;        // "共有N个电话"
    QPushButton* Button1;  // "选择文件"
    QPushButton* Button2;  // "确定"
    QPushButton* Button3;  // "退出"

protected:
    NumberImportDialog(const char* formName, QWidget* parent);
    // The row above the list where each dialog puts its own controls.
    QBoxLayout* OptionsRow;
    // "选择文件": the dialog's own file choice.
    virtual void ChooseFile() = 0;
};
