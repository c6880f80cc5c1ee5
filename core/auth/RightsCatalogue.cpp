/*
 * Expands the macro list into lookup tables and hands them out as references and pointers. The
 * public functions read the tables through Catalogue(), which builds them on its first call; they
 * are not changed afterwards, so what is handed out stays valid until the program exits. A group
 * number outside 1 to 8 is caught by ValidGroup and gets a fallback instead of an index.
 */
#include "core/auth/RightsCatalogue.h"

#include <array>

namespace {

struct Tables {
    QVector<RightGroupDef> groups;
    QVector<RightDef> all;
    // Indexed by the group number itself, hence one slot more than there are groups; slot 0 stays
    // empty.
    std::array<QVector<RightDef>, kLastRightGroup + 1> byGroup;
};

const Tables& Catalogue()
{
    // The lambda runs once, at the first call, and C++ makes this initialisation thread-safe.
    static const Tables tables = [] {
        Tables t;
        t.groups = {
            {RightGroup::Setup, QStringLiteral("U_Setup"), QStringLiteral("系统设置"), false},
            {RightGroup::Purchase, QStringLiteral("U_Purchase"), QStringLiteral("商品进货"), false},
            {RightGroup::Sale, QStringLiteral("U_Sale"), QStringLiteral("商品销售"), false},
            {RightGroup::Kc, QStringLiteral("U_Kc"), QStringLiteral("库存管理"), false},
            {RightGroup::Money, QStringLiteral("U_Money"), QStringLiteral("钱流管理"), false},
            {RightGroup::Other, QStringLiteral("U_Other"), QStringLiteral("其它操作"), false},
            {RightGroup::Member, QStringLiteral("U_Member"), QStringLiteral("会员管理"), false},
            {RightGroup::POS, QStringLiteral("U_POS"), QStringLiteral("操作权限"), true},
        };
#define YY_RIGHT_DEF(group, position, name, caption)                                                                   \
    t.all.append(                                                                                                      \
        RightDef{RightId{RightGroup::group, position}, QString::fromUtf8(caption), QStringLiteral(#group "_" #name)});
        YY_RIGHTS_CATALOGUE(YY_RIGHT_DEF)
#undef YY_RIGHT_DEF
        for (const RightDef& r : t.all)
            t.byGroup[r.id.Group()].append(r);
        return t;
    }();
    return tables;
}

bool ValidGroup(int group)
{
    return group >= kFirstRightGroup && group <= kLastRightGroup;
}

} // namespace

const QVector<RightGroupDef>& RightGroups()
{
    return Catalogue().groups;
}

const RightGroupDef& RightGroupInfo(RightGroup group)
{
    const int g = static_cast<int>(group);
    // Group 3 is at index 2; a number outside the range gets the Setup entry.
    return Catalogue().groups.at(ValidGroup(g) ? g - 1 : 0);
}

const QVector<RightDef>& RightsOf(RightGroup group)
{
    static const QVector<RightDef> none;
    const int g = static_cast<int>(group);
    return ValidGroup(g) ? Catalogue().byGroup[g] : none;
}

int RightCount(RightGroup group)
{
    return int(RightsOf(group).size());
}

const QVector<RightDef>& AllRights()
{
    return Catalogue().all;
}

const RightDef* FindRight(RightId id)
{
    const QVector<RightDef>& rights = RightsOf(id.group);
    if (id.position < 1 || id.position > rights.size()) return nullptr;
    // IsWellFormed guarantees that position p sits at index p - 1, so no search is needed.
    return &rights[id.position - 1];
}

QString DeniedRightsString(RightGroup group)
{
    return QString(RightCount(group), QLatin1Char('0'));
}
