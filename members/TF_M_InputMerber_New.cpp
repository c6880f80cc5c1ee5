#include "members/TF_M_InputMerber_New.h"

#include "appkit/WaitCursor.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/DataChange.h"
#include "members/DialogParts.h"
#include "members/MemberImport.h"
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

TF_M_InputMerber_New::TF_M_InputMerber_New(QWidget* parent) : QDialog(parent), m_map(MemberImport::FieldCaptions())
{
    setObjectName(QStringLiteral("F_M_InputMerber_New"));
    setWindowTitle(QStringLiteral("导入会员信息"));
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addWidget(buildMappingPage());
    PageControl1->addWidget(buildLogPage());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    fillMapping();
    resize(560, 520);
}

QWidget* TF_M_InputMerber_New::buildMappingPage()
{
    auto* page = new QWidget(PageControl1);
    auto* step1 = new QGroupBox(QStringLiteral("第一步：选择要导入的Excel文件"), page);
    Edit1 = new QLineEdit(step1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(step1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_M_InputMerber_New::SpeedButton1Click);
    auto* fileRow = new QHBoxLayout(step1);
    fileRow->addWidget(new QLabel(QStringLiteral("请选择文件："), step1));
    fileRow->addWidget(Edit1, 1);
    fileRow->addWidget(SpeedButton1);

    auto* step2 = new QGroupBox(QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段"), page);
    const QStringList& fields = MemberImport::FieldCaptions();
    StringGrid1 = new QTableWidget(int(fields.size()), 2, step2);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("数据库中的字段"), QStringLiteral("Excel中的字段")});
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->verticalHeader()->hide();
    for (int i = 0; i < fields.size(); ++i) {
        auto* item = new QTableWidgetItem(fields[i]);
        item->setFlags(Qt::ItemIsEnabled);
        StringGrid1->setItem(i, 0, item);
        auto* box = new QComboBox(StringGrid1);
        box->setObjectName(QStringLiteral("Mapping%1").arg(i));
        connect(box, &QComboBox::activated, this, [this, i](int index) { m_map.SetColumn(i, index); });
        StringGrid1->setCellWidget(i, 1, box);
    }
    auto* gridLayout = new QVBoxLayout(step2);
    gridLayout->addWidget(StringGrid1);

    Button1 = DialogButton(page, "Button1", QStringLiteral("导入"));
    Button1->setEnabled(false);
    Button2 = DialogButton(page, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_M_InputMerber_New::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(step1);
    layout->addWidget(step2, 1);
    layout->addLayout(RightAlignedRow({Button1, Button2}));
    return page;
}

QWidget* TF_M_InputMerber_New::buildLogPage()
{
    auto* page = new QWidget(PageControl1);
    auto* done = new QGroupBox(QStringLiteral("第三步：导入完成"), page);
    Memo1 = new QPlainTextEdit(done);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto* memoLayout = new QVBoxLayout(done);
    memoLayout->addWidget(new QLabel(QStringLiteral("导入信息"), done));
    memoLayout->addWidget(Memo1);
    Button3 = DialogButton(page, "Button3", QStringLiteral("完成"));
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(done, 1);
    layout->addLayout(RightAlignedRow({Button3}));
    return page;
}

void TF_M_InputMerber_New::fillMapping()
{
    for (int i = 0; i < StringGrid1->rowCount(); ++i) {
        auto* box = static_cast<QComboBox*>(StringGrid1->cellWidget(i, 1));
        box->clear();
        box->addItems(m_map.Headers().isEmpty() ? QStringList{QStringLiteral("无")} : m_map.Headers());
        box->setCurrentIndex(m_map.Column(i));
    }
}

void TF_M_InputMerber_New::SpeedButton1Click()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("*.xls;*.xlsx;*.csv (*.xls *.xlsx *.csv)"));
    if (!file.isEmpty()) LoadFile(file);
}

bool TF_M_InputMerber_New::LoadFile(const QString& fileName)
{
    Edit1->setText(fileName);
    QString error;
    m_sheet.Clear();
    if (!Sheet::Read(fileName, m_sheet, &error)) {
        Button1->setEnabled(false);
        m_map.SetHeaders({});
        fillMapping();
        MsgBox::Error(QStringLiteral("打开EXCEL失败,错误信息:") + error, QStringLiteral("系统提示"), this);
        return false;
    }
    m_map.LoadHeaders(m_sheet);
    fillMapping();
    Button1->setEnabled(true);
    return true;
}

void TF_M_InputMerber_New::Button1Click()
{
    if (!m_map.IsMapped(QStringLiteral("会员编号"))) {
        MsgBox::Info(QStringLiteral("请选会员编号对应字段！"), QStringLiteral("系统信息"), this);
        return;
    }
    Memo1->clear();
    {
        WaitCursor wait;
        try {
            MemberImport::Run(m_sheet, m_map, [this](const QString& line) {
                Memo1->appendPlainText(line);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        } catch (const EDatabaseError& e) {
            Memo1->appendPlainText(e.Message());
        }
    }
    AnnounceDataChange(DataKind::Members);
    PageControl1->setCurrentIndex(1);
    Button3->setFocus();
}
