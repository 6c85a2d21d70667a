/*
 * Keeps plug-in settings in memory and moves them to and from a project's archive. The constructor
 * reads the table of contents into index, and settings() then loads a store when its name is first
 * asked for. Saving takes two steps: save() writes the changed stores and the table, and
 * markSaved() clears the change flags. Until the second step the document still reports itself as
 * modified.
 */
#include "k7script/src/PluginsDoc.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7script/src/ScriptConstants.h"
#include "log/src/LogManager.h"
#include "utils/src/MemorySettings.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QUrl>
#include <map>

namespace Qvx {

namespace {

// Outside readers decode the table with the stream format of the first files written.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_9;

// A null archive gives a device that is not open, so callers need one isOpen() test for both a
// missing archive and a missing entry.
ArchiveDevice openForReading(const AbstractArchive* archive, const QString& path)
{
    if (!archive)
        return {};
    return ArchiveDevice(archive, QUrl(path), QIODevice::ReadOnly);
}

} // namespace

struct PluginsDoc::Impl_
{
    K7PaintProject* project = nullptr;
    QSet<QString> index;
    // Holds the stores used in this session, by plug-in name. Callers keep references to the
    // values, which std::map leaves valid while other names are added.
    std::map<QString, MemorySettings> stores;
    // Says that the table of contents itself needs writing; changes to stores are tracked by the
    // stores.
    bool modified = false;

    AbstractArchive* archive() const { return project ? project->archive() : nullptr; }

    void readIndex()
    {
        ArchiveDevice device = openForReading(archive(), tableOfContentsPath());
        if (!device.isOpen()) {
            modified = true; // the next save writes one
            return;
        }
        QDataStream stream(device.device());
        // Must be set before reading and match the version used in save(), or the set may be
        // decoded differently.
        stream.setVersion(kStreamVersion);
        stream >> index;
        // A damaged table counts as empty rather than leaving a half-read set.
        if (stream.status() != QDataStream::Ok)
            index.clear();
    }

    // Loads `store` from the entry at `path`; false when the entry does not open.
    bool load(const QString& path, MemorySettings& store) const
    {
        ArchiveDevice device = openForReading(archive(), path);
        if (!device.isOpen())
            return false;
        store.load(device.device());
        return true;
    }

    // Recovers plug-in names from the indexed paths for the chooser: "plugins/Foo/.metadata" gives
    // "Foo". Paths of another shape are left out.
    QStringList storedNames() const
    {
        QStringList names;
        for (const QString& path : index)
            if (path.startsWith(kPluginsFolder) && path.endsWith(kPluginsMetadataSuffix))
                names << path.mid(
                    kPluginsFolder.size(), path.size() - kPluginsFolder.size() - kPluginsMetadataSuffix.size());
        return names;
    }
};

QString PluginsDoc::tableOfContentsPath()
{
    return kPluginsTocEntry;
}

QString PluginsDoc::storePath(const QString& pluginName)
{
    // Cleaned so that one name gives one spelling of the path; index is searched by exact text.
    return QDir::cleanPath(kPluginsFolder + pluginName + kPluginsMetadataSuffix);
}

PluginsDoc::PluginsDoc(K7PaintProject* project)
    : impl_(std::make_unique<Impl_>())
{
    impl_->project = project;
    // Read before registering, so that the project gets a document whose index and modified flag
    // are already set.
    impl_->readIndex();
    if (project)
        project->addDocument(this);
}

PluginsDoc::~PluginsDoc()
{
    if (impl_->project)
        impl_->project->removeDocument(this);
}

QString PluginsDoc::documentName() const
{
    return QCoreApplication::translate("PluginsDoc", "Plugins data");
}

int PluginsDoc::isModified() const
{
    if (impl_->modified)
        return Modified;
    for (const auto& [name, store] : impl_->stores)
        if (store.isModified())
            return Modified;
    return NotModified;
}

// Tries the store in memory, then the entry saved under this name, then the one the chooser picks,
// and falls back to an empty store. Whichever succeeds is kept under name, so the chooser is not
// asked again for it.
MemorySettings& PluginsDoc::settings(const QString& name, const NameChooser& chooser)
{
    const auto found = impl_->stores.find(name);
    if (found != impl_->stores.end())
        return found->second;

    const QString path = storePath(name);
    if (impl_->index.contains(path)) {
        MemorySettings store;
        if (impl_->load(path, store))
            return impl_->stores[name] = store;
        const AbstractArchive* archive = impl_->archive();
        // A listed entry that does not open is logged and then treated like a name with nothing
        // stored, so the chooser still gets its turn.
        logError(kPluginsDocLog,
            QStringLiteral("Loading of the plugin %1 settings from %2 failed")
                .arg(name, archive ? archive->url().toString() : QString()));
    }
    if (chooser) {
        const QString chosen = chooser(impl_->storedNames());
        MemorySettings store;
        // An empty choice means that none of the stored names was picked. The data is read from
        // the chosen name's path but kept under the requested name, and the chosen entry stays as
        // it was.
        if (!chosen.isEmpty() && impl_->load(storePath(chosen), store))
            return impl_->stores[name] = store;
    }
    return impl_->stores[name];
}

MemorySettings* PluginsDoc::pluginSettings(const QString& name, const NameChooser& chooser)
{
    return &settings(name, chooser);
}

QSet<QString> PluginsDoc::index() const
{
    return impl_->index;
}

void PluginsDoc::save(const AbstractArchive* source, AbstractArchive* destination)
{
    // The paths written from memory, so that the copy below does not overwrite them with older
    // data from the source.
    QSet<QString> written;
    for (const auto& [name, store] : impl_->stores) {
        if (!store.isModified())
            continue;
        const QString path = storePath(name);
        ProjectEntry entry = createEntry(destination, path);
        store.save(entry.device());
        entry.commit();
        impl_->index.insert(path);
        written.insert(path);
    }
    // When saving in place, the unchanged entries are already in the destination. A different
    // destination needs them copied, including those whose plug-ins were never used in this
    // session.
    if (source != destination) {
        for (const QString& path : impl_->index) {
            if (written.contains(path))
                continue;
            ProjectEntry from = openEntry(source, path);
            ProjectEntry to = createEntry(destination, path);
            to->write(from->readAll());
            to.commit();
        }
    }
    // Written last and on each save, once index includes the paths added above.
    ProjectEntry table = createEntry(destination, tableOfContentsPath());
    QDataStream stream(table.device());
    stream.setVersion(kStreamVersion);
    stream << impl_->index;
    table.commit();
}

// Uses the same isModified() test as save() to pick the stores, so stores must not change between
// the two calls: a later change would be marked as saved without having been written.
void PluginsDoc::markSaved(AbstractArchive* archive)
{
    for (auto& [name, store] : impl_->stores) {
        if (!store.isModified())
            continue;
        findEntry(archive, storePath(name));
        store.setSaved();
    }
    findEntry(archive, tableOfContentsPath());
    impl_->modified = false;
}

} // namespace Qvx
