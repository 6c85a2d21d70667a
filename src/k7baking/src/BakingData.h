#pragma once

// The bake settings of a project as a reflected tree: one BakingMaterials root holds the parameters every bake
// shares and one BakingMaterial per texture set, whose definitions say which mesh map is baked by which baker.
// Every object owns its children; copies are deep.

#include "data/src/Object.h"
#include "paintdata/src/DataTweaks.h"

namespace Qvx {

class DataContext;

#define QVX_BAKING_COMMON_PARAMETERS_FIELDS_(F)                                                                        \
    F(PaintData::DataPointerArray<PaintData::DataTweakBase>, commonParameters, 0)                                      \
    F(PaintData::DataPointerArray<PaintData::DataTweakBase>, detailParameters, 0)

// Parameters given to every baker of a bake, and those of the high-poly (detail) bakes.
class BakingCommonParameters : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(BakingCommonParameters)
    QVX_PAINTDATA_MEMBERS(QVX_BAKING_COMMON_PARAMETERS_FIELDS_)
};

#define QVX_BAKING_DEFINITION_FIELDS_(F)                                                                               \
    F(PaintData::ByteArray, bakerId, 0)                                                                                \
    F(PaintData::DataPointerArray<PaintData::DataTweakBase>, parameters, 0)                                            \
    F(PaintData::EnumBase, usage, 0)                                                                                   \
    F(bool, enabled, 0)

// One mesh map of a texture set: the baker ("GLMapBakerManager." and its name), its own parameters (applied after
// the common ones), the mesh-map usage it fills, and whether a bake run bakes it. New ones are disabled, usage 0.
class BakingDefinition : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(BakingDefinition)
    QVX_PAINTDATA_MEMBERS(QVX_BAKING_DEFINITION_FIELDS_)
};

#define QVX_BAKING_MATERIAL_FIELDS_(F)                                                                                 \
    F(std::uint64_t, materialUID, 0)                                                                                   \
    F(PaintData::DataPointerArray<BakingDefinition>, definitions, 0)

// The mesh maps of one texture set (its uid in the paint document), in bake order.
class BakingMaterial : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(BakingMaterial)
    QVX_PAINTDATA_MEMBERS(QVX_BAKING_MATERIAL_FIELDS_)
};

#define QVX_BAKING_MATERIALS_FIELDS_(F)                                                                                \
    F(PaintData::DataPointer<BakingCommonParameters>, parameters, 0)                                                   \
    F(PaintData::DataPointerArray<BakingMaterial>, materials, 0)                                                       \
    F(PaintData::DataPointer<BakingMaterial>, materialTemplate, 0)

// The root: the shared parameters, one entry per texture set, and the settings a new texture set starts from.
class BakingMaterials : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(BakingMaterials)
    QVX_PAINTDATA_MEMBERS(QVX_BAKING_MATERIALS_FIELDS_)
};

// Registers the four classes with the data framework; an entry already filled is kept, so any number of calls
// is harmless.
void registerBakingClasses();

// Checked typed access: DataException "Null object access is invalid." on a null handle, "Bad typed access :
// invalid type" when the object is of another class.
BakingCommonParameters* bakingCommonParameters(const Object& object);
BakingDefinition* bakingDefinition(const Object& object);
BakingMaterial* bakingMaterial(const Object& object);
BakingMaterials* bakingMaterials(const Object& object);

// True for a non-null handle whose object's class is exactly that one (a derived class does not count); never
// throws.
bool isBakingCommonParameters(const Object& object);
bool isBakingDefinition(const Object& object);

} // namespace Qvx
