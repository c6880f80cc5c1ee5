#include "core/docs/PartySide.h"

#include "core/Kinds.h"

namespace docs {

const PartySide& PartySide::Supplier()
{
    static const PartySide side{QStringLiteral("PJ_RK"),        QStringLiteral("Provide_id"),
                                QStringLiteral("Provide_Name"), QStringLiteral("YF_je"),
                                QStringLiteral("SF_je"),        QStringLiteral("SF"),
                                QStringLiteral("GhsFk"),        QStringLiteral("ProvideBasic"),
                                QStringLiteral("Provide_id"),   QStringLiteral("Provide_Money"),
                                QString(),                      QStringLiteral("1"),
                                QStringLiteral("FK"),           QStringLiteral("请选择供货商！"),
                                QStringLiteral("付款金额"),     QStringLiteral("付款"),
                                QStringLiteral("付款给"),       QStringLiteral("采购付款"),
                                QStringLiteral("供货商"),       true};
    return side;
}

const PartySide& PartySide::Customer()
{
    static const PartySide side{QStringLiteral("PJ_CK"),         QStringLiteral("C_id"),
                                QStringLiteral("C_Name"),        QStringLiteral("YS_je"),
                                QStringLiteral("SS_je"),         QStringLiteral("SS"),
                                QStringLiteral("KhFk"),          QStringLiteral("CustomerBasic"),
                                QStringLiteral("C_ID"),          QStringLiteral("C_Money"),
                                QStringLiteral("FK_xj"),         QStringLiteral("1, 4"),
                                QStringLiteral("SK"),            QStringLiteral("请选择客户！"),
                                QStringLiteral("收款金额"),      QStringLiteral("收款"),
                                QStringLiteral("收款于"),        QStringLiteral("销售收款"),
                                QStringLiteral("客户"),          false};
    return side;
}

} // namespace docs
