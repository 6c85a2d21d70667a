#include "k7paint/src/PreviousVersionImport.h"

#include "k7widgets/src/MessageBox.h"
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Qvx {

namespace {

const QString kSettingsImportedKey = QStringLiteral("SETTINGS_IMPORTED_FROM_TL2");
const QString kUserDocImportedKey = QStringLiteral("USER_DOC_IMPORTED_FROM_TL2");
const QString kPreviousApplication = QStringLiteral("Tavrel Limnex 2");
const QString kShelfGroup = QStringLiteral("Shelf");
const QString kShelfArray = QStringLiteral("pathInfos");

QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::PreviousVersionImport", text);
}

QString oldDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
        + kPreviousApplication;
}

void copyShelves(QSettings& from, QSettings& to)
{
    QList<QVariantList> kept;
    const int count = from.beginReadArray(kShelfArray);
    for (int i = 0; i < count; ++i) {
        from.setArrayIndex(i);
        const QVariant name = from.value(QStringLiteral("name"));
        // The built-in shelves of that version.
        if (name.toString() == QStringLiteral("shelf") || name.toString() == QStringLiteral("quarvex"))
            continue;
        kept.append({ name, from.value(QStringLiteral("path")), from.value(QStringLiteral("disabled")) });
    }
    from.endArray();
    to.beginWriteArray(kShelfArray);
    for (int i = 0; i < kept.size(); ++i) {
        to.setArrayIndex(i);
        to.setValue(QStringLiteral("name"), kept[i][0]);
        to.setValue(QStringLiteral("path"), kept[i][1]);
        to.setValue(QStringLiteral("disabled"), kept[i][2]);
    }
    to.endArray();
    to.setValue(QStringLiteral("writableShelf"), from.value(QStringLiteral("writableShelf")));
}

} // namespace

void importPreviousVersionSettings()
{
    QSettings current;
    if (current.value(kSettingsImportedKey, false).toBool())
        return;
    QSettings previous(QCoreApplication::organizationName(), kPreviousApplication);
    previous.setFallbacksEnabled(false);
    for (const QString& key : previous.childKeys())
        current.setValue(key, previous.value(key));
    for (const QString& group : previous.childGroups()) {
        if (group.compare(QStringLiteral("Statistics"), Qt::CaseInsensitive) == 0)
            continue;
        previous.beginGroup(group);
        current.beginGroup(group);
        if (group.compare(kShelfGroup, Qt::CaseInsensitive) == 0) {
            copyShelves(previous, current);
        } else {
            for (const QString& key : previous.allKeys())
                current.setValue(key, previous.value(key));
        }
        current.endGroup();
        previous.endGroup();
    }
    current.setValue(kSettingsImportedKey, true);
}

QString rebasedShelfPath(const QString& path, const QString& oldFolder, const QString& newFolder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString old = QDir::cleanPath(QFileInfo(oldFolder).absoluteFilePath());
    // A sibling whose name only begins with the old folder's stays where it is.
    if (absolute != old && !absolute.startsWith(old + QLatin1Char('/')))
        return path;
    return QDir::cleanPath(QDir(newFolder).absoluteFilePath(QDir(old).relativeFilePath(absolute)));
}

void importPreviousVersionUserData()
{
    QSettings settings;
    if (settings.contains(kUserDocImportedKey))
        return;
    const QString oldFolder = oldDocumentsFolder();
    const QString newFolder = documentsLocation();
    if (QFileInfo::exists(newFolder) || !QFileInfo(oldFolder).isDir()) {
        settings.setValue(kUserDocImportedKey, false);
        return;
    }
    const QString title = tr("Import user data from Tavrel Limnex 2");
    const QMessageBox::StandardButton answer = showMessageBox(MessageBoxKind::Question, nullptr,
        QStringLiteral("k7paint_import_question_message_box"), title,
        tr("<p>Do you want to move the content of <b>\"%1\"</b> to <b>\"%2\"</b> ?</p><p>This action will move "
           "plugins and all the shelf content.</p>")
            .arg(oldFolder, newFolder),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        settings.setValue(kUserDocImportedKey, false);
        return;
    }
    QDir().mkpath(QDir::cleanPath(newFolder + QStringLiteral("/..")));
    while (!QDir().rename(oldFolder, newFolder)) {
        const QMessageBox::StandardButton retry = showMessageBox(MessageBoxKind::Warning, nullptr,
            QStringLiteral("k7paint_import_retry_message_box"), title,
            tr("<p>Moving <b>%1</b> to <b>%2</b> has failed.</p><p>Please check if no opened applications are "
               "locking the folder.<br/>If the problem persists, you can try moving the folder manually.</p><p>Do "
               "you want to retry user data importing?</p>")
                .arg(oldFolder, newFolder),
            QMessageBox::Retry | QMessageBox::Cancel);
        // Not recorded: the question comes again at the next start.
        if (retry != QMessageBox::Retry)
            return;
    }
    settings.setValue(kUserDocImportedKey, true);
    settings.beginGroup(kShelfGroup);
    const int count = settings.beginReadArray(kShelfArray);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        paths << settings.value(QStringLiteral("path")).toString();
    }
    settings.endArray();
    settings.beginWriteArray(kShelfArray, count);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString moved = rebasedShelfPath(paths[i], oldFolder, newFolder);
        if (moved != paths[i])
            settings.setValue(QStringLiteral("path"), moved);
    }
    settings.endArray();
    settings.endGroup();
}

} // namespace Qvx
