/*
 * Creates a dialog from its registered factory, drives it by method and property names alone, and
 * returns what it saved, so callers need not know its class.
 */
#include "appkit/staff/RegisteredEditor.h"

#include "appkit/WindowRegistry.h"

#include <QDialog>
#include <QMetaObject>
#include <QVariant>
#include <memory>

std::optional<EditedRecord> RunRegisteredEditor(const QString& className, QWidget* parent, const QString& key)
{
    const Nav::RegisteredWindow* registered = Nav::WindowRegistry::Instance().Find(className);
    if (!registered || !registered->factory) return std::nullopt;
    // The unique_ptr deletes the dialog on every return path; a deleted child leaves its parent's
    // list, so the parent does not delete it again.
    std::unique_ptr<QWidget> made(registered->factory(parent));
    auto* dialog = qobject_cast<QDialog*>(made.get());
    if (!dialog) return std::nullopt;
    if (dialog->objectName().isEmpty()) dialog->setObjectName(Nav::DefaultFormName(className));
    if (!key.isEmpty()) {
        bool found = false;
        QMetaObject::invokeMethod(dialog, "EditRecord", Q_RETURN_ARG(bool, found), Q_ARG(QString, key));
        if (!found) return std::nullopt;
    }
    QMetaObject::invokeMethod(dialog, "HideContinue");
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    return EditedRecord{dialog->property("Code").toString(), dialog->property("Name").toString()};
}
