#include "tests/core/proc_save/ProcSaveTest.h"

#include "core/db/Currency.h"

namespace proc_save {

void ProcSaveTest::saveCK(const CkDoc& d)
{
    TMyADOQuery q(db());
    q.Close();
    q.SQL.Clear();
    q.SQL.Add("select * from p_SaveCK(:id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,:YH_je,");
    q.SQL.Add(":Personnel_Name,:bz,:dj_zt,:Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,:FK_xyk,:FK_djq,");
    q.SQL.Add(":U_Name,:XS_CB,:Chain_ID,:th_id,:YFK_JE,:Temp_ID,:XSDD_ID)");
    q.Param("id", d.id).Param("Date_Time", d.Date_Time).Param("C_id", d.C_id).Param("C_Name", d.C_Name);
    q.Param("W_Name", d.W_Name).Param("InvoiceNO", d.InvoiceNO);
    q.Param("YS_je", Currency::FromString(d.YS_je)).Param("SS_je", Currency::FromString(d.SS_je));
    q.Param("YH_je", Currency::FromString(d.YH_je));
    q.Param("Personnel_Name", d.Personnel_Name).Param("bz", d.bz).Param("dj_zt", d.dj_zt);
    q.Param("Settlement", d.Settlement).Param("SS", Currency::FromString(d.SS)).Param("sm", d.sm);
    q.Param("HK_Date_Time", d.HK_Date_Time).Param("YH", Currency::FromString(d.YH));
    q.Param("FK_xj", Currency::FromString(d.FK_xj)).Param("FK_czk", Currency::FromString(d.FK_czk));
    q.Param("FK_xyk", Currency::FromString(d.FK_xyk)).Param("FK_djq", Currency::FromString(d.FK_djq));
    q.Param("U_Name", d.U_Name).Param("XS_CB", Currency::FromString(d.XS_CB)).Param("Chain_ID", d.Chain_ID);
    q.Param("th_id", d.th_id).Param("YFK_JE", Currency::FromString(d.YFK_JE));
    q.Param("Temp_ID", d.Temp_ID).Param("XSDD_ID", d.XSDD_ID);
    q.ExecSQL();
}

void ProcSaveTest::saveRK(const RkDoc& d)
{
    TMyADOQuery q(db());
    q.Close();
    q.SQL.Clear();
    q.SQL.Add("select * from p_SaveRK(:id,:Date_Time,:Provide_id,:Provide_Name,:W_Name,:InvoiceNO,");
    q.SQL.Add(":YF_je,:SF_je,:YH_je,:Personnel_Name,:bz,:dj_zt,:Settlement,:SF,:Sm,:YH,:U_Name,");
    q.SQL.Add(":Chain_ID,:th_id,:YFK_JE,:Temp_ID,:CGDD_ID)");
    q.Param("id", d.id).Param("Date_Time", d.Date_Time).Param("Provide_id", d.Provide_id);
    q.Param("Provide_Name", d.Provide_Name).Param("W_Name", d.W_Name).Param("InvoiceNO", d.InvoiceNO);
    q.Param("YF_je", Currency::FromString(d.YF_je)).Param("SF_je", Currency::FromString(d.SF_je));
    q.Param("YH_je", Currency::FromString(d.YH_je));
    q.Param("Personnel_Name", d.Personnel_Name).Param("bz", d.bz).Param("dj_zt", d.dj_zt);
    q.Param("Settlement", d.Settlement).Param("SF", Currency::FromString(d.SF)).Param("Sm", d.Sm);
    q.Param("YH", Currency::FromString(d.YH)).Param("U_Name", d.U_Name).Param("Chain_ID", d.Chain_ID);
    q.Param("th_id", d.th_id).Param("YFK_JE", Currency::FromString(d.YFK_JE));
    q.Param("Temp_ID", d.Temp_ID).Param("CGDD_ID", d.CGDD_ID);
    q.ExecSQL();
}

void ProcSaveTest::postCK(const CkDoc& d)
{
    try {
        saveCK(d);
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "p_SaveCK " << qPrintable(d.id) << " failed: " << e.what();
    }
}

void ProcSaveTest::postRK(const RkDoc& d)
{
    try {
        saveRK(d);
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "p_SaveRK " << qPrintable(d.id) << " failed: " << e.what();
    }
}

std::string ProcSaveTest::money(const QString& sql, const QVariantList& values)
{
    auto q = open(sql, values);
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
