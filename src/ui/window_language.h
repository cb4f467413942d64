#pragma once

#include <QStringList>

// The languages the window speaks. Its texts are written in Chinese, which
// therefore needs no translation of the window's own.
enum class WindowLanguage { Chinese, English };

// The language for a user's preferences, most wanted first as
// QLocale::uiLanguages() lists them ("en-GB", "zh-CN", "C"): the first that is
// English or Chinese decides. With neither (C, POSIX, German alone) the
// window stays Chinese, as it always was.
WindowLanguage languageFor(const QStringList& uiLanguages);

// Speaks `language` from now on: the window's words and Qt's own (its file
// dialog, the text boxes' menus), in place of those installed before.
// Windows built afterwards take it. Needs the QCoreApplication.
void useWindowLanguage(WindowLanguage language);

// The language installed last; Chinese until one is.
WindowLanguage windowLanguage();
