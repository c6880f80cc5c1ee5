#include "shell/rights/TF_Set_Use.h"

#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "shell/rights/OperatorGrant.h"
#include "shell/rights/OperatorStore.h"
#include "shell/rights/TF_Set_UseAdd.h"
#include "shell/rights/TF_Set_Use_qx.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

// The three columns of the list: name and the two access flags as read-only check boxes.
class OperatorListModel : public QAbstractTableModel {
public:
    OperatorListModel(TMyADOQuery* query, QObject* parent) : QAbstractTableModel(parent), m_q(query) {}

    void Reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_q->Active() ? 0 : m_q->RawRowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return {};
        if (index.column() == 0) {
            if (role != Qt::DisplayRole) return {};
            return m_q->RawValue(index.row(), m_q->FieldIndex("U_Name")).toString();
        }
        if (role != Qt::CheckStateRole) return {};
        const QVariant& v = m_q->RawValue(index.row(), m_q->FieldIndex(index.column() == 1 ? "U_Ht" : "U_Qt"));
        return v.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char16_t* titles[] = {u"操作员名称", u"后台权限", u"前台权限"};
        return QString::fromUtf16(titles[section]);
    }

private:
    TMyADOQuery* m_q;
};

TF_Set_Use::TF_Set_Use(QWidget* parent) : QDialog(parent), m_query(std::make_unique<TMyADOQuery>())
{
    setObjectName(QStringLiteral("F_Set_Use"));
    setWindowTitle(QStringLiteral("操作员设置"));

    struct Tool {
        const char* name;
        const char16_t* caption;
        void (TF_Set_Use::*slot)();
        Qt::Key key;
    };
    const Tool tools[] = {
        {"BtnAdd", u"添加", &TF_Set_Use::AddClick, Qt::Key_F2},
        {"BtnEdit", u"修改", &TF_Set_Use::EditClick, Qt::Key_F3},
        {"BtnDelete", u"删除", &TF_Set_Use::DeleteClick, Qt::Key_F4},
        {"BtnGrant", u"授权", &TF_Set_Use::GrantClick, Qt::Key_F5},
    };
    auto* toolbar = new QHBoxLayout;
    for (const Tool& t : tools) {
        auto* button = new QPushButton(QString::fromUtf16(t.caption), this);
        button->setObjectName(QLatin1String(t.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, t.slot);
        auto* shortcut = new QShortcut(QKeySequence(t.key), this);
        connect(shortcut, &QShortcut::activated, this, t.slot);
        toolbar->addWidget(button);
    }
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    toolbar->addWidget(exit);
    toolbar->addStretch();

    m_model = new OperatorListModel(m_query.get(), this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->verticalHeader()->hide();
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TF_Set_Use::EditClick);

    LabelCount = new QLabel(this);
    LabelCount->setObjectName(QStringLiteral("LabelCount"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(LabelCount);
    resize(460, 360);
    // Esc closes (QDialog's own reject).

    Reopen();
    if (RecordCount() > 0) Locate(m_query->RawValue(0, m_query->FieldIndex("id")).toString());
}

TF_Set_Use::~TF_Set_Use() = default;

void TF_Set_Use::Reopen()
{
    m_query->Close();
    m_query->SQL.Clear();
    // Only what the list shows: passwords stay in the database.
    m_query->SQL.Add(QStringLiteral("select id,U_Name,U_Ht,U_Qt from Users order by id"));
    m_query->Open();
    m_model->Reload();
    LabelCount->setText(QStringLiteral("记录数：%1").arg(RecordCount()));
}

int TF_Set_Use::RecordCount() const
{
    return m_query->Active() ? m_query->RawRowCount() : 0;
}

QString TF_Set_Use::CurrentId() const
{
    const QModelIndex current = DBGridEh1->currentIndex();
    if (!current.isValid() || current.row() >= RecordCount()) return QString();
    return m_query->RawValue(current.row(), m_query->FieldIndex("id")).toString();
}

QString TF_Set_Use::CurrentName() const
{
    const QModelIndex current = DBGridEh1->currentIndex();
    if (!current.isValid() || current.row() >= RecordCount()) return QString();
    return m_query->RawValue(current.row(), m_query->FieldIndex("U_Name")).toString();
}

bool TF_Set_Use::Locate(const QString& id)
{
    const int column = m_query->FieldIndex("id");
    for (int row = 0; row < RecordCount(); ++row) {
        if (m_query->RawValue(row, column).toString() == id) {
            DBGridEh1->selectRow(row);
            DBGridEh1->setCurrentIndex(m_model->index(row, 0));
            return true;
        }
    }
    return false;
}

void TF_Set_Use::GoLast()
{
    if (RecordCount() == 0) return;
    DBGridEh1->selectRow(RecordCount() - 1);
    DBGridEh1->setCurrentIndex(m_model->index(RecordCount() - 1, 0));
}

void TF_Set_Use::AddClick()
{
    try {
        TF_Set_UseAdd dialog(this);
        if (dialog.exec() != QDialog::Accepted) return;
        Reopen();
        GoLast();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

void TF_Set_Use::EditClick()
{
    if (RecordCount() == 0) return;
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    try {
        TF_Set_UseAdd dialog(this);
        if (!dialog.LoadOperator(id)) {
            Reopen();
            return;
        }
        if (dialog.exec() != QDialog::Accepted) return;
        Reopen();
        Locate(id);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

void TF_Set_Use::DeleteClick()
{
    if (RecordCount() == 0) return;
    const QString id = CurrentId();
    const QString name = CurrentName();
    if (id.isEmpty()) return;
    if (const auto refusal = OperatorStore::DeleteRefusal(name)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        return;
    }
    MsgBox::Request ask;
    ask.caption = QStringLiteral("系统提示");
    ask.text = QStringLiteral("是否要删除该操作员?");
    ask.icon = QMessageBox::Question;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    ask.defaultButton = QMessageBox::No;
    ask.parent = this;
    if (MsgBox::Show(ask) != QMessageBox::Yes) return;
    try {
        OperatorStore::Delete(id, name);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    Reopen();
    if (RecordCount() > 0) Locate(m_query->RawValue(0, m_query->FieldIndex("id")).toString());
}

void TF_Set_Use::GrantClick()
{
    if (RecordCount() == 0) return;
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (const auto refusal = OperatorGrant::GrantRefusal(CurrentName())) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        return;
    }
    try {
        TF_Set_Use_qx dialog(this);
        if (!dialog.LoadOperator(id)) {
            Reopen();
            return;
        }
        if (dialog.exec() != QDialog::Accepted) return;
        Reopen();
        Locate(id);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

bool ShowOperatorSettings(QWidget* parent)
{
    if (!CheckRight(Right::Setup_Operators, parent)) return false;
    try {
        TF_Set_Use list(parent);
        list.exec();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), parent);
    }
    return true;
}
