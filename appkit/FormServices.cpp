/*
 * Finds open widgets by object name and ties a grid or an edit box to the global DM. Forms handed
 * to RegisterForm sit in one static list of guarded pointers, which FindFormWidget searches before
 * it scans the application's widgets. The card read and the column chooser also work while DM is
 * null.
 */
#include "appkit/FormServices.h"

#include "core/cards/CardRead.h"
#include "core/dm/TDM.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/TF_SeTtitle.h"

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {
QList<QPointer<QWidget>>& forms()
{
    static QList<QPointer<QWidget>> list;
    return list;
}
} // namespace

bool FindForm(const QMetaObject* formClass, const QString& formName)
{
    Q_UNUSED(formClass);
    return FindFormWidget(formName) != nullptr;
}

QWidget* FindFormWidget(const QString& formName)
{
    if (formName.isEmpty()) return nullptr;
    for (const QPointer<QWidget>& form : forms()) {
        // A guarded pointer turns null when its widget is destroyed, so the null test must come
        // before the name is read.
        if (form && form->objectName() == formName) return form;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    for (QWidget* w : topLevel) {
        if (w->objectName() == formName) return w;
    }
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all) {
        if (w->objectName() == formName) return w;
    }
    return nullptr;
}

void RegisterForm(QWidget* form)
{
    // Entries of destroyed forms are null by now and are dropped first; the contains test then
    // keeps a form registered twice in the list once.
    forms().removeAll(QPointer<QWidget>());
    if (form && !forms().contains(form)) forms().append(form);
}

// The right is tested through a callback that grants it while DM is null.
bool SeTtitle(DataGrid* grid)
{
    // Right 9 of U_Other: "设置表格显示列".
    return ::SeTtitle(grid, [] { return !DM || DM->CheckServiceRight(6, 9); });
}

int GetDjIndex(const DataGrid* grid, const QString& fieldName)
{
    if (!grid) return 0;
    QStringList fields;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        fields << grid->Column(i).fieldName;
    return TDM::GetDjIndex(fields, fieldName);
}

bool Read_IC(QLineEdit* edit)
{
    if (!edit) return false;
    QString cardNo;
    if (!(DM ? DM->Read_IC(cardNo) : cards::ReadCardNo(&cardNo))) return false;
    edit->setText(cardNo);
    edit->selectAll();
    return true;
}
