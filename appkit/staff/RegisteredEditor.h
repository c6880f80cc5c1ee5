#pragma once
// Opening a master-data add/modify dialog of another part of the program by its class name, as
// the document windows and the pickers do with the employee and settlement-account dialogs:
//
//     if (auto added = RunRegisteredEditor("TF_Set_PersonnelAdd", this)) box->addItem(added->name);
//
// The dialog keeps this protocol:
//   Q_INVOKABLE bool EditRecord(const QString& key)   modify mode for that record (else add mode);
//                                                      false when there is no such record
//   Q_INVOKABLE void HideContinue()                   "保存后继续添加" hidden: a save closes it
//   Q_PROPERTY(QString Code), Q_PROPERTY(QString Name) the record saved (name as entered, trimmed)
// and ends with OK only after a committed save.

#include <QString>
#include <optional>

class QWidget;

struct EditedRecord {
    QString code; // the record's key (an employee's code; an account's name)
    QString name;
};

// Runs the dialog modally: add mode when key is empty, else modify mode of that record; with
// "保存后继续添加" hidden either way. nullopt when it was cancelled, is not registered, or the
// record does not exist.
std::optional<EditedRecord> RunRegisteredEditor(const QString& className, QWidget* parent,
                                                const QString& key = QString());
