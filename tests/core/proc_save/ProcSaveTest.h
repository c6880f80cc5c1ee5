#pragma once
// Fixture for the document-save procedures: posts through the documents of core/docs and reads
// money back as exact text.

#include "core/docs/Documents.h"
#include "tests/harness/DbTest.h"

#include <QString>
#include <QVariantList>
#include <ostream>
#include <string>

// Money in failure messages as its text.
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.ToString(4).toStdString(); }

namespace proc_save {

// Money as the tests write it.
inline Currency Amount(const char* text) { return Currency::FromString(QString::fromUtf8(text)); }

// A plain cash sale of nothing; each test sets what it needs.
struct CkDoc : docs::CkDoc {
    CkDoc()
    {
        id = QStringLiteral("CK20240105AA-0001");
        Date_Time = QStringLiteral("2024-01-05 10:00:00");
        C_id = QStringLiteral("K001");
        C_Name = QStringLiteral("仁和诊所");
        W_Name = QStringLiteral("总仓");
        Personnel_Name = QStringLiteral("王芳");
        Settlement = QStringLiteral("现金");
        U_Name = QStringLiteral("admin");
    }
};

// A plain cash receipt of nothing.
struct RkDoc : docs::RkDoc {
    RkDoc()
    {
        id = QStringLiteral("RK20240105AA-0001");
        Date_Time = QStringLiteral("2024-01-05 09:00:00");
        Provide_id = QStringLiteral("G001");
        Provide_Name = QStringLiteral("华东医药");
        W_Name = QStringLiteral("总仓");
        Personnel_Name = QStringLiteral("王芳");
        Settlement = QStringLiteral("现金");
        U_Name = QStringLiteral("admin");
    }
};

class ProcSaveTest : public yytest::DbTest {
protected:
    // Posts the header, expected to succeed: a failure fails the test.
    void postCK(const CkDoc& d);
    void postRK(const RkDoc& d);

    // First column of the first row as money text with four decimals ("NULL" when null,
    // "<none>" without a row).
    std::string money(const QString& sql, const QVariantList& values = {});

    void addCustomer(const QString& id, const QVariant& balance);
    void addSupplier(const QString& id, const QVariant& balance);
    void addAccount(const QString& name, const QString& opening);
    // One staged line of document id.
    void stage(const QString& id, const QString& goods, const QString& qty, const QVariant& batch = QString());
    // One line of pending sheet or order `sheet` of kind `kind`, open.
    void sheetLine(const QString& sheet, int kind, const QString& goods, const QString& qty,
                   const QVariant& batch = QString());
    // Open quantities of a sheet's lines, in the order they were written: "A:6.0 B:0.0".
    std::string sheetQuantities(const QString& sheet);
    // SaveZT values of a sheet's lines, distinct and sorted: "0", "1" or "0,1".
    std::string sheetStates(const QString& sheet);

private:
    int m_sheetLines = 0;   // numbers the sheet lines (kept in bz) so they read back in order
};

} // namespace proc_save
