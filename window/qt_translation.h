#pragma once

// Qt's own texts (the buttons of message boxes, the file dialog, the edit
// menu of a text box) in the user's language.

#include <QLocale>

class QTranslator;

// Loads Qt's translation for the locale (qtbase_<locale> from Qt's
// translations folder) into the application. Returns the translator, owned
// by the application; null when there is none for the locale (Debian:
// qt6-translations-l10n is not installed), and the texts stay English.
QTranslator *安装Qt翻译(const QLocale &语言 = QLocale::system());
