/*
 * Builds the rows the function tests need and reads the outcome back. addGoods and stage write a
 * goods record and a staged line, stagedGoods lists what is staged under a document, and callError
 * turns a raised database error into a text a test can compare. stage and callError set up their
 * own TMyADOQuery on db() and catch EDatabaseError themselves, while the other two use the
 * inherited exec and open with values numbered from :v0.
 */
#include "ProcFixture.h"

namespace numberingtest {

namespace {
// Empty text, never NULL, as the edit fields give it.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

void ProcTest::addGoods(const Goods& g)
{
    // The eight bound values go by position to :v0 to :v7. An empty name falls back to the id, so
    // a Goods with just id G1 is stored with P_Name G1.
    exec(QStringLiteral(
             "insert into PartBasic (P_ID, P_Name, P_Tm, P_Tm1, P_Unit, P_Type, P_Brand, P_Address, "
             " Unit_Connec, P_Useful_Life, PH_YN, P_Costing, P_MinimumPrice, Lately_PurchasePrice, "
             " P_RetailPrice, Kc_SP) "
             "values (:v0, :v1, :v2, :v3, '盒', '10片', '片剂', '某药厂', 1, 0, 0, :v4, :v5, :v6, 12.5, :v7)"),
         {g.id, g.name.isEmpty() ? g.id : g.name, text(g.barcode), text(g.barcode2), g.costing, M(g.minimumPrice),
          M(g.latelyPurchasePrice), g.kcSp});
}

void ProcTest::stage(const QString& doc, const QString& goods, const char* sl, const char* dj, const QString& user,
                     const char* dzl, const QString& bz, const QString& ph, const QString& scDate,
                     const QString& usefulLife, int tId)
{
    TMyADOQuery q(db());
    q.SQL.Add(QStringLiteral("select * from p_Insert_Table(:id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,"
                             ":T_P_Tm,:Useful_Life,:dzl,:sc_date,:ph,:t_id)"));
    q.Param(QStringLiteral("id"), doc)
        .Param(QStringLiteral("P_ID"), goods)
        .Param(QStringLiteral("SL"), M(sl))
        .Param(QStringLiteral("DJ"), M(dj))
        .Param(QStringLiteral("U_Name"), user)
        .Param(QStringLiteral("bz"), text(bz))
        .Param(QStringLiteral("T_P_Unit"), QStringLiteral("盒"))
        .Param(QStringLiteral("T_P_Tm"), text(QString()))
        .Param(QStringLiteral("Useful_Life"), text(usefulLife))
        .Param(QStringLiteral("dzl"), M(dzl))
        .Param(QStringLiteral("sc_date"), text(scDate))
        .Param(QStringLiteral("ph"), text(ph))
        .Param(QStringLiteral("t_id"), tId);
    try {
        q.ExecSQL();
    } catch (const EDatabaseError& e) {
        // ADD_FAILURE is not fatal: the test runs on without the line, and later checks may fail
        // because of it.
        ADD_FAILURE() << "staging failed: " << e.what();
    }
}

QStringList ProcTest::stagedGoods(const QString& doc)
{
    QStringList out;
    auto q = open(QStringLiteral("select P_ID from T_Table where id = :v0 order by Auto_ID"), {doc});
    for (q->First(); !q->Eof(); q->Next())
        out << q->FieldByName("P_ID").AsString();
    return out;
}

QString ProcTest::callError(const QString& sql, const QVariantList& values)
{
    TMyADOQuery q(db());
    q.SQL.Add(sql);
    // The first value binds to :v0, the second to :v1, so the statement must number its
    // placeholders in list order.
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("v%1").arg(i), values[i]);
    try {
        q.ExecSQL();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace numberingtest
