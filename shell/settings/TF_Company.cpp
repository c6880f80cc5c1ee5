/*
 * Edits one company record and its logo, holding every change in the dialog until it is saved. The
 * constructor builds the widgets and ends in FormCreate, which fills the edits and m_picture from
 * ReadCompany. m_picture holds the JPEG bytes that both the display and the save work from; the
 * pixmap on the label is derived from it by showPicture. Opening or deleting a picture changes
 * these bytes in memory, so leaving without a save keeps the stored logo. A save goes through
 * SaveCompany first and reaches ApplyCompany when that did not throw.
 */
#include "shell/settings/TF_Company.h"
#include "appkit/DialogButtons.h"

#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/widgets/BoxWidth.h"
#include "shell/settings/CompanyStore.h"
#include "appkit/WaitCursor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// The filter is built from the formats the running Qt can read: jpg and png, for example, give
// "*.jpg *.png". Being listed does not mean being accepted, since PictureFileToJpeg decides that
// after the choice.
QString defaultChoosePicture(QWidget* parent)
{
    QStringList patterns;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.%1").arg(QString::fromLatin1(f));
    return QFileDialog::getOpenFileName(parent, QStringLiteral("打开图片"), QString(),
                                        QStringLiteral("图片文件 (%1)").arg(patterns.join(QLatin1Char(' '))));
}
} // namespace

// Static, so a replacement holds for every dialog of the process until it is set again. N1Click
// treats an empty function like a cancelled choice.
std::function<QString(QWidget*)> TF_Company::ChoosePictureFile = &defaultChoosePicture;

TF_Company::TF_Company(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Company"));
    setWindowTitle(QStringLiteral("本单位基本信息"));
    setModal(true);

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    AdvEdit1 = edit("AdvEdit1");
    AdvEdit2 = edit("AdvEdit2");
    AdvEdit3 = edit("AdvEdit3");
    AdvEdit4 = edit("AdvEdit4");
    AdvEdit5 = edit("AdvEdit5");
    AdvEdit6 = edit("AdvEdit6");
    // The shop's name and address as long as a shop's are; the numbers and the web address grow
    // with what is typed.
    for (QLineEdit* e : {AdvEdit1, AdvEdit2})
        KeepTextWhole(e, BoxSample::Name());
    for (QLineEdit* e : {AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6})
        KeepTextWhole(e);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("单位名称："), AdvEdit1);
    form->addRow(QStringLiteral("单位地址："), AdvEdit2);
    form->addRow(QStringLiteral("邮政编码："), AdvEdit3);
    form->addRow(QStringLiteral("联系电话："), AdvEdit4);
    form->addRow(QStringLiteral("传真号码："), AdvEdit5);
    form->addRow(QStringLiteral("网    址："), AdvEdit6);

    GroupBox1 = new QGroupBox(QStringLiteral("企业标识(鼠标右键操作)"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(160, 120);
    Image1->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The dialog sees the events of the label and its box first; eventFilter takes the right click
    // and the double-click from there, so no subclass of QLabel is needed.
    Image1->installEventFilter(this);
    GroupBox1->installEventFilter(this);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(Image1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* n1 = PopupMenu1->addAction(QStringLiteral("打开图片"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = PopupMenu1->addAction(QStringLiteral("删除图片"));
    n2->setObjectName(QStringLiteral("N2"));
    connect(n1, &QAction::triggered, this, &TF_Company::N1Click);
    connect(n2, &QAction::triggered, this, &TF_Company::N2Click);

    QHBoxLayout* buttons =
        NewButtonPair(this, Button1, QStringLiteral("保存(F5)"), Button2, QStringLiteral("退出(Esc)"));

    auto* top = new QHBoxLayout;
    top->addLayout(form, 3);
    top->addWidget(GroupBox1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Enter moves on through the edits; from the web address to the save button.
    const QList<QLineEdit*> order{AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6};
    for (int i = 0; i < order.size(); ++i) {
        // The cast gives both branches of the conditional one pointer type. For the last edit i +
        // 1 is 6, not below order.size(), so Button1 is taken; NewButtonPair must therefore have
        // run before.
        QWidget* next = i + 1 < order.size() ? static_cast<QWidget*>(order[i + 1]) : Button1;
        connect(order[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    }
    connect(Button1, &QPushButton::clicked, this, &TF_Company::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Company::Button2Click);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // click() does nothing on a disabled button, so F5 is blocked together with the mouse after a
    // failed read.
    connect(f5, &QShortcut::activated, Button1, &QPushButton::click);

    // Stays last: it writes into the edits, Button1 and the label, which must all exist.
    FormCreate();
}

// A failed read turns the save off, so that the blank edits cannot replace the stored row, and
// leaves m_loaded false. Running it again discards unsaved input and does not turn the save back
// on.
void TF_Company::FormCreate()
{
    CompanyInfo info;
    try {
        info = ReadCompany();
    } catch (const EDatabaseError& e) {
        Button1->setEnabled(false);
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    AdvEdit1->setText(info.C_Name);
    AdvEdit2->setText(info.C_Address);
    AdvEdit3->setText(info.C_PostalCode);
    AdvEdit4->setText(info.C_Tel);
    AdvEdit5->setText(info.C_Fax);
    AdvEdit6->setText(info.C_Net);
    m_picture = info.C_Image;
    showPicture();
    m_loaded = true;
}

// Decodes m_picture afresh on each call. Bytes that are no readable JPEG show an empty label but
// stay in m_picture, so a save writes them back unchanged.
void TF_Company::showPicture()
{
    if (m_picture.isEmpty()) {
        Image1->clear();
        return;
    }
    QImage image;
    image.loadFromData(m_picture, "JPEG");
    if (image.isNull()) {
        Image1->clear();
        return;
    }
    // Bounding by the image's own size keeps small logos from being enlarged. In a label of
    // 160x120 an 800x400 image gets the box 160x120 and is drawn as 160x80; a 100x50 image stays
    // 100x50.
    const QSize box = Image1->size().boundedTo(image.size());
    Image1->setPixmap(QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Scales from the stored bytes and not from the pixmap shown, so a logo that was shrunk regains
// its detail when the dialog grows.
void TF_Company::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    showPicture();
}

// The menu opens on the label and on the box around it, the double-click works on the label alone.
// Returning true consumes the event, so a right click on the label does not travel on to the box.
bool TF_Company::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 || watched == GroupBox1) {
        if (event->type() == QEvent::ContextMenu) {
            PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && watched == Image1) {
            N1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Company::N1Click()
{
    const QString fileName = ChoosePictureFile ? ChoosePictureFile(this) : QString();
    if (fileName.isEmpty()) return;
    OpenPictureFile(fileName);
}

bool TF_Company::OpenPictureFile(const QString& fileName)
{
    QByteArray jpeg;
    QString error;
    if (!PictureFileToJpeg(fileName, &jpeg, &error)) {
        MsgBox::Error(error, QStringLiteral("系统信息"), this);
        return false;
    }
    // Assigned after the conversion succeeded; until then the result sits in a local buffer, which
    // is how the earlier picture survives a refusal.
    m_picture = jpeg;
    showPicture();
    return true;
}

void TF_Company::N2Click()
{
    // Clears the copy in memory; the stored logo goes when a save writes the empty C_Image.
    m_picture.clear();
    showPicture();
}

void TF_Company::Button1Click()
{
    // The slot is public and can be called without the button, so the block set by a failed read
    // is tested here too.
    if (!Button1->isEnabled()) return;
    CompanyInfo info;
    info.C_Name = AdvEdit1->text();
    info.C_Address = AdvEdit2->text();
    info.C_PostalCode = AdvEdit3->text();
    info.C_Tel = AdvEdit4->text();
    info.C_Fax = AdvEdit5->text();
    info.C_Net = AdvEdit6->text();
    info.C_Image = m_picture;
    WaitCursor wait;
    try {
        SaveCompany(info);
    } catch (const EDatabaseError& e) {
        // The normal cursor returns before the message box opens. The dialog then stays open with
        // everything typed, ready for another try.
        wait.Restore();
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    // After the save, so the program-wide copies never hold values that the database refused.
    ApplyCompany(info);
    wait.Restore();
    MsgBox::Info(QStringLiteral("保存成功！"), QStringLiteral("系统信息"), this);
    accept();
}

void TF_Company::Button2Click()
{
    reject();
}
