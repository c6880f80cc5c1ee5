#pragma once
// "升级数据库": runs every upgrade step again over the open account set, re-installs every
// procedure and trigger, and repairs an account set that misses a table or column.

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QPushButton;

class TF_SET_UpdateDB : public QDialog {
    Q_OBJECT
public:
    explicit TF_SET_UpdateDB(QWidget* parent = nullptr,
                             QSqlDatabase db = QSqlDatabase::database(QStringLiteral("ADOConnection1")));

    // "Grid.ini" whose outdated grid layouts the steps erase; empty: none.
    void setGridIniPath(const QString& path) { m_gridIniPath = path; }

public Q_SLOTS:
    void Button1Click();

private:
    QSqlDatabase m_db;
    QString m_gridIniPath;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
};
