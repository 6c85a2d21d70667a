/*
 * Finds template files on the registered shelves and reads the project settings stored in them.
 * The shelves come from one replaceable process-wide object that is never null, so the search
 * needs no test for missing shelves. Reading prefers an archive that is already mounted and
 * otherwise mounts the file just for the call.
 */
#include "k7paint/src/ProjectTemplates.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "k7applicationstate/src/K7CoreApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace Qvx {

namespace {

class NullShelves : public TemplateShelves
{
public:
    QMap<QString, QString> shelfFolders() const override { return {}; }
    QString defaultShelfFolder() const override { return {}; }
};

// A function-local static, so the null shelves exist from the first use, whatever the order of
// static initialisation.
std::shared_ptr<const TemplateShelves>& shelvesSlot()
{
    static std::shared_ptr<const TemplateShelves> shelves = std::make_shared<NullShelves>();
    return shelves;
}

// Leaving out symbolic links keeps the recursive search from running in circles through a link to
// a parent folder.
const QDir::Filters kFolders = QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot;
const QString kTemplatesFolder = QStringLiteral("templates");

// Adds to `found` and descends into each subfolder. Once `insideTemplates` is true it stays true
// for everything below.
void collectTemplates(const QString& folder, QStringList& found, bool insideTemplates)
{
    const QDir dir(folder);
    if (insideTemplates)
        for (const QFileInfo& file : dir.entryInfoList(
                 { QStringLiteral("*.tlt") }, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Unsorted))
            found << file.absoluteFilePath();
    for (const QFileInfo& sub : dir.entryInfoList(kFolders, QDir::Unsorted))
        collectTemplates(sub.absoluteFilePath(), found, insideTemplates || sub.fileName() == kTemplatesFolder);
}

} // namespace

TemplateShelves::~TemplateShelves() = default;

const TemplateShelves& templateShelves()
{
    return *shelvesSlot();
}

// A reference obtained earlier from templateShelves() may dangle after this call, as the slot
// gives up its share of the old object.
void setTemplateShelves(std::shared_ptr<const TemplateShelves> shelves)
{
    shelvesSlot() = shelves ? std::move(shelves) : std::make_shared<NullShelves>();
}

QMap<QString, QStringList> availableTemplates()
{
    QMap<QString, QStringList> templates;
    const QMap<QString, QString> shelves = templateShelves().shelfFolders();
    for (auto shelf = shelves.cbegin(); shelf != shelves.cend(); ++shelf) {
        QStringList found;
        // Starting at the subfolders skips files in the shelf root: for shelf /s, /s/a.tlt is
        // ignored while /s/x/templates/y/b.tlt is found.
        for (const QFileInfo& sub : QDir(shelf.value()).entryInfoList(kFolders, QDir::Unsorted))
            collectTemplates(sub.absoluteFilePath(), found, sub.fileName() == kTemplatesFolder);
        if (!found.isEmpty())
            templates.insert(shelf.key(), found);
    }
    return templates;
}

ProjectSettings readTemplateSettings(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(absolutePath(path));
    if (AbstractArchive* mounted = AbstractArchive::mountedArchiveAt(url))
        return K7CoreApplication_::instance()->readProjectSettings(*mounted);
    if (!QFileInfo(path).isFile())
        return {};
    // Lives only for this call; the settings are returned by value.
    Hdf5Archive archive(url, AbstractArchive::ReadOnly);
    if (!archive.mount())
        return {};
    return K7CoreApplication_::instance()->readProjectSettings(archive);
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString absolutePath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace Qvx
