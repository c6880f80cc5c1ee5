#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtTranslations {

bool Install(QCoreApplication& app)
{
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
    QLocale::setDefault(chinese);
    return Install(app);
}

} // namespace QtTranslations
