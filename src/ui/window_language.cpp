#include "ui/window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

WindowLanguage g_language = WindowLanguage::Chinese;

// One translation at a time, owned by the application so that it goes with it.
QPointer<QTranslator> g_installed;

QTranslator* loaded(const QString& file, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(file, folder))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

bool isLanguage(const QString& tag, QLatin1StringView language)
{
    return tag == language || tag.startsWith(language + QLatin1Char('-')) || tag.startsWith(language + QLatin1Char('_'));
}

}  // namespace

WindowLanguage languageFor(const QStringList& uiLanguages)
{
    for (const QString& tag : uiLanguages) {
        if (isLanguage(tag, QLatin1StringView("en")))
            return WindowLanguage::English;
        if (isLanguage(tag, QLatin1StringView("zh")))
            return WindowLanguage::Chinese;
    }
    return WindowLanguage::Chinese;
}

void useWindowLanguage(WindowLanguage language)
{
    if (g_installed)
        QCoreApplication::removeTranslator(g_installed);
    delete g_installed;
    switch (language) {
    case WindowLanguage::Chinese:
        // Qt's own words; a system without Debian's qt6-translations-l10n
        // shows them in English.
        g_installed = loaded(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        break;
    case WindowLanguage::English:
        // Qt's own words are English already.
        g_installed = loaded(QStringLiteral("tv4182e_en"), QStringLiteral(":/i18n"));
        break;
    }
    g_language = language;
}

WindowLanguage windowLanguage()
{
    return g_language;
}
