/*
 * Imports a spreadsheet in two pages: choosing the file and matching its columns to fields, then
 * reading the log. LoadFile fills m_sheet and gives its headers to m_map; FillMapping shows them
 * in one combo box per field, and the operator's choices go back into m_map. Button1Click requires
 * the key field to be mapped, then hands both to Import, whose lines go to the log. m_sheet and
 * m_map must always describe the same file, so LoadFile changes them together.
 */
#include "appkit/dialogs/SheetImportDialog.h"

#include "appkit/ButtonRow.h"
#include "appkit/WaitCursor.h"
#include "core/db/TMyADOQuery.h"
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

// The index of a field ties everything together: field n is row n of StringGrid1, its combo box is
// named Mapping plus n, and m_map is addressed with the same n. The order of the fields must
// therefore not change after construction.
TSheetImportDialog::TSheetImportDialog(const QString& formName, const QString& title, const QStringList& fields,
                                       const QString& keyField, QWidget* parent)
    : QDialog(parent), m_keyField(keyField), m_map(fields)
{
    setObjectName(formName);
    setWindowTitle(title);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Page 1: the file, the mapping.
    auto* page1 = new QWidget(PageControl1);
    auto* fileBox = new QGroupBox(QStringLiteral("第一步：选择要导入的Excel文件"), page1);
    Edit1 = new QLineEdit(fileBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(fileBox);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this, &TSheetImportDialog::SpeedButton1Click);
    auto* fileRow = new QHBoxLayout(fileBox);
    fileRow->addWidget(new QLabel(QStringLiteral("请选择文件："), fileBox));
    fileRow->addWidget(Edit1, 1);
    fileRow->addWidget(SpeedButton1);

    MappingBox = new QGroupBox(QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段"), page1);
    StringGrid1 = new QTableWidget(int(fields.size()), 2, MappingBox);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("数据库中的字段"), QStringLiteral("Excel中的字段")});
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->verticalHeader()->hide();
    for (int row = 0; row < fields.size(); ++row) {
        auto* caption = new QTableWidgetItem(fields[row]);
        // Enabled only, so the field name can be neither edited nor selected.
        caption->setFlags(Qt::ItemIsEnabled);
        StringGrid1->setItem(row, 0, caption);
        auto* choice = new QComboBox(StringGrid1);
        choice->setObjectName(QStringLiteral("Mapping%1").arg(row));
        // activated fires only when the operator picks an item, not when code sets the index, so
        // refilling the boxes in FillMapping does not write back into m_map. The item index is the
        // header's position: picking the third header passes column 2.
        connect(choice, &QComboBox::activated, this, [this, row](int column) {
            m_map.SetColumn(row, column);
            MappingChanged();
        });
        StringGrid1->setCellWidget(row, 1, choice);
    }
    MappingLayout = new QVBoxLayout(MappingBox);
    MappingLayout->addWidget(StringGrid1, 1);

    const ButtonRow row1 = BuildButtonRow(page1, {
        {"Button1", u"导入", {}, [this] { Button1Click(); }},
        {"Button2", u"退出", {}, [this] { reject(); }},
    });
    // The lookup names must match those given to BuildButtonRow above, because the results are
    // used without a null check.
    Button1 = qobject_cast<QPushButton*>(row1.Button(QStringLiteral("Button1")));
    Button2 = qobject_cast<QPushButton*>(row1.Button(QStringLiteral("Button2")));
    // Nothing can be imported until LoadFile has read a file.
    Button1->setEnabled(false);
    ButtonLayout = row1.layout;
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->addWidget(fileBox);
    page1Layout->addWidget(MappingBox, 1);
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
    FillMapping();
}

// Rebuilds each combo box from m_map, so it has to run after every change of the headers. Without
// headers a single placeholder item is shown. The cast relies on the constructor having put a
// QComboBox in column 1 of every row.
void TSheetImportDialog::FillMapping()
{
    const QStringList headers = m_map.Headers().isEmpty() ? QStringList{QStringLiteral("无")} : m_map.Headers();
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        auto* choice = static_cast<QComboBox*>(StringGrid1->cellWidget(row, 1));
        choice->clear();
        choice->addItems(headers);
        // Adding items to an empty combo box selects the first one by itself, so the mapped column
        // has to be set after the items are in.
        choice->setCurrentIndex(m_map.Column(row));
    }
    MappingChanged();
}

void TSheetImportDialog::SpeedButton1Click()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("*.xls;*.xlsx;*.csv (*.xls *.xlsx *.csv)"));
    // A cancelled file dialog returns an empty name, and the sheet loaded before stays in place
    // with its mapping.
    if (!file.isEmpty()) LoadFile(file);
}

// Replaces the loaded sheet. If reading fails, the headers are emptied too and importing is
// switched off, so no mapping of the earlier file survives; Edit1 keeps the name of the file that
// failed.
bool TSheetImportDialog::LoadFile(const QString& fileName)
{
    Edit1->setText(fileName);
    m_sheet.Clear();
    QString error;
    bool read = false;
    {
        // The inner block limits the wait cursor to the reading, so it is gone before an error box
        // opens.
        WaitCursor wait;
        read = Sheet::Read(fileName, m_sheet, &error);
    }
    if (!read) {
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

// Both checks come before anything is changed, so a refusal leaves the page as it was. Afterwards
// Button1 stays disabled until LoadFile succeeds again, while Button2 is off only during the
// import.
void TSheetImportDialog::Button1Click()
{
    if (!m_map.IsMapped(m_keyField)) {
        MsgBox::Info(QStringLiteral("请选") + m_keyField + QStringLiteral("对应字段！"), QStringLiteral("系统信息"), this);
        return;
    }
    if (!ReadyToImport()) return;
    WaitCursor wait;
    Memo1->clear();
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    try {
        Import(m_sheet, m_map, [this](const QString& line) {
            Memo1->appendPlainText(line);
            // Lets the log repaint while the import is running. User input is held back, so no
            // click or key can start something else in the middle of it.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const EDatabaseError& e) {
        // A database error ends the import but not the method: its message becomes the last line
        // of the log, and Imported() and the switch to the log page follow as usual.
        Memo1->appendPlainText(e.Message());
    }
    Button2->setEnabled(true);
    wait.Restore();
    Imported();
    PageControl1->setCurrentIndex(1);
    // Follows the page switch because Button3 sits on the log page, which was hidden until then.
    Button3->setFocus();
}
