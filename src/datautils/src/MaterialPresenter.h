#pragma once

#include "data/src/Object.h"
#include "data/src/Struct.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/ShaderStackDeclaration.h"

#include <QList>
#include <QString>
#include <string>
#include <utility>

namespace Qvx {

class AbstractResource;
class DataModifier;

// The presenter of one texture set (a DataMaterial): its identity, resolution, shader and rendering options,
// its stacks, its "used" mark, and its mesh maps with the layer references that follow them.
//
// The getters catch the data framework's failures, log them on "Material Presenter" and answer their default
// (1 for the enumerations); `isUsed`, `setUsed`, `stacks` and `usedStack` let them through. The mesh-map
// setter goes through the caller's modifier, or a temporary one without undo stack. GUI thread only.
class MaterialPresenter
{
public:
    explicit MaterialPresenter(const Object& material);

    // Exactly a DataMaterial.
    bool isValid() const;
    const Object& object() const { return material_; }

    // These three answer their default at once when the presenter is not valid.
    QString sceneMaterialName() const;
    quint64 sceneMaterialUid() const;
    QString description() const;
    // Base-2 logarithms of the width and height.
    std::pair<int32_t, int32_t> resolutionLog2() const;
    quint64 shaderId() const;
    int paddingMode() const;
    int additionalNormalMapBlending() const;
    int additionalAmbientOcclusionMapBlending() const;

    // The runtime flag "used", true when absent; "Null object access" on a null handle.
    bool isUsed() const;
    // Not saved, not undoable, not notified.
    void setUsed(bool used);

    // The used stacks, in order (none when the texture set itself is not used); the count is of all of them.
    QList<Object> stacks() const;
    int stackCount() const;
    Object stackAt(int index) const;
    // The first stack, used or not, whose label equals `label` byte for byte.
    Object stack(const std::string& label) const;
    Object defaultStack() const;
    Object usedStack() const;

    // The map of a usage, or its alias URL when the texture set has none (an empty stored URL is none).
    QString meshMapUrl(const MeshMapUsage& usage) const;
    bool hasMeshMap(const MeshMapUsage& usage) const;
    // The resource behind `meshMapUrl`, looked up in the document's resource context; null when none.
    AbstractResource* meshMapResource(const MeshMapUsage& usage) const;
    // Stores a map URL (its alias for an empty one) and points every layer bitmap of the texture set that held
    // the old URL at the new one: one command for the map and one per bitmap, none when the URL is unchanged.
    void setMeshMapUrl(const QString& url, const MeshMapUsage& usage, DataModifier* modifier = nullptr);

    // Makes the stacks and their channels follow the shader's declarations, none meaning one unlabelled stack:
    // every stack is marked unused, each declared stack (made when missing, with one paint layer) marked used and
    // given exactly the declared channels, kept ones first in their order. Not undoable; watchers of the stacks
    // and of the texture set are told once. An unknown channel id is logged and skipped. Lets failures through.
    void applyShaderStacks(const QList<const ShaderStackDeclaration*>& declarations);

    // The object itself when it is exactly a DataMaterial, else its nearest such parent; null when none.
    static Object findMaterial(const Object& object);

private:
    Struct findAdditionalMap(int usage) const;
    void replaceBitmapUrl(const QString& oldUrl, const QString& newUrl, DataModifier& modifier) const;

    Object material_;
};

} // namespace Qvx
