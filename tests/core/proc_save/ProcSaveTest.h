#pragma once
// Fixture for the document-save procedures: builds the call exactly as the postings do
// (named parameters, positional order) and reads money back as exact text.

#include "tests/harness/DbTest.h"

#include <QString>
#include <QVariantList>
#include <ostream>
#include <string>

// Money in failure messages as its text.
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.ToString(4).toStdString(); }

namespace proc_save {

// Arguments of p_SaveCK, in the order the procedure takes them. Defaults describe a plain
// cash sale of nothing; each test sets what it needs.
struct CkDoc {
    QString id = QStringLiteral("CK20240105AA-0001");
    QString Date_Time = QStringLiteral("2024-01-05 10:00:00");
    QString C_id = QStringLiteral("K001");
    QString C_Name = QStringLiteral("仁和诊所");
    QString W_Name = QStringLiteral("总仓");
    QString InvoiceNO;
    QString YS_je = QStringLiteral("0");
    QString SS_je = QStringLiteral("0");
    QString YH_je = QStringLiteral("0");
    QString Personnel_Name = QStringLiteral("王芳");
    QString bz;
    int dj_zt = 1;
    QString Settlement = QStringLiteral("现金");
    QString SS = QStringLiteral("0");
    QString sm;
    QString HK_Date_Time;
    QString YH = QStringLiteral("0");
    QString FK_xj = QStringLiteral("0");
    QString FK_czk = QStringLiteral("0");
    QString FK_xyk = QStringLiteral("0");
    QString FK_djq = QStringLiteral("0");
    QString U_Name = QStringLiteral("admin");
    QString XS_CB = QStringLiteral("0");
    QString Chain_ID;
    QString th_id;
    QString YFK_JE = QStringLiteral("0");
    QString Temp_ID;
    QString XSDD_ID;

    // Received money goes into SS_je, SS and FK_xj alike, as the sale window passes it.
    CkDoc& received(const QString& amount)
    {
        SS_je = SS = FK_xj = amount;
        return *this;
    }
};

// Arguments of p_SaveRK, in the order the procedure takes them.
struct RkDoc {
    QString id = QStringLiteral("RK20240105AA-0001");
    QString Date_Time = QStringLiteral("2024-01-05 09:00:00");
    QString Provide_id = QStringLiteral("G001");
    QString Provide_Name = QStringLiteral("华东医药");
    QString W_Name = QStringLiteral("总仓");
    QString InvoiceNO;
    QString YF_je = QStringLiteral("0");
    QString SF_je = QStringLiteral("0");
    QString YH_je = QStringLiteral("0");
    QString Personnel_Name = QStringLiteral("王芳");
    QString bz;
    int dj_zt = 1;
    QString Settlement = QStringLiteral("现金");
    QString SF = QStringLiteral("0");
    QString Sm;
    QString YH = QStringLiteral("0");
    QString U_Name = QStringLiteral("admin");
    QString Chain_ID;
    QString th_id;
    QString YFK_JE = QStringLiteral("0");
    QString Temp_ID;
    QString CGDD_ID;

    RkDoc& paid(const QString& amount)
    {
        SF_je = SF = amount;
        return *this;
    }
};

class ProcSaveTest : public yytest::DbTest {
protected:
    // Runs p_SaveCK / p_SaveRK on the main connection; throws EDatabaseError when the save fails.
    void saveCK(const CkDoc& d);
    void saveRK(const RkDoc& d);
    // The same, expected to succeed: a failure fails the test.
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
