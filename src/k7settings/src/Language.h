#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTranslator;

namespace Qvx {

// The interface languages: translation files "translation_<code>.qm" shipped beside the application
// (resourcesFilePath("translation")) and the user's own in documentsLocation() + "/translations". A code is
// empty (the system language), "en" (the untranslated texts), a built-in code such as "fr", or a custom code in
// parentheses such as "(fr)". GUI thread.

// The translators applyLanguage put in the application, in installation order.
extern QList<QTranslator*> installedTranslators;

QString customTranslationsFolder();
QString builtInTranslationsFolder();
// The codes of the translation files of `folder`, sorted by file name, each formatted through `pattern`.
QStringList listTranslationCodes(const QString& folder, const QString& pattern);
// "", "en", the built-in codes, then the custom codes in parentheses.
QStringList availableLanguages();
// The selector's text for `code`.
QString languageLabel(const QString& code);
// Replaces the translators of `translators` with those of `code`: custom ones first, then the built-in ones.
void installTranslations(QList<QTranslator*>& translators, const QString& code);
// What start-up does with the stored language: "en" installs nothing.
void applyLanguage(const QString& code);
// A procedural package's text (an input's label or description) in the interface language: the first
// translation of the installed translators under the context "Tvar", else the text as it stands. GUI thread.
QString translateProceduralText(const QString& text);

} // namespace Qvx
