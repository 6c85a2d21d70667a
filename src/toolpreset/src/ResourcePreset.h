#pragma once

#include "data/src/Object.h"
#include "datapreset/src/DataPreset.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourcesManager.h"
#include "toolpreset/src/ResourcePresetDef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Qvx {

class ResourceContext;
class ResourceUrl;

// A tool preset: one painting tool kept in a ".tlpr" preset archive, whole or for its brush or material. It is
// made from the current tool (the shelf saves it) or read from a file (shelf folders, a project's embedded
// resources, scripts, the viewport's tweaks). Until its data is validated its type is the one it was made with
// (ToolPreset from a file) and it has no usages; validation derives both from the stored data.
//
// Threads: built and validated on the caller's thread (the crawler's worker for shelf folders), captured from
// and restored onto tools on the GUI thread. The type and usages are written only while constructing and during
// the single validation, and read without a lock afterwards.
class ResourcePreset : public DataPreset, public DataPresetImpl<ResourcePresetDef>
{
    Q_OBJECT

public:
    // From a tool: the capture runs now; a tool the type does not take leaves the preset without data (so it
    // never validates). The trailing flag is the one the shelf's factories pass; it changes nothing.
    ResourcePreset(const QString& name, const Object& tool, DataToolPresetType type, ResourceContext* context,
        bool unused = false);
    // From the preset file at `url`; nothing is read before validation.
    ResourcePreset(
        const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version, bool unused = false);
    ~ResourcePreset() override;

    // A validated preset of the file, registered by its owner; empty when the file holds no valid preset.
    static Owner<ResourcePreset> create(
        const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version);

    DataToolPresetType presetType() const;
    Usages allowedUsages() const override;
    // Whether "Update from current tool" may take `tool`: a tool with a material for a material preset, a brush
    // tool for a whole-tool preset, and for a brush preset a brush tool whose emitter kind (particle or not)
    // matches the stored brush's.
    bool canUpdateFrom(const Object& tool);

    // "tlpr", and the list of it.
    static const QString& fileExtension();
    static const QStringList& fileExtensions();

    void initializeFromData(const Object& root) { onDataLoaded(root); }

protected:
    void prepareInstance(Object& instance) override;
    void onDataLoaded(const Object& root) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The registered tool preset the URL names; with mode 1 a missing versioned preset is rebuilt in the orphanage
// from the version data a project carries (restorePresetFromOrphanage). Null otherwise.
ResourcePreset* findPresetByUrl(const ResourceUrl& url, int mode);
ResourcePreset* restorePresetFromOrphanage(const ResourceUrl& url);

// Start-up: the tool preset data class, and the rebuild of the tool presets a project's resource list names.
// Again is harmless.
void registerToolPresetClasses();

namespace detail {
template <> struct RestoreFromUrl<ResourcePreset>
{
    static ResourcePreset* restore(const ResourceUrl& url) { return restorePresetFromOrphanage(url); }
};
} // namespace detail

} // namespace Qvx
