#pragma once

#include "data/src/Object.h"
#include "datapreset/src/DataPreset.h"
#include "resourcelayerspreset/src/ResourceLayersPresetDef.h"
#include "resources/src/Owner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Qvx {

class ResourceContext;

// A smart material: a layer folder with its whole sub-stack of layers, masks and effects, kept in a ".tlsm"
// preset archive and offered for PRESET_LAYERS only. It is made from a folder of a document (the copy has new
// uids; the document is left as it was) or read from a file (shelf folders, a project's embedded resources,
// scripts). Every copy taken out of it is labelled with the preset's label, the resource name after its
// last "/".
//
// Threads: built and validated on the caller's thread (the crawler's worker for shelf folders); instantiated on
// the GUI thread under the preset's read lock. It keeps no state of its own.
class ResourceLayersPreset : public DataPreset, public DataPresetImpl<ResourceLayersPresetDef>
{
    Q_OBJECT

public:
    // From a layer folder: the copy is made now, in the preset's own data context. The trailing flag is the one
    // the shelf's factories pass; it changes nothing.
    ResourceLayersPreset(const QString& name, const Object& layerGroup, ResourceContext* context, bool unused = false);
    // From the preset file at `url`; nothing is read before validation.
    ResourceLayersPreset(
        const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version, bool unused = false);
    ~ResourceLayersPreset() override;

    // The shelf's factory: a validated preset of the folder, registered by its owner; empty when it fails.
    static Owner<ResourceLayersPreset> create(const QString& name, const Object& layerGroup, ResourceContext* context);
    // A validated preset of the file, registered by its owner; empty ("Invalid preset …" logged) when the file
    // holds no readable smart material.
    static Owner<ResourceLayersPreset> loadFromFile(
        const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version);
    static Owner<ResourceLayersPreset> create(
        const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version)
    {
        return loadFromFile(name, url, context, version);
    }

    Usages allowedUsages() const override;

    // "tlsm", and the list of it.
    static const QString& fileExtension();
    static const QStringList& fileExtensions();

protected:
    void prepareInstance(Object& instance) override;
    void onDataLoaded(const Object& root) override;
};

// Start-up: the smart material data class, and the rebuild of the smart materials a project's resource list
// names. Again is harmless.
void registerLayersPresetClasses();

} // namespace Qvx
