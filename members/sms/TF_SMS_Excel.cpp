/*
 * Builds a number list from one column of a spreadsheet. LoadFile reads the file into m_sheet, and
 * every later change of the column box rebuilds the list from that copy without opening the file
 * again. Column() is the one check of the box, shared by the refresh and by the confirmation.
 */
#include "members/sms/TF_SMS_Excel.h"

#include "appkit/TypedField.h"
#include "core/sms/SmsCenter.h"
#include "platform/MsgBox.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

TF_SMS_Excel::TF_SMS_Excel(QWidget* parent) : NumberImportDialog("F_SMS_Excel", parent)
{
    OptionsRow->addWidget(new QLabel(QStringLiteral("选择的EXCEL文件中第"), this));
    Edit1 = new QLineEdit(QStringLiteral("1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(50);
    OptionsRow->addWidget(Edit1);
    OptionsRow->addWidget(new QLabel(QStringLiteral("列为要导入的手机号"), this));
    OptionsRow->addStretch();
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        // Until a sheet is loaded, typing a column leaves the list alone.
        if (m_loaded) ReadColumn();
    });
}

std::optional<int> TF_SMS_Excel::Column() const
{
    TypedField::Rule rule;
    rule.whole = true;
    const std::optional<Currency> c = TypedField::Peek(Edit1, rule);
    // The range is tested on the Currency value, before the cast, so the result fits an int. 0 and
    // 16385 both give nothing.
    if (!c || *c < Currency::FromInt(1) || *c > Currency::FromInt(16384)) return std::nullopt;
    return int(c->Units() / Currency::kScale);
}

void TF_SMS_Excel::ReadColumn()
{
    // An invalid box leaves the previous list standing: when 1 is deleted to type 2, the empty box
    // in between changes nothing. This is why accept() has to check the column again.
    if (const std::optional<int> column = Column()) SetNumbers(SmsCenter::ColumnNumbers(m_sheet, *column));
}

void TF_SMS_Excel::accept()
{
    if (!Column()) {
        MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    NumberImportDialog::accept();
}

bool TF_SMS_Excel::LoadFile(const QString& fileName)
{
    QString error;
    Sheet sheet;
    // Read into a local sheet, so a file that fails to open leaves the loaded sheet and its list
    // as they were.
    if (!Sheet::Read(fileName, sheet, &error)) {
        MsgBox::Request r;
        r.caption = QStringLiteral("系统提示");
        r.text = QStringLiteral("打开EXCEL失败,错误信息:") + error;
        r.icon = QMessageBox::Critical;
        r.parent = this;
        MsgBox::Show(r);
        return false;
    }
    m_sheet = std::move(sheet);
    m_loaded = true;
    ReadColumn();
    return true;
}

void TF_SMS_Excel::ChooseFile()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), {}, QStringLiteral("*.xls;*.xlsx"));
    if (!fileName.isEmpty()) LoadFile(fileName);
}
