#include "masterdata/partners/TF_InputCustomer.h"

#include "core/db/TMyADOQuery.h"
#include "masterdata/partners/CustomerImport.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TF_InputCustomer::TF_InputCustomer(QWidget* parent) : QDialog(parent), m_map(CustomerImport::FieldCaptions())
{
    setObjectName(QStringLiteral("F_InputCustomer"));
    setWindowTitle(QStringLiteral("导入客户信息"));

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* page1 = new QWidget(PageControl1);
    auto* step1 = new QGroupBox(QStringLiteral("第一步：选择要导入的Excel文件"), page1);
    Edit1 = new QLineEdit(step1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(step1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_InputCustomer::SpeedButton1Click);
    auto* fileRow = new QHBoxLayout(step1);
    fileRow->addWidget(Edit1, 1);
    fileRow->addWidget(SpeedButton1);

    auto* step2 = new QGroupBox(QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段"), page1);
    StringGrid1 = new QTableWidget(int(CustomerImport::FieldCaptions().size()), 2, step2);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("数据库中的字段"), QStringLiteral("Excel中的字段")});
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->verticalHeader()->hide();
    for (int i = 0; i < CustomerImport::FieldCaptions().size(); ++i) {
        auto* item = new QTableWidgetItem(CustomerImport::FieldCaptions()[i]);
        item->setFlags(Qt::ItemIsEnabled);
        StringGrid1->setItem(i, 0, item);
        auto* box = new QComboBox(StringGrid1);
        box->setObjectName(QStringLiteral("Mapping%1").arg(i));
        connect(box, &QComboBox::activated, this, [this, i](int index) { m_map.SetColumn(i, index); });
        StringGrid1->setCellWidget(i, 1, box);
    }
    auto* gridLayout = new QVBoxLayout(step2);
    gridLayout->addWidget(StringGrid1);

    Button1 = new QPushButton(QStringLiteral("导入"), page1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("退出"), page1);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TF_InputCustomer::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons1 = new QHBoxLayout;
    buttons1->addStretch();
    buttons1->addWidget(Button1);
    buttons1->addWidget(Button2);
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->addWidget(step1);
    page1Layout->addWidget(step2, 1);
    page1Layout->addLayout(buttons1);

    auto* page2 = new QWidget(PageControl1);
    auto* done = new QGroupBox(QStringLiteral("第三步：导入完成"), page2);
    Memo1 = new QPlainTextEdit(done);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto* memoLayout = new QVBoxLayout(done);
    memoLayout->addWidget(new QLabel(QStringLiteral("导入信息"), done));
    memoLayout->addWidget(Memo1);
    Button3 = new QPushButton(QStringLiteral("完成"), page2);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons2 = new QHBoxLayout;
    buttons2->addStretch();
    buttons2->addWidget(Button3);
    auto* page2Layout = new QVBoxLayout(page2);
    page2Layout->addWidget(done, 1);
    page2Layout->addLayout(buttons2);

    PageControl1->addWidget(page1);
    PageControl1->addWidget(page2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    FillMapping();
    resize(560, 460);
}

void TF_InputCustomer::FillMapping()
{
    for (int i = 0; i < StringGrid1->rowCount(); ++i) {
        auto* box = static_cast<QComboBox*>(StringGrid1->cellWidget(i, 1));
        box->clear();
        box->addItems(m_map.Headers().isEmpty() ? QStringList{QStringLiteral("无")} : m_map.Headers());
        box->setCurrentIndex(m_map.Column(i));
    }
}

void TF_InputCustomer::SpeedButton1Click()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("*.xls;*.xlsx;*.csv (*.xls *.xlsx *.csv)"));
    if (!file.isEmpty()) LoadFile(file);
}

bool TF_InputCustomer::LoadFile(const QString& fileName)
{
    Edit1->setText(fileName);
    QString error;
    m_sheet.Clear();
    if (!Sheet::Read(fileName, m_sheet, &error)) {
        Button1->setEnabled(false);
        m_map.SetHeaders({});
        FillMapping();
        MsgBox::Error(QStringLiteral("打开EXCEL失败,错误信息:") + error, QStringLiteral("系统提示"), this);
        return false;
    }
    m_map.LoadHeaders(m_sheet);
    FillMapping();
    Button1->setEnabled(true);
    return true;
}

void TF_InputCustomer::Button1Click()
{
    if (!m_map.IsMapped(QStringLiteral("客户编号"))) {
        MsgBox::Info(QStringLiteral("请选客户编号对应字段！"), QStringLiteral("系统信息"), this);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Memo1->clear();
    try {
        CustomerImport::Run(m_sheet, m_map, [this](const QString& line) {
            Memo1->appendPlainText(line);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const EDatabaseError& e) {
        Memo1->appendPlainText(e.Message());
    }
    QApplication::restoreOverrideCursor();
    PageControl1->setCurrentIndex(1);
    Button3->setFocus();
}
