#pragma once

#include "resources/src/Owner.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

class QIODevice;

namespace Qvx {

class AbstractResource;
class ResourceContext;

// Which resources a project or a preset archive carries, grouped by the class name of their kind, as URL
// texts relative to the list's own context ("/textures/dirt.png?version=7f3a"). Stored in the archive as
// "resources.toc"; reading it back lets the owner rebuild exactly those resources.
//
// A plain value bound to one context; copies share their entries until one of them changes. One thread uses
// a list at a time. The table of restore procedures is process-wide and guarded by its own mutex.
class ResourceList
{
public:
    using Entries = QMap<QString, QSet<QString>>;
    // Rebuilds one recorded URL text in the context; an empty owner when it cannot.
    using RestoreProcedure = std::function<Owner<AbstractResource>(const QString& urlText, ResourceContext* context)>;

    explicit ResourceList(ResourceContext* context = nullptr);

    // Mode 0 records any resource (under the list's context); mode 1 only one of the list's context that is
    // not outdated; other modes record nothing.
    void add(AbstractResource* resource, int mode);
    void addAll(const QList<AbstractResource*>& resources, int mode);
    bool contains(AbstractResource* resource) const;
    bool isEmpty() const;
    void clear();

    const Entries& entries() const { return entries_; }
    ResourceContext* context() const { return context_; }

    // Discards what the list held, then reads; a null device leaves the list empty, damaged data empties it.
    void readResourceList(QIODevice* device);
    // Throws save_resource_error for a null device.
    void writeResourceList(QIODevice* device) const;

    // Rebuilds the recorded resources of the known kinds, class names in ascending order; other class names
    // and texts whose procedure makes nothing are skipped.
    std::vector<Owner<AbstractResource>> restoreResources() const;
    // What a preset carries with it: the recorded images, particle effects and procedural packages that are
    // not registered yet, appended to `created`. A text whose version is not a plain entry name is skipped, so
    // that a damaged list cannot point at another entry of the archive.
    void instantiate(std::vector<Owner<AbstractResource>>& created) const;

    // The class names restoreResources knows.
    static const QStringList& restorableClassNames();
    // Installs the restore procedure of one known kind (replacing any earlier one); false for a class name
    // restoreResources does not know. Images have theirs from the start.
    static bool setRestoreProcedure(const QString& className, RestoreProcedure procedure);

private:
    void restore(
        const QStringList& classNames, bool skipRegistered, std::vector<Owner<AbstractResource>>& restored) const;

    Entries entries_;
    ResourceContext* context_ = nullptr;
};

} // namespace Qvx
