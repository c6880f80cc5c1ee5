// Every search on what the operator typed ignores case and matches the typed text as it is (its own
// % and _ escaped). The check reads the program's statements
// (tests/core/schema/SearchStatements.h says how it tells a typed pattern from the program's own)
// and keeps no list of exceptions: a finding is mended or this test fails.

#include "tests/core/schema/SearchStatements.h"

#include <gtest/gtest.h>

using namespace yytest;

namespace {

// Short pieces of C++ and SQL source go through SearchFindings, and the number of findings is
// compared with the number each row expects. The first two tests keep such tables: one for
// patterns matched with regard to case, one for patterns built by hand between wildcards without
// escaping. They pin down what the checker reports and what it leaves alone. The last test relies
// on that and runs ProgramSearchFindings over the real source tree, where no finding may remain.
// Listed turns findings into text for the failure messages of all three.
struct SearchCase {
    const char* name;
    // Holds the piece as it would stand in a source file. Rows with many quotes or backslashes use
    // raw strings, so that the checker sees the escapes of the C++ literal and not their result.
    const char* source;
    // True when the piece is C++ with its SQL inside string literals, false when it is SQL itself.
    // In the SQL rows a bare name such as pat or a_Text, with no colon before it, can be the typed
    // text.
    bool cpp;
    // An exact count, not a yes or no. One statement can give several: the picker's search has
    // three LIKE tests and expects 3, and a single LIKE followed by a concatenated text expects 2,
    // one for case and one for the missing escape.
    int findings;
};

// Gives one line for each finding, and an empty string when there are none.
QString Listed(const QVector<SearchFinding>& findings)
{
    QString out;
    // The text is filled in last because it may hold a %1 of its own, which a later arg() would
    // replace.
    for (const SearchFinding& f : findings)
        out += QStringLiteral("%1:%2: %3\n").arg(f.file).arg(f.line).arg(f.text);
    return out;
}

} // namespace

TEST(SearchStatements, TellATypedPatternFromTheProgramsOwn)
{
    // Several rows differ in one detail, to show where the border lies. Folding both sides with
    // lower() gives 0, folding only the parameter gives 1. Neighbouring literals count as one
    // text: "like " followed by ":t" gives 1, followed by "'X%'" gives 0. In PostgreSQL ~~ is LIKE
    // and ~~* is ILIKE, so the row using both expects only 1.
    const SearchCase cases[] = {
        // The service item picker's search as it was: case-sensitive on the typed text.
        {"typed, case-sensitive", R"cpp(q.SQL.Add(QStringLiteral("select * from RepairItems"
                             " where R_ID like :t or R_Name like :t or coalesce(R_NameShort, '') like :t order by R_ID"));)cpp",
         true, 3},
        {"typed, ILIKE", R"cpp(q.SQL.Add(QStringLiteral(" and (P_ID ilike :pat or P_Name ilike f_ContainsPattern(:t))"));)cpp",
         true, 0},
        {"typed, folded on both sides", R"cpp(sql += " and lower(P_Name) like lower(:t)";)cpp", true, 0},
        {"typed, folded on one side", R"cpp(sql += " and P_Name like lower(:t)";)cpp", true, 1},
        {"the program's prefix written in", R"cpp(sql += " where s.id like 'LS%' and coalesce(id,'') not like 'LS%'";)cpp",
         true, 0},
        {"a prefix bound as a parameter", R"cpp(q.SQL.Add(" and coalesce(s.id,'') not like :ls");)cpp", true, 1},
        {"a text spliced into the literal", R"cpp(QStringLiteral("coalesce(id like '%1%' and dj_zt = 3, false)").arg(prefix))cpp",
         true, 1},
        // Case-sensitive, and a pattern built by hand from the typed text.
        {"a text concatenated after", R"cpp(sql += QStringLiteral(" and P_Name like '%") + typed + "%'";)cpp", true, 2},
        {"a parameter in the next line's literal", "sql += \" where a like \"\n       \":t\";", true, 1},
        {"a literal in the next line's literal", "sql += \" where a like \"\n       \"'X%'\";", true, 0},
        {"words in comments", "// the names like :t are searched\n/* like :x */ int x = 0;", true, 0},
        {"strpos on a typed needle", R"cpp(w += " and (strpos(s.id, :number) > 0)";)cpp", true, 1},
        {"strpos on written text or folded", R"cpp(w += " and strpos(s.id, 'CK') > 0 or strpos(upper(s.id), upper(:n)) > 0";)cpp",
         true, 0},
        {"position of a typed needle", R"cpp(w += " and position(:n in s.id) > 0";)cpp", true, 1},
        {"a function's argument", "  WHERE b.P_Name LIKE pat OR b.P_ID ILIKE pat", false, 1},
        // Case-sensitive, and the argument's own wildcards not escaped.
        {"an argument with a wildcard added", "  WHERE b.P_Name LIKE a_Text || '%'", false, 2},
        {"the LIKE operator", "  WHERE b.P_Name ~~ pat OR b.P_ID ~~* pat", false, 1},
        {"SQL comments and messages",
         "-- the LIKE pattern of the text\n/* like pat */ RAISE EXCEPTION 'looks like %', pat;\n"
         "SELECT 1 WHERE s.id LIKE 'LS%';",
         false, 0},
    };
    for (const SearchCase& c : cases) {
        // The file name "case" is just a label for the findings. The pieces are decoded as UTF-8,
        // which the Chinese literals in the second table need.
        const QVector<SearchFinding> found = SearchFindings(QStringLiteral("case"), QString::fromUtf8(c.source), c.cpp);
        // EXPECT lets the loop go on after a mismatch, so one run shows every row that fails, with
        // its name and findings.
        EXPECT_EQ(found.size(), c.findings) << c.name << "\n" << qPrintable(Listed(found));
    }
    // The line of a finding is the line of its test.
    const QVector<SearchFinding> found =
        SearchFindings(QStringLiteral("case"), QStringLiteral("int a;\nauto s = \"x\"\n  \" where a like :t\";\n"), true);
    // Must stop the test here, since reading found[0] from an empty list is out of range.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].line, 3);
}

// A typed text put between wildcards by hand must have its own % and _ escaped where the pattern is
// built, else "%" typed matches every row.
TEST(SearchStatements, FindAPatternBuiltByHandFromTypedTextWithoutEscaping)
{
    // The rows that search use ILIKE, so a count of 1 here comes from the missing escape and not
    // from case. The escaped rows replace the backslash first and then % and _; in another order
    // the backslashes just added would be doubled. A percent sign alone is no finding: "%1%" shows
    // a percentage and expects 0, while "%%1%" bound as a parameter puts the text between
    // wildcards and expects 1.
    const SearchCase cases[] = {
        // In the statement: the parameter joined to the wildcards.
        {"SQL wildcards around a parameter", R"cpp(q.SQL.Add(" where P_Name ilike '%' || :v0 || '%'");)cpp", true, 1},
        {"a wildcard after a parameter", R"cpp(q.SQL.Add(" where P_Name ilike :v0 || '%'");)cpp", true, 1},
        {"concat() of the wildcards and a parameter", R"cpp(q.SQL.Add(" where P_Name ilike concat('%', :v0, '%')");)cpp",
         true, 1},
        {"the parameter escaped in the statement",
         R"cpp(q.SQL.Add(" where P_Name ilike '%' || replace(replace(replace(:v0, '\\\\', '\\\\\\\\'), '%', '\\%'), '_', '\\_') || '%'");)cpp",
         true, 0},
        {"an SQL function's variable",
         "  pat := '%' || a_Text || '%';\n  RETURN QUERY SELECT * FROM PartBasic b WHERE b.P_Name ILIKE pat;", false, 1},
        {"an SQL function's variable escaped",
         "  pat := '%' || replace(replace(replace(a_Text, '\\', '\\\\'), '%', '\\%'), '_', '\\_') || '%';\n"
         "  RETURN QUERY SELECT * FROM PartBasic b WHERE b.P_Name ILIKE pat;",
         false, 0},
        {"a percent shown, no LIKE in the statement", R"cpp(q.SQL.Add("select round(zk, 2) || '%' from Sales");)cpp", true, 0},
        {"literals joined", R"cpp(q.SQL.Add(" where id ilike 'LS' || '%'");)cpp", true, 0},
        // In the C++ code: the bound value built by hand.
        {"C++ wildcards around the typed text",
         "void f(TMyADOQuery& q, const QString& text) {\n  q.SQL.Add(\" where P_Name ilike :pat\");\n"
         "  q.Param(QStringLiteral(\"pat\"), QLatin1Char('%') + text.trimmed() + QLatin1Char('%'));\n}",
         true, 1},
        {"C++ string wildcards", "void f() { q.SQL.Add(\"a ilike :p\"); q.Param(\"p\", \"%\" + t + \"%\"); }", true, 1},
        {"C++ wildcard after a box's text",
         "void f() { q.SQL.Add(\"a ilike :p\"); q.Param(\"p\", ui->Edit1->text() + QStringLiteral(\"%\")); }", true, 1},
        {"C++ arg marker between wildcards",
         "void f() { q.SQL.Add(\"a ilike :p\"); q.Param(\"p\", QStringLiteral(\"%%1%\").arg(t)); }", true, 1},
        {"C++ text escaped first",
         "QString P(const QString& x) {\n  QString t = x;\n  t.replace(QLatin1Char('\\\\'), QStringLiteral(\"\\\\\\\\\"));\n"
         "  t.replace(QLatin1Char('%'), QStringLiteral(\"\\\\%\"));\n  t.replace(QLatin1Char('_'), QStringLiteral(\"\\\\_\"));\n"
         "  return QLatin1Char('%') + t + QLatin1Char('%');\n}\nvoid f() { q.SQL.Add(\"a ilike :p\"); }",
         true, 0},
        {"C++ text with only % escaped",
         "QString P(QString t) {\n  t.replace(QLatin1Char('%'), QStringLiteral(\"\\\\%\"));\n"
         "  return QLatin1Char('%') + t + QLatin1Char('%');\n}\nvoid f() { q.SQL.Add(\"a ilike :p\"); }",
         true, 1},
        {"C++ percent shown in a source without LIKE", "QString f(Currency v) { return v.ToString(2) + QLatin1Char('%'); }",
         true, 0},
        {"C++ wildcards where the statement lives elsewhere",
         "void L::PrepareQuery(TMyADOQuery& q) {\n  q.SQL.Add(EmployeeStore::ListSQL(true));\n"
         "  q.Param(QStringLiteral(\"pat\"), QLatin1Char('%') + SearchText() + QLatin1Char('%'));\n}",
         true, 1},
        {"C++ percentages shown", "QString f() { return QStringLiteral(\"%1%\").arg(z) + n + QLatin1Char('%'); }", true, 0},
        {"C++ text beginning with a percent sign",
         "void f() { q.SQL.Add(\"a ilike :p\"); r = QStringLiteral(\"按利润的\") + n + QStringLiteral(\"%提成\"); }", true, 0},
        {"C++ SQL literal opened with a wildcard",
         "void f() { q.SQL.Add(QStringLiteral(\" and a ilike '%\") + typed + QStringLiteral(\"%'\")); }", true, 1},
    };
    for (const SearchCase& c : cases) {
        const QVector<SearchFinding> found = SearchFindings(QStringLiteral("case"), QString::fromUtf8(c.source), c.cpp);
        EXPECT_EQ(found.size(), c.findings) << c.name << "\n" << qPrintable(Listed(found));
    }
}

TEST(SearchStatements, EveryTypedPatternOfTheProgramIgnoresCase)
{
    // Filled by ProgramSearchFindings through the pointer.
    int files = 0;
    const QVector<SearchFinding> found = ProgramSearchFindings(QStringLiteral(YY_SOURCE_DIR), &files);
    // Guards the next check: with a wrong source folder nothing would be read, the list would be
    // empty, and the test would pass without having looked at anything. YY_SOURCE_DIR has to be a
    // string literal, as it is joined to the message here.
    EXPECT_GT(files, 500) << "the program's sources were not found under " YY_SOURCE_DIR;
    EXPECT_TRUE(found.isEmpty()) << "searches that do not ignore case (ILIKE, or lower()/upper() on both sides; a "
                                    "prefix the program binds: starts_with), or patterns built by hand from a text "
                                    "whose own % and _ are not escaped (ContainsPattern, f_ContainsPattern):\n"
                                 << qPrintable(Listed(found));
}
