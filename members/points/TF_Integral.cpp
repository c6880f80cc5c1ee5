/*
 * Runs the dialog that raises or lowers one member's points, with the direction fixed at
 * construction by m_increase. The opener calls SetMember before showing it, which stores the id
 * and the points that updateRest and Button1Click work from. Button1Click hands the input to
 * Points and closes the dialog only when the save went through. The remark list is edited in a
 * panel inside the same dialog and read back by loadRemarks.
 */
#include "members/points/TF_Integral.h"

#include "appkit/TypedField.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/DataChange.h"
#include "members/DialogParts.h"
#include "members/EnterChain.h"
#include "members/points/Points.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

TF_IntegralChange::TF_IntegralChange(bool increase, QWidget* parent) : QDialog(parent), m_increase(increase)
{
    setObjectName(increase ? QStringLiteral("F_Integral_Add") : QStringLiteral("F_Integral_Dec"));
    setWindowTitle(increase ? QStringLiteral("会员积分增加") : QStringLiteral("会员积分减少"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QSpinBox(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setRange(0, 999999999); // whole points, never negative
    TypedField::RefuseGroupingKeys(Edit1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->installEventFilter(this);
    connect(Edit1, &QSpinBox::valueChanged, this, &TF_IntegralChange::updateRest);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    Button3 = DialogButton(this, "Button3", QStringLiteral("编辑备注信息"));
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Button4 = DialogButton(Panel1, "Button4", QStringLiteral("保存"));
    Button5 = DialogButton(Panel1, "Button5", QStringLiteral("退出"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(Memo1);
    panelLayout->addLayout(RightAlignedRow({Button4, Button5}));
    Panel1->hide();
    connect(Button3, &QPushButton::clicked, this, [this] {
        QStringList items;
        for (int i = 0; i < ComboBox1->count(); ++i) items << ComboBox1->itemText(i);
        // The memo is refilled from the drop-down at each opening, one remark per line, so text
        // left behind by an earlier 退出 is dropped.
        Memo1->setPlainText(items.join(u'\n'));
        Panel1->show();
        Memo1->setFocus();
    });
    connect(Button4, &QPushButton::clicked, this, [this] {
        // A failed save leaves the panel open with the typed list still in it.
        if (!Tried(this, [&] {
                Points::SaveRemarks(m_increase, Memo1->toPlainText());
                return true;
            }))
            return;
        // loadRemarks empties the box and the refill selects the first remark, so the text the
        // user had entered is kept aside and put back.
        const QString current = ComboBox1->currentText();
        loadRemarks();
        ComboBox1->setCurrentText(current);
        Panel1->hide();
    });
    connect(Button5, &QPushButton::clicked, Panel1, &QFrame::hide);
    Button1 = DialogButton(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_IntegralChange::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, Button1, &QPushButton::click);

    auto* remark = new QHBoxLayout;
    remark->addWidget(ComboBox1, 1);
    remark->addWidget(Button3);
    auto* form = new QFormLayout;
    form->addRow(increase ? QStringLiteral("积分增加：") : QStringLiteral("积分减少："), Edit1);
    form->addRow(QStringLiteral("剩余积分："), Edit2);
    form->addRow(QStringLiteral("积分备注："), remark);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(form);
    layout->addWidget(Panel1);
    layout->addLayout(RightAlignedRow({Button1, Button2}));
    auto* chain = new EnterChain(this);
    chain->SetOrder({Edit1, ComboBox1});
    loadRemarks();
    // Filling an empty combo box selects its first item; without this line that remark would be
    // saved with a change the user gave none for.
    ComboBox1->setCurrentText(QString());
    Edit1->setFocus();
    Edit1->selectAll();
}

void TF_IntegralChange::loadRemarks()
{
    ComboBox1->clear();
    Tried(this, [&] {
        ComboBox1->addItems(Points::Remarks(m_increase));
        return true;
    });
}

void TF_IntegralChange::SetMember(const QString& id, const QString& name, const QString& consume, int points)
{
    m_id = id;
    m_points = points;
    Label1->setText(QStringLiteral("会员卡号：%1\n会员姓名：%2\n累计消费：%3元\n当前积分：%4分").arg(id, name, consume).arg(points));
    // Edit1 has not changed here, so its signal does not fire and the rest has to be worked out
    // directly.
    updateRest();
}

void TF_IntegralChange::updateRest()
{
    // With 120 points and 30 entered this shows 150 for an increase and 90 for a decrease; a
    // decrease of 150 shows -30, as nothing is limited here.
    Edit2->setText(QString::number(m_increase ? m_points + Edit1->value() : m_points - Edit1->value()));
}

bool TF_IntegralChange::eventFilter(QObject* watched, QEvent* event)
{
    // The rest is shown only: entering it goes back to the input.
    if (watched == Edit2 && event->type() == QEvent::FocusIn) Edit1->setFocus();
    return QDialog::eventFilter(watched, event);
}

void TF_IntegralChange::Button1Click()
{
    const int n = Edit1->value();
    const QString remark = ComboBox1->currentText();
    auto* focus = static_cast<QWidget*>(Edit1);
    // A refused save returns with the dialog still open and the input kept. A decrease also hands
    // over m_points, the figure given to SetMember, which is not read again here.
    if (!SaveOrRefuse(
            this,
            [&] {
                return m_increase ? Points::Increase(m_id, n, remark) : Points::Decrease(m_id, n, m_points, remark);
            },
            focus))
        return;
    // Other windows are told only of a real change; 0 skips this and still reaches accept.
    if (n != 0) AnnounceDataChange(DataKind::Members, m_id);
    accept();
}
