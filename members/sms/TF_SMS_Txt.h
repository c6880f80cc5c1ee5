#pragma once
// "导入手机号" from a text file (UTF-8 or GBK): the file's trimmed text is kept as loaded; the separator
// choice ("回车", "逗号(,)", "分号(;)", "空格( )", "其它" with a separator typed in Edit1) rebuilds the
// list with every occurrence of the separator made a line break ("其它" when its box is left).

#include "members/sms/NumberImportDialog.h"

class QLineEdit;
class QRadioButton;

class TF_SMS_Txt : public NumberImportDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Txt(QWidget* parent = nullptr);

    // Loads a file as "选择文件" does; false (with the message shown) when it cannot be read.
    bool LoadFile(const QString& fileName);
    // The separator of the choice ("" for "回车").
    QString Separator() const;

    QRadioButton* RadioButton1; // 回车
    QRadioButton* RadioButton2; // 逗号(,)
    QRadioButton* RadioButton3; // 分号(;)
    QRadioButton* RadioButton4; // 空格( )
    QRadioButton* RadioButton5; // 其它
    QLineEdit* Edit1;           // the other separator

protected:
    void ChooseFile() override;

private:
    void Rebuild();
    QString m_loaded;
};
