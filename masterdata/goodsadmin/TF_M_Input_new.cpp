#include "masterdata/goodsadmin/TF_M_Input_new.h"

#include "appkit/ButtonRow.h"
#include "appkit/WaitCursor.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "masterdata/goodsadmin/GoodsImport.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TF_M_Input_new::TF_M_Input_new(QWidget* parent) : QDialog(parent), m_map(GoodsImport::FieldCaptions())
{
    setObjectName(QStringLiteral("F_M_Input_new"));
    setWindowTitle(QStringLiteral("导入商品信息"));
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Page 1: the file, the mapping, the warehouse.
    auto* page1 = new QWidget(PageControl1);
    auto* fileBox = new QGroupBox(QStringLiteral("第一步：选择要导入的Excel文件"), page1);
    Edit1 = new QLineEdit(fileBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(fileBox);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_M_Input_new::SpeedButton1Click);
    auto* fileRow = new QHBoxLayout(fileBox);
    fileRow->addWidget(new QLabel(QStringLiteral("请选择文件："), fileBox));
    fileRow->addWidget(Edit1, 1);
    fileRow->addWidget(SpeedButton1);

    auto* mapBox = new QGroupBox(QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段"), page1);
    const QStringList& fields = GoodsImport::FieldCaptions();
    StringGrid1 = new QTableWidget(int(fields.size()), 2, mapBox);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("数据库中的字段"), QStringLiteral("Excel中的字段")});
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->verticalHeader()->hide();
    for (int row = 0; row < fields.size(); ++row) {
        auto* caption = new QTableWidgetItem(fields[row]);
        caption->setFlags(Qt::ItemIsEnabled);
        StringGrid1->setItem(row, 0, caption);
        auto* choice = new QComboBox(StringGrid1);
        choice->setObjectName(QStringLiteral("Mapping%1").arg(row));
        connect(choice, &QComboBox::activated, this, [this, row](int column) {
            m_map.SetColumn(row, column);
            ShowWarehouse();
        });
        StringGrid1->setCellWidget(row, 1, choice);
    }
    Label3 = new QLabel(QStringLiteral("存放仓库："), mapBox);
    ComboBox1 = new QComboBox(mapBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(UserWareList);
    ComboBox1->setCurrentIndex(-1);
    auto* wareRow = new QHBoxLayout;
    wareRow->addWidget(Label3);
    wareRow->addWidget(ComboBox1, 1);
    auto* mapLayout = new QVBoxLayout(mapBox);
    mapLayout->addWidget(StringGrid1, 1);
    mapLayout->addLayout(wareRow);

    ProgressBar1 = new QProgressBar(page1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    const ButtonRow row1 = BuildButtonRow(page1, {
        {"Button1", u"导入", {}, [this] { Button1Click(); }},
        {"Button2", u"退出", {}, [this] { reject(); }},
    });
    Button1 = qobject_cast<QPushButton*>(row1.Button(QStringLiteral("Button1")));
    Button2 = qobject_cast<QPushButton*>(row1.Button(QStringLiteral("Button2")));
    Button1->setEnabled(false);
    row1.layout->insertWidget(0, ProgressBar1, 1);
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->addWidget(fileBox);
    page1Layout->addWidget(mapBox, 1);
    page1Layout->addLayout(row1.layout);

    // Page 2: the log.
    auto* page2 = new QWidget(PageControl1);
    auto* logBox = new QGroupBox(QStringLiteral("第三步：导入完成"), page2);
    Memo1 = new QPlainTextEdit(logBox);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto* logLayout = new QVBoxLayout(logBox);
    logLayout->addWidget(new QLabel(QStringLiteral("导入信息"), logBox));
    logLayout->addWidget(Memo1, 1);
    const ButtonRow row2 = BuildButtonRow(page2, {{"Button3", u"完成", {}, [this] { accept(); }}});
    Button3 = qobject_cast<QPushButton*>(row2.Button(QStringLiteral("Button3")));
    auto* page2Layout = new QVBoxLayout(page2);
    page2Layout->addWidget(logBox, 1);
    page2Layout->addLayout(row2.layout);

    PageControl1->addWidget(page1);
    PageControl1->addWidget(page2);
    (new QVBoxLayout(this))->addWidget(PageControl1);
    ShowMapping();
    resize(600, 620);
}

void TF_M_Input_new::ShowMapping()
{
    const QStringList headers = m_map.Headers().isEmpty() ? QStringList{QStringLiteral("无")} : m_map.Headers();
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        auto* choice = static_cast<QComboBox*>(StringGrid1->cellWidget(row, 1));
        choice->clear();
        choice->addItems(headers);
        choice->setCurrentIndex(m_map.Column(row));
    }
    ShowWarehouse();
}

void TF_M_Input_new::ShowWarehouse()
{
    const bool shown = m_map.IsMapped(GoodsImport::kQuantity);
    Label3->setVisible(shown);
    ComboBox1->setVisible(shown);
}

void TF_M_Input_new::SpeedButton1Click()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("*.xls;*.xlsx;*.csv (*.xls *.xlsx *.csv)"));
    if (!file.isEmpty()) LoadFile(file);
}

bool TF_M_Input_new::LoadFile(const QString& fileName)
{
    Edit1->setText(fileName);
    m_sheet.Clear();
    QString error;
    bool read = false;
    {
        WaitCursor wait;
        read = Sheet::Read(fileName, m_sheet, &error);
    }
    if (!read) {
        Button1->setEnabled(false);
        m_map.SetHeaders({});
        ShowMapping();
        MsgBox::Error(QStringLiteral("打开EXCEL失败,错误信息:") + error, QStringLiteral("系统提示"), this);
        return false;
    }
    m_map.LoadHeaders(m_sheet);
    ShowMapping();
    Button1->setEnabled(true);
    return true;
}

void TF_M_Input_new::Button1Click()
{
    if (!m_map.IsMapped(GoodsImport::kCode)) {
        MsgBox::Info(QStringLiteral("请选药品编码对应字段！"), QStringLiteral("系统信息"), this);
        return;
    }
    const bool withStock = m_map.IsMapped(GoodsImport::kQuantity);
    if (withStock && ComboBox1->currentText().trimmed().isEmpty()) {
        MsgBox::Info(QStringLiteral("导入的药品有库存数量，请选择存放仓库！"), QStringLiteral("系统信息"), this);
        ComboBox1->setFocus();
        return;
    }
    WaitCursor wait;
    Memo1->clear();
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    try {
        GoodsImport::Run(
            m_sheet, m_map, withStock ? ComboBox1->currentText() : QString(),
            [this](const QString& line) { Memo1->appendPlainText(line); },
            [this](int row, int last) {
                ProgressBar1->setMaximum(std::max(1, last - 1));
                ProgressBar1->setValue(row - 1);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        if (DM && DM->ADOspxx.Created() && DM->ADOspxx->Active() && !DM->ADOspxx->IsEmpty()) DM->ADOspxx->Open();
    } catch (const EDatabaseError& e) {
        Memo1->appendPlainText(e.Message());
    }
    Button2->setEnabled(true);
    wait.Restore();
    PageControl1->setCurrentIndex(1);
    Button3->setFocus();
}
