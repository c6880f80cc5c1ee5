/*
 * Keeps message boxes from blocking a test and checks their wording. A MsgBoxScript puts its own
 * handler in place for its lifetime, records the boxes that reach it and answers them from a
 * queue; outside a script, the handler from InstallStrictMsgBoxHandler fails the test and returns
 * the default button. The same function sets a watcher that runs caption and text through
 * ForeignWords and fails the test on a hit, unless a ForeignWordsExpected is alive. The counts
 * gathered on the way are printed when the test program ends.
 */
#include "tests/harness/MsgBoxScript.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <iostream>

namespace yytest {

MsgBoxScript::MsgBoxScript()
{
    // The handler captures this, so it may stay installed only while the script lives; the one it
    // replaces is kept for the destructor to put back.
    m_previous = MsgBox::SetHandler([this](const MsgBox::Request& r) {
        m_shown.append({r.caption, r.text, r.icon, r.buttons, r.defaultButton});
        if (m_answers.isEmpty()) {
            // ADD_FAILURE is not fatal, so the code under test runs on with the default button as
            // its answer.
            ADD_FAILURE() << "unexpected message box: [" << r.caption.toStdString() << "] " << r.text.toStdString();
            return r.defaultButton;
        }
        return m_answers.takeFirst();
    });
}

MsgBoxScript::~MsgBoxScript()
{
    // Nested scripts must end in reverse order of creation, or a handler of a script already gone
    // would be put back.
    MsgBox::SetHandler(std::move(m_previous));
}

MsgBoxScript& MsgBoxScript::answer(QMessageBox::StandardButton button)
{
    m_answers.append(button);
    return *this;
}

QStringList MsgBoxScript::texts() const
{
    QStringList out;
    for (const auto& b : m_shown) out.append(b.text);
    return out;
}

namespace {
ForeignWordsExpected*& expected()
{
    static ForeignWordsExpected* e = nullptr;
    return e;
}
} // namespace

ForeignWordsExpected::ForeignWordsExpected() : m_outer(expected())
{
    // The objects form a stack through m_outer, with the innermost at its top, so they too must
    // end in reverse order.
    expected() = this;
}

ForeignWordsExpected::~ForeignWordsExpected()
{
    expected() = m_outer;
}

QStringList ForeignWords(const QString& text)
{
    // What is named rather than said: paths and addresses, mail addresses, file names.
    static const QRegularExpression named(
        QStringLiteral(R"(\S*[/\\]\S*|\S+@\S+|[\w.-]+\.[A-Za-z][A-Za-z0-9]{1,4}\b)"));
    QString said = text;
    // The space keeps the words on both sides apart yet in one run: "open /tmp/a.txt failed"
    // becomes "open   failed" and is reported as one phrase.
    said.replace(named, QStringLiteral(" "));
    QStringList out;
    // Prose: two or more words in a row, one of them a lower-case word.
    static const QRegularExpression run(QStringLiteral(R"([A-Za-z]+(?:'[A-Za-z]+)?(?:[ \t]+[A-Za-z]+(?:'[A-Za-z]+)?)+)"));
    static const QRegularExpression lower(QStringLiteral(R"(\b[a-z]{2,}(?:'[a-z]+)?\b)"));
    for (auto m = run.globalMatch(said); m.hasNext();) {
        const QString r = m.next().captured();
        if (lower.match(r).hasMatch()) out << r;
    }
    // The words errors are told in, alone.
    static const QRegularExpression word(
        QStringLiteral(R"((?<![A-Za-z])(?:error|errno|failed|failure|invalid|cannot|denied|refused|timeout|timed|unknown|)"
                       R"(unable|exception|aborted|permission|unreachable|unavailable|incorrect|illegal|missing|)"
                       R"(corrupt(?:ed)?|unsupported|broken|not)(?![A-Za-z]))"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto m = word.globalMatch(said); m.hasNext();) {
        const QString w = m.next().captured();
        bool inRun = false;
        // A word already inside a reported phrase is not listed twice. "NOT FOUND" has no
        // lower-case word, so it is no phrase, and "NOT" is reported here alone.
        for (const QString& r : out)
            inRun = inRun || r.contains(w);
        if (!inRun) out << w;
    }
    return out;
}

namespace {
// What the guard looked at in this run: every box shown, the texts among them, and the boxes in foreign
// words that a test asked for on purpose.
struct GuardReach {
    int boxes = 0;
    QSet<QString> texts;
    int expectedForeign = 0;
    int foreign = 0;
};

GuardReach& reach()
{
    static GuardReach r;
    return r;
}

// Prints the guard's reach when the program's tests end, so a run shows what the guard saw.
class GuardReachPrinter : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        const GuardReach& r = reach();
        std::cout << "message guard reach: " << r.boxes << " boxes shown, " << r.texts.size() << " distinct texts, "
                  << r.expectedForeign << " in foreign words on purpose, " << r.foreign << " in foreign words, each failing its test"
                  << std::endl;
    }
};
} // namespace

void InstallStrictMsgBoxHandler()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuardReachPrinter);
    MsgBox::SetWatcher([](const MsgBox::Request& r) {
        ++reach().boxes;
        reach().texts.insert(r.caption + QLatin1Char('\n') + r.text);
        const QStringList words = ForeignWords(r.caption + QLatin1Char('\n') + r.text);
        if (words.isEmpty()) return;
        // Only the innermost object counts the box; those further out keep their number.
        if (ForeignWordsExpected* e = expected()) {
            ++e->m_seen;
            ++reach().expectedForeign;
            return;
        }
        ++reach().foreign;
        ADD_FAILURE() << "a message in a library's, the system's or the server's own words (\""
                      << words.join(QStringLiteral("\", \"")).toStdString() << "\"): [" << r.caption.toStdString() << "] "
                      << r.text.toStdString();
    });
    MsgBox::SetHandler([](const MsgBox::Request& r) {
        ADD_FAILURE() << "message box outside a script: [" << r.caption.toStdString() << "] " << r.text.toStdString();
        return r.defaultButton;
    });
}

} // namespace yytest
