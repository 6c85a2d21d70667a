/*
 * Finds the translation files in the built-in and custom folders, turns their names into language
 * codes and labels, and installs the matching files as application translators. The form of a code
 * carries the choice from listing to installing: parentheses select the custom folder, a bare code
 * the built-in one, and an empty code both, with the system's language. applyLanguage keeps what
 * it installs in installedTranslators, the same list translateProceduralText searches.
 */
#include "k7settings/src/Language.h"

#include "k7settings/src/SettingsConstants.h"
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace Qvx {

// Owns its translators: they are created without a parent, and installTranslations deletes them
// before it refills the list.
QList<QTranslator*> installedTranslators;

namespace {

QString bareCode(QString code)
{
    return code.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
}

} // namespace

QString customTranslationsFolder()
{
    // Made on first need, so the page can watch it before the user copies a file there.
    const QString folder = documentsLocation(1) + QLatin1Char('/') + kTranslationsFolder;
    QDir().mkpath(folder);
    return folder;
}

QString builtInTranslationsFolder()
{
    return resourcesFilePath(QStringLiteral("translation"));
}

QStringList listTranslationCodes(const QString& folder, const QString& pattern)
{
    QDir dir(folder, kTranslationFilePrefix + QStringLiteral("*.qm"), QDir::Name | QDir::IgnoreCase,
        QDir::Files | QDir::Readable);
    QStringList codes;
    if (!dir.exists())
        return codes;
    // With the pattern "(%1)", "translation_fr.qm" becomes "fr" and then "(fr)".
    for (const QFileInfo& file : dir.entryInfoList())
        codes.append(pattern.arg(file.baseName().remove(kTranslationFilePrefix)));
    return codes;
}

QStringList availableLanguages()
{
    // A language with a file in both folders is listed twice, as "fr" and "(fr)", so the user can
    // pick either source.
    QStringList codes { QString(), QStringLiteral("en") };
    codes += listTranslationCodes(builtInTranslationsFolder(), QStringLiteral("%1"));
    codes += listTranslationCodes(customTranslationsFolder(), QStringLiteral("(%1)"));
    return codes;
}

QString languageLabel(const QString& code)
{
    if (code.isEmpty())
        return QCoreApplication::translate("QObject", "Default (System Language)");
    // QLocale needs the bare code, so the parentheses come off before the lookup.
    if (code.startsWith(QLatin1Char('(')))
        return QCoreApplication::translate("QObject", "Custom Translation: %1")
            .arg(QLocale::languageToString(QLocale(bareCode(code)).language()));
    return QLocale::languageToString(QLocale(code).language());
}

void installTranslations(QList<QTranslator*>& translators, const QString& code)
{
    // The application must let go of the old translators before they are deleted.
    for (QTranslator* translator : translators)
        QCoreApplication::removeTranslator(translator);
    qDeleteAll(translators);
    translators.clear();

    QStringList folders;
    // Custom files come first in the list when both folders are used, so translateProceduralText
    // asks them before the built-in ones.
    if (code.startsWith(QLatin1Char('(')))
        folders = QStringList { customTranslationsFolder() };
    else if (!code.isEmpty())
        folders = QStringList { builtInTranslationsFolder() };
    else
        folders = QStringList { customTranslationsFolder(), builtInTranslationsFolder() };

    QString language = bareCode(code);
    // A system locale named "fr_FR" is cut to "fr", which makes the file filter "*fr.qm".
    if (language.isEmpty())
        language = QLocale::system().name().section(QLatin1Char('_'), 0, 0);

    for (const QString& folder : folders) {
        const QDir dir(folder, QStringLiteral("*%1.qm").arg(language), QDir::Name, QDir::Files | QDir::Readable);
        for (const QString& file : dir.entryList()) {
            auto* translator = new QTranslator;
            // A file that does not load still takes its place, so the list tells what was found.
            translator->load(file, folder);
            QCoreApplication::installTranslator(translator);
            translators.append(translator);
        }
    }
}

void applyLanguage(const QString& code)
{
    if (code == QLatin1String("en"))
        return;
    installTranslations(installedTranslators, code);
}

QString translateProceduralText(const QString& text)
{
    // Held in a local so that the pointer from constData() stays valid through the loop.
    const QByteArray utf8 = text.toUtf8();
    for (const QTranslator* translator : installedTranslators) {
        const QString answer = translator->translate("Tvar", utf8.constData());
        // An empty answer means this translator has no entry, so the next one is asked.
        if (!answer.isEmpty())
            return answer;
    }
    return text;
}

} // namespace Qvx
