/*
 * Checks which engine class the factory makes for each document class. A table pairs every
 * document class with its expected key and a test of the object's exact type; registerEngineTypes
 * fills a factory, which then instantiates one engine object per row from a new document object.
 * Classes that are not registered must resolve through their base classes to the nearest
 * registered one, with DataObjectBase and its EngineObjectHollow as the last resort. Registering
 * another class therefore also means a row here and new expected counts.
 */
#include "paintdata/src/PaintDataClasses.h"
#include "paintengine/src/actions/EngineActionAnchor.h"
#include "paintengine/src/actions/EngineActionCloneSmudge.h"
#include "paintengine/src/actions/EngineActionDecal.h"
#include "paintengine/src/actions/EngineActionEraser.h"
#include "paintengine/src/actions/EngineActionFill.h"
#include "paintengine/src/actions/EngineActionGroup.h"
#include "paintengine/src/actions/EngineActionPaint.h"
#include "paintengine/src/actions/EngineActionPaintProj.h"
#include "paintengine/src/actions/EngineDecalHitPunctual.h"
#include "paintengine/src/actions/EngineDecalHitRect.h"
#include "paintengine/src/core/EngineObjectHollow.h"
#include "paintengine/src/mirrors/EngineActionFilterColorSelection.h"
#include "paintengine/src/mirrors/EngineActionFilterCompareOp.h"
#include "paintengine/src/mirrors/EngineActionFilterLevels.h"
#include "paintengine/src/mirrors/EngineActionFilterProcedural.h"
#include "paintengine/src/mirrors/EngineBitmap.h"
#include "paintengine/src/mirrors/EngineBrush.h"
#include "paintengine/src/mirrors/EngineChannel.h"
#include "paintengine/src/mirrors/EngineLayerColor.h"
#include "paintengine/src/mirrors/EngineLayerGroup.h"
#include "paintengine/src/mirrors/EngineLayerInstance.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/src/mirrors/EngineProcedural.h"
#include "paintengine/src/mirrors/EngineProceduralInputsSource.h"
#include "paintengine/src/mirrors/EngineReference.h"
#include "paintengine/src/mirrors/EngineSelectionNode.h"
#include "paintengine/src/mirrors/EngineSourceBitmap.h"
#include "paintengine/src/mirrors/EngineSourceProcedural.h"
#include "paintengine/src/mirrors/EngineSourceReference.h"
#include "paintengine/src/mirrors/EngineSourceUniformJitter.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/src/mirrors/EngineStackLayers.h"
#include "paintengine/src/mirrors/EngineStroke.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/tests/support/EngineTestDoubles.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <typeinfo>

using namespace Qvx;
using namespace Qvx::PaintEngine;

namespace {

// Compares the dynamic type exactly, so an object of a class derived from T does not pass, as it
// would with dynamic_cast. The null test comes first because typeid on a dereferenced null pointer
// throws.
template <typename T> bool isA(EngineObjectBase* o)
{
    return o && typeid(*o) == typeid(T);
}

// Holds plain function pointers, so one array can describe unrelated classes. The members are
// filled by position in the ROW macro, and their order must match it.
struct Row
{
    // The address of the class's staticDescriptor function, called only when a test runs.
    const PaintData::ClassDescriptor* (*descriptor)();
    // Returns a new object that the caller owns and must delete.
    PaintData::DataObjectBase* (*make)();
    // Used only as text in failure messages; the type itself is checked by madeBy.
    const char* engineClass;
    uint32_t key; // zlib.crc32 of the document class name (tests/data/engine_keys.py computes the same way)
    // Recognises the engine class once it exists; null until that class lands and switches the row on.
    bool (*madeBy)(EngineObjectBase*);
};

// Takes the document class name without its namespace and derives both functions from it. The
// lambda captures nothing, so it converts to the plain pointer that make expects. The check is
// either an isA instance, which converts to a function pointer in the same way, or nullptr.
#define ROW(Data, engine, key, check)                                                                                  \
    Row                                                                                                                \
    {                                                                                                                  \
        &PaintData::Data::staticDescriptor, []() -> PaintData::DataObjectBase* { return new PaintData::Data; },        \
            engine, key, check                                                                                         \
    }

// The document classes the back end registers, with their engine classes. Rows whose engine class has not
// landed yet have no check and are not registered.
const Row kRows[] = {
    ROW(DataActionAnchor, "EngineActionAnchor", 0xA378795Au, isA<EngineActionAnchor>),
    ROW(DataActionClone, "EngineActionClone", 0xA44F7221u, isA<EngineActionClone>),
    ROW(DataActionDecal, "EngineActionDecal", 0x9C39BCB4u, isA<EngineActionDecal>),
    ROW(DataActionEraser, "EngineActionEraser", 0xDD6C2D5Fu, isA<EngineActionEraser>),
    ROW(DataActionFill, "EngineActionFill", 0x65EA3C13u, isA<EngineActionFill>),
    ROW(DataActionFilterColorSelection, "EngineActionFilterColorSelection", 0x820EA617u,
        isA<EngineActionFilterColorSelection>),
    ROW(DataActionFilterCompareOp, "EngineActionFilterCompareOp", 0xC36F9001u, isA<EngineActionFilterCompareOp>),
    ROW(DataActionFilterLevels, "EngineActionFilterLevels", 0xC378A966u, isA<EngineActionFilterLevels>),
    ROW(DataActionFilterProcedural, "EngineActionFilterProcedural", 0x3F85A163u, isA<EngineActionFilterProcedural>),
    ROW(DataActionGroup, "EngineActionGroup", 0x25E2DB3Cu, isA<EngineActionGroup>),
    ROW(DataActionPaint, "EngineActionPaint", 0x1F581BEEu, isA<EngineActionPaint>),
    ROW(DataActionPaintProj, "EngineActionPaintProj", 0x2B87339Du, isA<EngineActionPaintProj>),
    ROW(DataActionSeparator, "EngineActionSeparator", 0x4566E4EAu, isA<EngineActionSeparator>),
    ROW(DataActionSmudge, "EngineActionSmudge", 0x9DA45EF2u, isA<EngineActionSmudge>),
    ROW(DataBitmap, "EngineBitmap", 0x641B7849u, isA<EngineBitmap>),
    ROW(DataBrush, "EngineBrush", 0x54FDC49Du, isA<EngineBrush>),
    ROW(DataChannel, "EngineChannel", 0x7215EE96u, isA<EngineChannel>),
    ROW(DataDecalHitPunctual, "EngineDecalHitPunctual", 0x1EF31CC1u, isA<EngineDecalHitPunctual>),
    ROW(DataDecalHitRect, "EngineDecalHitRect", 0x4B101913u, isA<EngineDecalHitRect>),
    ROW(DataEmitterPhysics, "EngineEmitterPhysics", 0x28E9B742u, nullptr),
    ROW(DataEmitterStroke, "EngineEmitterStroke", 0xDE89BEE2u, isA<EngineEmitterStroke>),
    ROW(DataLayerColor, "EngineLayerColor", 0x6E8D568Fu, isA<EngineLayerColor>),
    ROW(DataLayerGroup, "EngineLayerGroup", 0x651B5AA3u, isA<EngineLayerGroup>),
    ROW(DataLayerInstance, "EngineLayerInstance", 0xCB2A32C7u, isA<EngineLayerInstance>),
    ROW(DataMaterial, "EngineMaterial", 0x8DBA7BB7u, isA<EngineMaterial>),
    ROW(DataMaterialStack, "EngineMaterialStack", 0xD8543A37u, isA<EngineMaterialStack>),
    ROW(DataObjectBase, "EngineObjectHollow", 0xAAAC6E03u, isA<EngineObjectHollow>),
    ROW(DataProcedural, "EngineProcedural", 0x3FF4AC90u, isA<EngineProcedural>),
    ROW(DataProceduralInputsSource, "EngineProceduralInputsSource", 0xFB29F27Bu, isA<EngineProceduralInputsSource>),
    ROW(DataReference, "EngineReference", 0x7B320CF9u, isA<EngineReference>),
    ROW(DataSelectionNode, "EngineSelectionNode", 0x0CB83295u, isA<EngineSelectionNode>),
    ROW(DataSourceBitmap, "EngineSourceBitmap", 0x52822108u, isA<EngineSourceBitmap>),
    ROW(DataSourceProcedural, "EngineSourceProcedural", 0x1008223Du, isA<EngineSourceProcedural>),
    ROW(DataSourceReference, "EngineSourceReference", 0xE8C026C5u, isA<EngineSourceReference>),
    ROW(DataSourceUniform, "EngineSourceUniform", 0x272DF139u, isA<EngineSourceUniform>),
    ROW(DataSourceUniformJitter, "EngineSourceUniformJitter", 0xA37CED2Eu, isA<EngineSourceUniformJitter>),
    ROW(DataStackActions, "EngineStackActions", 0x495A80E4u, isA<EngineStackActions>),
    ROW(DataStackLayers, "EngineStackLayers", 0x9DE9B871u, isA<EngineStackLayers>),
    ROW(DataStroke, "EngineStroke", 0x853C7D97u, isA<EngineStroke>),
};

#undef ROW

} // namespace

// Works in both directions: each row must be registered or resolve to a base, and the final size
// comparison finds registered classes that have no row.
TEST(EngineFactoryTable, ThirtyNineRowsWithDistinctKeysAndTheirEngineClasses)
{
    // The number is repeated for the key set at the end; both change when a row is added. An
    // ASSERT, because the later counts mean nothing with the wrong table.
    ASSERT_EQ(std::size(kRows), 39u);
    EngineFactory factory;
    registerEngineTypes(factory);
    // A set drops duplicates, so two rows with the same key would leave 38 entries instead of 39.
    std::set<uint64_t> keys;
    std::size_t enabled = 0;
    for (const Row& row : kRows) {
        // The name comes from the descriptor and not from the macro argument, so the key is
        // checked against the name that the factory itself sees.
        const char* name = row.descriptor()->name;
        SCOPED_TRACE(name);
        // The key is computed from the name and compared with the literal in the row, for example
        // 0xA378795A for DataActionAnchor. Renaming a document class changes its key and shows up
        // here.
        EXPECT_EQ(EngineFactory::classKey(name), uint64_t(row.key));
        keys.insert(row.key);
        // Declared before the engine object made from it, so it is destroyed after that object.
        std::unique_ptr<PaintData::DataObjectBase> snapshot(row.make());
        // Instantiation is tried for rows without a check too: an unregistered class must still
        // give an object, never null.
        std::unique_ptr<EngineObjectBase> made(factory.instantiate(nullptr, snapshot.get()));
        ASSERT_NE(made, nullptr);
        // In the present table only DataEmitterPhysics has no check, so 38 of the 39 rows take
        // this branch.
        if (row.madeBy) {
            ++enabled;
            EXPECT_TRUE(factory.contains(name));
            EXPECT_TRUE(row.madeBy(made.get())) << row.engineClass;
        } else {
            // Until its class lands, the row's class resolves to its nearest registered base.
            EXPECT_FALSE(factory.contains(name));
            // The base that the factory falls back to. It is looked up in the table again, so that
            // the object can be tested with that base's own check.
            const PaintData::ClassDescriptor* resolved = factory.resolve(row.descriptor());
            ASSERT_NE(resolved, nullptr);
            for (const Row& other : kRows) {
                if (other.descriptor() == resolved) {
                    // The base's row must itself be switched on: a factory that resolved to a
                    // class without a check would be contradicting the table.
                    EXPECT_TRUE(other.madeBy && other.madeBy(made.get())) << resolved->name;
                }
            }
        }
    }
    EXPECT_EQ(keys.size(), 39u);
    // Equal only if nothing beyond the checked rows is registered. One extra class would give 39
    // against 38.
    EXPECT_EQ(factory.size(), enabled);
}

// Covers document classes that have no row at all, mostly abstract-looking bases and small value
// classes, by the name of the class they resolve to.
TEST(EngineFactoryTable, ClassesWithoutARowResolveToTheirNearestRegisteredBase)
{
    EngineFactory factory;
    registerEngineTypes(factory);
    // Asked from the factory instead of being assumed, because the first case depends on it: with
    // DataActionSeparator registered, the filter base stops there; without it, the search goes on
    // up to DataObjectBase.
    const bool separatorRegistered = factory.contains("DataActionSeparator");
    struct Case
    {
        const PaintData::ClassDescriptor* descriptor;
        // Name of the document class that the search ends at, not of an engine class.
        const char* expected;
    };
    const Case cases[] = {
        { PaintData::DataActionFilterBase::staticDescriptor(),
            separatorRegistered ? "DataActionSeparator" : "DataObjectBase" },
        { PaintData::DataActionBase::staticDescriptor(), "DataObjectBase" },
        { PaintData::DataLayerBase::staticDescriptor(), "DataObjectBase" },
        { PaintData::DataSourceBase::staticDescriptor(), "DataObjectBase" },
        { PaintData::DataLevels::staticDescriptor(), "DataObjectBase" },
        { PaintData::DataDocument::staticDescriptor(), "DataObjectBase" },
        { PaintData::DataTweakFloat::staticDescriptor(), "DataObjectBase" },
    };
    for (const Case& c : cases) {
        // Must be an ASSERT, since the next line reads the name through the returned pointer.
        ASSERT_NE(factory.resolve(c.descriptor), nullptr) << c.descriptor->name;
        EXPECT_STREQ(factory.resolve(c.descriptor)->name, c.expected) << c.descriptor->name;
    }
    // Takes one of the cases above through to an object: a class that resolves to DataObjectBase
    // is made as an EngineObjectHollow.
    PaintData::DataTweakFloat tweak;
    std::unique_ptr<EngineObjectBase> made(factory.instantiate(nullptr, &tweak));
    EXPECT_TRUE(isA<EngineObjectHollow>(made.get()));
}
