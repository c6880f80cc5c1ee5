/*
 * Three modal dialogs around taking a document back: a confirmation of un-posting, a paged help
 * wizard reached from it, and a confirmation of deletion. Nothing here changes a document. The two
 * confirmations show the strings given to SetDocument, and the opener acts on the dialog result.
 * Their labels stay empty until SetDocument is called, so the call belongs before exec().
 * Un-posting is confirmed with one click, while deletion closes with OK only after Button1Click
 * has accepted the reason.
 */
#include "appkit/dialogs/ReversalDialogs.h"

#include "platform/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The widget's object name matches the member that holds it, where there is one. Names need to be
// unique only within one dialog: Label6 is a caption in TF_wx_fjz and a value in TF_Delete_dj.
QLabel* makeLabel(QWidget* owner, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, owner);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* makeButton(QWidget* owner, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, owner);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. With this off, Enter pressed in another field confirms nothing.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- TF_wx_fjz

TF_wx_fjz::TF_wx_fjz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_wx_fjz"));
    setWindowTitle(QStringLiteral("反结账"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(makeLabel(this, "Label2", QStringLiteral("单据号码：")), 0, 0);
    Label3 = makeLabel(this, "Label3");
    grid->addWidget(Label3, 0, 1);
    grid->addWidget(makeLabel(this, "Label4", QStringLiteral("单据日期：")), 1, 0);
    Label5 = makeLabel(this, "Label5");
    grid->addWidget(Label5, 1, 1);
    Label6 = makeLabel(this, "Label6", QStringLiteral("客户名称："));
    grid->addWidget(Label6, 2, 0);
    Label7 = makeLabel(this, "Label7");
    grid->addWidget(Label7, 2, 1);
    top->addLayout(grid);

    auto* hint = new QGroupBox(QStringLiteral("反结账提示"), this);
    hint->setObjectName(QStringLiteral("GroupBox1"));
    auto* hintLayout = new QVBoxLayout(hint);
    hintLayout->addWidget(makeLabel(
        hint, "Label8", QStringLiteral("反结账可以把已结过帐的单据修改成未结账时的状态，用户可以到采购、退货、销售、")));
    hintLayout->addWidget(makeLabel(
        hint, "Label9", QStringLiteral("销售退货窗口中点击“打开”按钮，在打开的窗口中选择临时保存记录，重新结账即可。")));
    top->addWidget(hint);

    auto* row = new QHBoxLayout;
    // Buttons are created in the order in which they stand in the row, since Qt's tab order
    // follows creation.
    Button3 = makeButton(this, "Button3", QStringLiteral("查看反结账流程"));
    Button1 = makeButton(this, "Button1", QStringLiteral("反结账"));
    Button2 = makeButton(this, "Button2", QStringLiteral("退出"));
    row->addWidget(Button3);
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    top->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The wizard runs as a nested modal dialog on the stack. Its result is ignored, so finishing
    // or leaving it returns to this confirmation, which is still undecided.
    connect(Button3, &QPushButton::clicked, this, [this] {
        TF_fjzlc help(this);
        help.exec();
    });
}

// The caption is written on every call, so a reused dialog falls back to the default instead of
// keeping the caption of the previous document. The date comes second here but third in
// TF_Delete_dj::SetDocument; all arguments are strings, so the compiler does not notice a swap.
void TF_wx_fjz::SetDocument(const QString& number, const QString& date, const QString& party,
                            const QString& partyCaption)
{
    Label3->setText(number);
    Label5->setText(date);
    Label7->setText(party);
    Label6->setText(partyCaption);
}

// ---- TF_fjzlc

TF_fjzlc::TF_fjzlc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_fjzlc"));
    setWindowTitle(QStringLiteral("反结账流程"));
    auto* top = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Notebook1"));
    // Each page: its caption over a description of what the operator sees at that step.
    const struct {
        const char16_t* caption;
        const char16_t* text;
    } steps[] = {
        {u"第一步 反结账", u"在查询窗口中选中已结账的单据，点击“反结账”，确认后单据变为临时保存的单据。"},
        {u"第二步 打开采购、采购退货、销售、销售退货窗口", u"打开与单据相同种类的窗口。"},
        {u"第三步 打开选择反结账单据窗口", u"在窗口中点击“打开”按钮。"},
        {u"第四步 选择反结账单据", u"选择备注为“反结帐单据:”加原单号的临时保存记录。"},
        {u"第五步 对结算单的内容进行修改并保存", u"修改单据的内容后重新结账。"},
    };
    int n = 0;
    for (const auto& s : steps) {
        auto* page = new QWidget(Pages);
        // Object names count from 1 and page indexes from 0: the third row becomes Page3 with
        // Caption3, at index 2 of the stack.
        page->setObjectName(QStringLiteral("Page%1").arg(++n));
        auto* l = new QVBoxLayout(page);
        auto* caption = new QLabel(QString::fromUtf16(s.caption), page);
        caption->setObjectName(QStringLiteral("Caption%1").arg(n));
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        auto* text = new QLabel(QString::fromUtf16(s.text), page);
        text->setWordWrap(true);
        text->setMinimumHeight(120);
        text->setFrameShape(QFrame::StyledPanel);
        l->addWidget(caption);
        l->addWidget(text, 1);
        Pages->addWidget(page);
    }
    top->addWidget(Pages, 1);
    auto* row = new QHBoxLayout;
    Button1 = makeButton(this, "Button1", QStringLiteral("上一步"));
    Button2 = makeButton(this, "Button2", QStringLiteral("下一步"));
    Button3 = makeButton(this, "Button3", QStringLiteral("完成"));
    Button4 = makeButton(this, "Button4", QStringLiteral("退出"));
    row->addStretch();
    for (auto* b : {Button1, Button2, Button3, Button4})
        row->addWidget(b);
    top->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { showPage(Page() - 1); });
    connect(Button2, &QPushButton::clicked, this, [this] { showPage(Page() + 1); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because showPage uses the page count and sets the state of Button1, Button2 and
    // Button3, which must all exist by now.
    showPage(0);
}

int TF_fjzlc::Page() const
{
    return Pages->currentIndex();
}

// The single place where the page changes, so the buttons always match it. The index is clamped
// first: from the last of five pages, a request for 5 becomes qBound(0, 5, 4) = 4. There Button2
// is off and Button3 on; on page 0 Button1 is off. Button4 is left alone and can close the wizard
// from any page.
void TF_fjzlc::showPage(int page)
{
    page = qBound(0, page, Pages->count() - 1);
    Pages->setCurrentIndex(page);
    Button1->setEnabled(page > 0);
    Button2->setEnabled(page < Pages->count() - 1);
    Button3->setEnabled(page == Pages->count() - 1);
}

// ---- TF_Delete_dj

TF_Delete_dj::TF_Delete_dj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Delete_dj"));
    setWindowTitle(QStringLiteral("删除单据"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(makeLabel(this, "Label1", QStringLiteral("单据号码：")), 0, 0);
    Label2 = makeLabel(this, "Label2");
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(makeLabel(this, "Label3", QStringLiteral("单位名称：")), 1, 0);
    Label4 = makeLabel(this, "Label4");
    grid->addWidget(Label4, 1, 1);
    grid->addWidget(makeLabel(this, "Label5", QStringLiteral("单据日期：")), 2, 0);
    Label6 = makeLabel(this, "Label6");
    grid->addWidget(Label6, 2, 1);
    grid->addWidget(makeLabel(this, "Label7", QStringLiteral("仓库名称：")), 3, 0);
    Label8 = makeLabel(this, "Label8");
    grid->addWidget(Label8, 3, 1);
    top->addLayout(grid);
    top->addWidget(makeLabel(this, "Label9", QStringLiteral("删除原因：")));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Without this, Tab would insert a tab character in the reason instead of moving on to the
    // buttons.
    Memo1->setTabChangesFocus(true);
    top->addWidget(Memo1, 1);
    auto* row = new QHBoxLayout;
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("退出"));
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    top->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &TF_Delete_dj::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is not visible yet; Qt remembers the focus widget and gives it the focus when the
    // window is activated, so the operator can type the reason at once.
    Memo1->setFocus();
}

// The partner comes before the date here, unlike in TF_wx_fjz::SetDocument.
void TF_Delete_dj::SetDocument(const QString& number, const QString& party, const QString& date,
                               const QString& warehouse)
{
    Label2->setText(number);
    Label4->setText(party);
    Label6->setText(date);
    Label8->setText(warehouse);
}

// Returns the text exactly as typed, with surrounding spaces and line breaks. It reads the memo
// directly and also returns text after a cancel, so the dialog result has to be checked first.
QString TF_Delete_dj::Reason() const
{
    return Memo1->toPlainText();
}

// Trimming serves the test only: a reason of two spaces and a line break is refused, while " abc "
// passes and Reason() still returns it with its spaces. On refusal the dialog stays open with its
// text and the cursor goes back to the memo.
void TF_Delete_dj::Button1Click()
{
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        MsgBox::Info(QStringLiteral("请输入删除原因！"), QStringLiteral("系统信息"), this);
        Memo1->setFocus();
        return;
    }
    accept();
}
