/*
 * Switches Qt's own texts and formats to Chinese. UseChineseSystemLocale works through the
 * environment and comes first, before the application object; UseChinese then sets the default
 * locale and lets Install add two translators, Qt's translation file and a small built-in table
 * for words it lacks.
 */
#include "platform/QtTranslations.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtTranslations {

namespace {

// Words of Qt's dialogs that its Chinese translation file does not have (it predates them).
class MissingWords : public QTranslator {
public:
    using QTranslator::QTranslator;
    // A translator with no file loaded reports itself empty, but this one has its words in code.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        static const QHash<QByteArray, QString> words = {
            {"QAbstractFileIconProvider|Folder", QStringLiteral("文件夹")},
            {"QAbstractFileIconProvider|File Folder", QStringLiteral("文件夹")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("驱动器")},
            {"QAbstractFileIconProvider|Shortcut", QStringLiteral("快捷方式")},
            {"QAbstractFileIconProvider|Unknown", QStringLiteral("未知")},
        };
        if (!context || !sourceText) return {};
        // A word not in the table gives a null string, which tells Qt to go on looking.
        return words.value(QByteArray(context) + '|' + sourceText);
    }
};

} // namespace

void UseChineseSystemLocale()
{
    // Qt reads the system's locale from the environment once, the first time it is asked.
    const char* const names[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_MESSAGES", "LANG"};
    // Holds just the variables that were set, so that one set to an empty text can be told from
    // one that was missing.
    QHash<QByteArray, QByteArray> saved;
    for (const char* name : names)
        if (qEnvironmentVariableIsSet(name)) saved.insert(name, qgetenv(name));
    // LC_ALL outranks the other LC_ names and those outrank LANG, so all are set. The environment
    // is changed for a moment, so no other thread may be reading it.
    for (const char* name : names)
        qputenv(name, "zh_CN.UTF-8");
    (void)QLocale::system();
    for (const char* name : names) {
        if (saved.contains(name))
            qputenv(name, saved.value(name));
        else
            qunsetenv(name);
    }
}

bool Install(QCoreApplication& app)
{
    // Qt asks the translator installed last first, so this table answers just where the file
    // loaded below has no word. It stays installed even if that file is missing.
    QCoreApplication::installTranslator(new MissingWords(&app));
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)) {
        delete translator;
        qWarning("Qt's Chinese translations not found in %s", qPrintable(folder));
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool UseChinese(QCoreApplication& app)
{
    QLocale chinese(QLocale::Chinese, QLocale::China);
    // Quantities and amounts read as they were written under the C locale: no "1,000".
    chinese.setNumberOptions(QLocale::OmitGroupSeparator);
    // setDefault copies the locale, so the number options have to be set before it: 1234.5 then
    // reads "1234.5", not "1,234.5".
    QLocale::setDefault(chinese);
    return Install(app);
}

} // namespace QtTranslations
