#pragma once
// "本单位基本信息": the shop's name, address, post code, telephone, fax, web address and
// logo (JPEG) for printouts. A save replaces the Company row and refreshes the
// program-wide copies. Modal; the opener checks right 15 of U_Setup.

#include <QByteArray>
#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class TF_Company : public QDialog {
    Q_OBJECT
public:
    explicit TF_Company(QWidget* parent = nullptr);

    // The file chooser of "打开图片" (tests replace it). Returns an empty name on cancel.
    static std::function<QString(QWidget*)> ChoosePictureFile;

    // The logo shown (JPEG data), empty when there is none.
    const QByteArray& Picture() const { return m_picture; }
    bool Loaded() const { return m_loaded; }

public Q_SLOTS:
    void FormCreate();
    void N1Click();      // 打开图片
    void N2Click();      // 删除图片
    void Button1Click(); // 保存(F5)
    void Button2Click(); // 退出(Esc)

    // Shows the picture file as the logo (JPEG as it is, a bitmap converted to JPEG);
    // another file is refused with its message and the previous picture stays.
    bool OpenPictureFile(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPicture();

    bool m_loaded = false;
    QByteArray m_picture;
    QLineEdit* AdvEdit1 = nullptr; // 单位名称
    QLineEdit* AdvEdit2 = nullptr; // 单位地址
    QLineEdit* AdvEdit3 = nullptr; // 邮政编码
    QLineEdit* AdvEdit4 = nullptr; // 联系电话
    QLineEdit* AdvEdit5 = nullptr; // 传真号码
    QLineEdit* AdvEdit6 = nullptr; // 网址
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
