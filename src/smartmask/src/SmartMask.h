#pragma once

#include "data/src/Object.h"
#include "datapreset/src/DataPreset.h"
#include "resources/src/Owner.h"
#include "smartmask/src/SmartMaskDef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Qvx {

class DataModifier;
class ResourceContext;

// A smart mask: the whole stack of mask actions of one layer (fills, generators, filters, paint, groups),
// kept in a ".tlmsk" preset archive and offered for PRESET_MASK only. It is made from a layer's mask stack (the
// copy has new uids; the document is left as it was) or read from a file, and applied to other layers, adapted
// to their texture set, as one undo step.
//
// Threads: built and validated on the caller's thread (the crawler's worker for shelf folders); `apply` runs on
// the thread that owns the target document (the GUI thread for the layer stack, the preview thread for
// previews) while the caller holds the smart mask's read lock. It keeps no state of its own.
class SmartMask : public DataPreset, public DataPresetImpl<SmartMaskDef>
{
    Q_OBJECT

public:
    enum ApplyMode
    {
        // Appends the saved actions behind the layer's mask; a layer without a mask gets the whole copy.
        EXTEND = 0,
        // The copy becomes the layer's mask, starting from an empty initial value.
        REPLACE = 1,
    };

    // From a mask stack: the copy is made now, in the smart mask's own data context. The trailing flag is the one
    // the shelf's factories pass; it changes nothing.
    SmartMask(const QString& name, const Object& actionsStack, ResourceContext* context, bool unused = false);
    // From the preset file at `url`; nothing is read before validation.
    SmartMask(
        const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version, bool unused = false);
    ~SmartMask() override;

    // The shelf's factory: a validated smart mask of the stack, registered by its owner; empty when it fails.
    static Owner<SmartMask> create(const QString& name, const Object& actionsStack, ResourceContext* context);
    // A validated smart mask of the file, registered by its owner; empty ("Invalid preset …" logged) when the
    // file holds no readable smart mask.
    static Owner<SmartMask> loadFromFile(
        const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version);
    static Owner<SmartMask> create(
        const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version)
    {
        return loadFromFile(name, url, context, version);
    }

    Usages allowedUsages() const override;

    // Gives `layer` a copy of the saved mask inside one "Apply smart mask '<name>'" macro of `modifier` (an empty
    // macro leaves no undo entry). The copy's mesh-map references name the maps of `material`, or of the
    // layer's texture set when `material` is null. Data errors are logged on "Smart Mask" and stop the
    // application; what was recorded before stays in the step. The smart mask must be loaded.
    void apply(const Object& layer, DataModifier* modifier, ApplyMode mode, const Object& material = Object());

    // "tlmsk", and the list of it.
    static const QString& fileExtension();
    static const QStringList& fileExtensions();

protected:
    void prepareInstance(Object& instance) override;
    void onDataLoaded(const Object& root) override;
};

// Start-up: the smart mask data class, and the rebuild of the smart masks a project's resource list names.
// Again is harmless.
void registerSmartMaskClasses();

} // namespace Qvx
