/*
 * Seeds the master, staging and sheet rows a save needs, posts documents through core/docs, and
 * reads the outcome back as text. Tests insert the rows first, post, then compare. The sheet
 * helpers share the counter m_sheetLines: sheetLine stores it in bz and sheetQuantities sorts by
 * it.
 */
#include "tests/core/proc_save/ProcSaveTest.h"

#include "core/db/Currency.h"

namespace proc_save {

void ProcSaveTest::postCK(const CkDoc& d)
{
    // A database error becomes a non-fatal failure, so the test carries on after a failed post and
    // its later checks read whatever the tables hold then. Other exception types pass through.
    try {
        docs::SaveCK(d);
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "p_SaveCK " << qPrintable(d.id) << " failed: " << e.what();
    }
}

void ProcSaveTest::postRK(const RkDoc& d)
{
    try {
        docs::SaveRK(d);
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "p_SaveRK " << qPrintable(d.id) << " failed: " << e.what();
    }
}

std::string ProcSaveTest::money(const QString& sql, const QVariantList& values)
{
    auto q = open(sql, values);
    // The row check comes before the field is read, and its text differs from the null one, so a
    // missing row can't pass for a balance that was never set.
    if (q->IsEmpty()) return "<none>";
    if (q->Fields(0).IsNull()) return "NULL";
    return q->Fields(0).AsCurrency().ToString(4).toStdString();
}

void ProcSaveTest::addCustomer(const QString& id, const QVariant& balance)
{
    exec("insert into CustomerBasic (C_ID, C_Name, C_Money) values (:v0, :v1, :v2)",
         {id, QString(QStringLiteral("客户") + id), balance});
}

void ProcSaveTest::addSupplier(const QString& id, const QVariant& balance)
{
    exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money) values (:v0, :v1, :v2)",
         {id, QString(QStringLiteral("供货商") + id), balance});
}

void ProcSaveTest::addAccount(const QString& name, const QString& opening)
{
    // :v1 is bound once and used twice, so S_Money and dqje start out equal.
    exec("insert into Settlement (Settlement, S_Money, dqje) values (:v0, :v1, :v1)", {name, opening});
}

void ProcSaveTest::stage(const QString& id, const QString& goods, const QString& qty, const QVariant& batch)
{
    exec("insert into T_Table (id, P_ID, sl, dj, dzl, U_Name, ph) values (:v0, :v1, :v2, 10, 1, 'admin', :v3)",
         {id, goods, qty, batch});
}

void ProcSaveTest::sheetLine(const QString& sheet, int kind, const QString& goods, const QString& qty,
                             const QVariant& batch)
{
    exec("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, ph, bz) "
         "values (:v0, :v1, 0, :v2, :v3, 10, 1, :v4, :v5)",
         {sheet, kind, goods, qty, batch, QStringLiteral("%1").arg(++m_sheetLines, 4, 10, QLatin1Char('0'))});
}

std::string ProcSaveTest::sheetQuantities(const QString& sheet)
{
    QStringList out;
    auto q = open("select P_ID, sl from TempSheet where id = :v0 order by bz", {sheet});
    for (q->First(); !q->Eof(); q->Next())
        out << q->FieldByName("P_ID").AsString() + ":" + q->FieldByName("sl").AsCurrency().ToString(1);
    return out.join(' ').toStdString();
}

std::string ProcSaveTest::sheetStates(const QString& sheet)
{
    QStringList out;
    auto q = open("select distinct SaveZT from TempSheet where id = :v0 order by 1", {sheet});
    for (q->First(); !q->Eof(); q->Next()) out << q->Fields(0).AsString();
    return out.join(',').toStdString();
}

} // namespace proc_save
