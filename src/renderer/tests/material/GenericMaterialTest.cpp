// The generic material's model and inputs over the project's own shader-data records: the defaults of a new
// material, the technique resets of both setShader forms, the tweak index (sorted bytewise, left whole when a
// tweak fails), the displacement settings and the profile they choose, and the scalar setters.

#include "renderer/src/GenericMaterial.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataTypeRegistry.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "renderer/src/GenericMaterialImpl.h"
#include "renderer/src/SkyBoxData.h"

#include <QObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace {

// Shader data as an older or foreign document may hold it: "tweaks" takes objects of any class, so an element
// without "identifier" can stand among the tweaks.
class LooseShaderData : public PaintData::DataObjectBase
{
public:
    // Declares the class under the name the tests later pass to createObject; the descriptor below
    // gives it "tweaks" as its one field of its own.
    QVX_DATA_CLASS(LooseShaderData)
    PaintData::DataPointerArray<PaintData::DataObjectBase> tweaks;
};
QVX_DATA_DESCRIPTOR(LooseShaderData, ::Qvx::PaintData::DataObjectBase, QVX_DATA_FIELD(tweaks))

using Impl = GenericMaterial::Impl_;

class GenericMaterialTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once, before the first test of the suite: the tests create their records by class
        // name, so the names have to be registered by then, LooseShaderData included.
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
        DataTypeRegistry::registerClass<LooseShaderData>();
    }

    // Appends one float tweak per name in the order given, without sorting or dropping duplicates,
    // so any order seen later in the index comes from the material. An empty list gives a record
    // with no tweaks and no "dispTess" set.
    Object shaderData(const std::vector<std::string>& tweaks)
    {
        Object data = context.createObject("ShaderData");
        for (const std::string& identifier : tweaks) {
            Object tweak = context.createObject("DataTweakFloat");
            tweak.setPrimitive("identifier", Primitive(identifier));
            data.appendObject("tweaks", tweak);
        }
        return data;
    }

    Object withDispTess(bool enable, float scale)
    {
        Object data = shaderData({});
        Object settings = context.createObject("DisplacementTessellationData");
        settings.setPrimitive("enable", Primitive(enable));
        settings.setPrimitive("scale", Primitive(scale));
        // 4 and 16 differ from the defaults 1 and 64, so a test can tell copied settings from
        // default ones even when the scale is 0 in both.
        settings.setPrimitive("subdiv_count", Primitive(4.0f));
        settings.setPrimitive("max_length", Primitive(16.0f));
        data.setObject("dispTess", settings);
        return data;
    }

    // Marks every technique built, so a reset shows.
    static void markBuilt(GenericMaterial& material)
    {
        for (auto& profile : material.impl().techniques) {
            for (Impl::Technique& t : profile) {
                // Each value written here is one that allReset rejects, such as 3 where it wants
                // -1, so a single technique missed by a reset turns its answer to false.
                t.needsBuild = false;
                t.alphaTestLocation = 3;
                t.cullFace = false;
                t.blend = Impl::BlendFunctions();
                t.parameters.resize(2);
            }
        }
        // The flag belongs to the material, not to a technique, yet the same reset clears it;
        // allReset therefore checks it after the loop.
        material.impl().shaderUpdateWarned = true;
    }
    // Reset is not the same state as new: a reset technique has needsBuild set, while a material
    // that never got a shader has it clear, so this returns false for a new material.
    static bool allReset(const GenericMaterial& material)
    {
        for (const auto& profile : material.impl().techniques) {
            for (const Impl::Technique& t : profile) {
                if (!t.needsBuild || t.program || !t.parameters.empty() || t.alphaTestLocation != -1 || !t.cullFace
                    || t.blend || t.facingParameter || t.tessellated || t.nonlocal || t.usesOpacityChannel)
                    return false;
            }
        }
        return !material.impl().shaderUpdateWarned;
    }
    static std::vector<std::string> identifiers(const GenericMaterial& material)
    {
        std::vector<std::string> out;
        // Copies the entries in stored order, so comparing the result with a list checks the
        // sorting as well as the content.
        for (const auto& e : material.impl().tweakValues.entries)
            out.push_back(e.identifier);
        return out;
    }

    // Each test gets a fresh fixture and so its own context. As a fixture member it outlives the
    // locals of the test body, including the objects created from it and the materials holding
    // them.
    DataContext context;
};

TEST_F(GenericMaterialTest, NewMaterialHoldsTheDefaults)
{
    GenericMaterial material;
    const Impl& impl = material.impl();
    for (const auto& profile : impl.techniques) {
        for (const Impl::Technique& t : profile) {
            EXPECT_EQ(t.program, nullptr);
            // Nothing asks for a build until a setShader call resets the techniques.
            EXPECT_FALSE(t.needsBuild);
            EXPECT_EQ(t.alphaTestLocation, -1);
            EXPECT_TRUE(t.cullFace);
            EXPECT_FALSE(t.blend);
        }
    }
    const Impl::MaterialParameters& p = impl.materialParameters;
    EXPECT_EQ(p.environment, nullptr);
    EXPECT_EQ(p.shadowOpacity, 100.0f);
    EXPECT_EQ(p.normalBlendingMode, 26);
    EXPECT_EQ(p.aoBlendingMode, 4);
    EXPECT_EQ(p.fovy, 40.0f);
    EXPECT_TRUE(p.perspective);
    EXPECT_TRUE(p.viewMatrix.isIdentity());
    EXPECT_TRUE(p.projectionMatrix.isIdentity());
    EXPECT_TRUE(p.mvpMatrix.isIdentity());
    EXPECT_TRUE(p.viewport.isEmpty());
    EXPECT_EQ(p.viewport.min[0], 2147483647);
    // The lowest int is written as a subtraction because 2147483648 does not fit a 32-bit int, so
    // negating that literal would not give an int. With min above max the box counts as empty.
    EXPECT_EQ(p.viewport.max[1], -2147483647 - 1);
    // Aligned SSE loads and stores of four floats need an address that is a multiple of 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p.viewMatrix.data()) % 16, 0u);
    EXPECT_EQ(impl.profile(), Impl::Plain);
    EXPECT_NE(material.textures(), nullptr);
    // Without a parent, no Qt object tree deletes the textures object.
    EXPECT_EQ(material.textures()->parent(), nullptr);
    EXPECT_EQ(material.shader(), nullptr);
    EXPECT_TRUE(material.shaderData().isNull());
    EXPECT_EQ(material.normalMapSyscoord(), 0);
}

TEST_F(GenericMaterialTest, SetShaderResetsTechniquesOnlyForAnotherResource)
{
    GenericMaterial material;
    // Held on the heap so that the test can destroy it midway while the material still refers to
    // it.
    auto first = std::make_unique<QObject>();
    QObject second;
    // A new material has no resource, so this one counts as another and needsBuild goes from false
    // to true.
    material.setShader(first.get(), shaderData({ "a" }));
    EXPECT_TRUE(allReset(material));

    // The same resource with other data keeps every built technique and replaces the tweak index.
    markBuilt(material);
    const Object other = shaderData({ "b", "c" });
    material.setShader(first.get(), other);
    EXPECT_FALSE(material.impl().techniques[1][0].needsBuild);
    EXPECT_TRUE(material.impl().shaderUpdateWarned);
    EXPECT_EQ(identifiers(material), (std::vector<std::string> { "b", "c" }));
    EXPECT_EQ(material.shaderData(), other);

    // Another resource resets all twelve.
    material.setShader(&second, other);
    EXPECT_TRUE(allReset(material));

    // The one-argument form resets even for the current resource, and keeps the tweaks.
    markBuilt(material);
    material.setShader(&second);
    EXPECT_TRUE(allReset(material));
    EXPECT_EQ(identifiers(material), (std::vector<std::string> { "b", "c" }));

    // A destroyed resource reads as none: setting none then resets nothing.
    material.setShader(first.get(), other);
    first.reset();
    EXPECT_EQ(material.shader(), nullptr);
    // The setShader call above has just reset everything, so the techniques are marked again;
    // otherwise the next call could not be seen to leave them alone.
    markBuilt(material);
    // Null is compared with the destroyed resource, which also reads as null, so nothing has
    // changed for the techniques; the tweak index is still refilled.
    material.setShader(nullptr, shaderData({ "d" }));
    EXPECT_FALSE(material.impl().techniques[0][5].needsBuild);
    EXPECT_EQ(identifiers(material), (std::vector<std::string> { "d" }));

    // setShaderData refills without touching the techniques.
    material.setShaderData(shaderData({}));
    EXPECT_FALSE(material.impl().techniques[0][5].needsBuild);
    EXPECT_TRUE(identifiers(material).empty());
}

TEST_F(GenericMaterialTest, TweakIndexIsSortedBytewiseAndFoundByExactName)
{
    GenericMaterial material;
    material.setShaderData(shaderData({ "roughness", "Roughness", "metal", "a" }));
    // In bytes 'R' is 0x52 and 'a' is 0x61, so "Roughness" comes first; an order that ignores case
    // would start with "a".
    EXPECT_EQ(identifiers(material), (std::vector<std::string> { "Roughness", "a", "metal", "roughness" }));
    const Impl::TweakValueIndex& index = material.impl().tweakValues;
    ASSERT_NE(index.find("roughness"), nullptr);
    // Reading the name back from the stored object shows that sorting kept each value with its own
    // identifier.
    EXPECT_EQ(index.find("roughness")->value.getByteArray("identifier"), "roughness");
    EXPECT_NE(index.find("Roughness"), nullptr);
    // "rough" sorts directly before "roughness", so a search by position alone would land on that
    // entry; the whole name has to match. "roughnessX" sorts past the last entry and the empty
    // name before the first.
    EXPECT_EQ(index.find("rough"), nullptr);
    EXPECT_EQ(index.find("roughnessX"), nullptr);
    EXPECT_EQ(index.find(""), nullptr);
}

TEST_F(GenericMaterialTest, FailedRefillLeavesTheIndexWhole)
{
    GenericMaterial material;
    const Object good = shaderData({ "b", "a" });
    material.setShaderData(good);
    // An element without "identifier" throws halfway through the array.
    Object bad = context.createObject("LooseShaderData");
    Object tweak = context.createObject("DataTweakFloat");
    // The valid "z" stands before the failing element, so an index filled in place would already
    // have changed when the exception comes.
    tweak.setPrimitive("identifier", Primitive("z"));
    bad.appendObject("tweaks", tweak);
    bad.appendObject("tweaks", context.createObject("DisplacementTessellationData"));
    bad.appendObject("tweaks", context.createObject("DataTweakFloat"));
    EXPECT_THROW(material.setShaderData(bad), DataException);
    EXPECT_EQ(identifiers(material), (std::vector<std::string> { "a", "b" }));
    // Index and data handle have to stay a pair: after the failure both still belong to the
    // earlier record.
    EXPECT_EQ(material.shaderData(), good);
    // A data object without "tweaks" throws too, and changes nothing.
    EXPECT_THROW(material.setShaderData(context.createObject("DisplacementTessellationData")), DataException);
    EXPECT_EQ(material.shaderData(), good);
}

TEST_F(GenericMaterialTest, DisplacementSettingsChooseTheProfile)
{
    struct Case
    {
        bool enable;
        float scale;
        float expectedScale;
        float expectedCount;
        Impl::Profile profile;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first two rows both end with scale 0 and the plain profile; only the count separates
    // them, 1 for defaults and 4 for copied settings.
    const Case cases[] = {
        { false, 2.5f, 0.0f, 1.0f, Impl::Plain }, // disabled: the defaults
        { true, 0.0f, 0.0f, 4.0f, Impl::Plain }, // copied, but a zero scale is inactive
        { true, 2.5f, 2.5f, 4.0f, Impl::Tessellated },
        { true, nan, nan, 4.0f, Impl::Tessellated }, // NaN differs from 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << " " << c.scale);
        GenericMaterial material;
        material.setDisplacementTessellation(withDispTess(c.enable, c.scale));
        const DisplacementTessellationSettings& s = material.impl().displacementTessellation;
        // True even for the disabled record: its settings are replaced by the defaults, which have
        // enable on and scale 0, so the scale is what keeps the profile plain.
        EXPECT_TRUE(s.enable);
        // NaN is unequal to itself, so EXPECT_EQ would fail on a correctly copied value.
        if (std::isnan(c.expectedScale))
            EXPECT_TRUE(std::isnan(s.scale));
        else
            EXPECT_EQ(s.scale, c.expectedScale);
        EXPECT_EQ(s.subdivCount, c.expectedCount);
        EXPECT_EQ(s.maxLength, c.enable ? 16.0f : 64.0f);
        EXPECT_EQ(material.impl().profile(), c.profile);
    }

    // No "dispTess": the defaults. A null handle, a missing member or another class throw and change nothing.
    GenericMaterial material;
    // A scale other than the default goes in first, so the throwing calls below have something to
    // lose.
    material.setDisplacementTessellation(withDispTess(true, 3.0f));
    Object wrongClass = shaderData({});
    EXPECT_THROW(material.setDisplacementTessellation(Object()), DataException);
    EXPECT_THROW(material.setDisplacementTessellation(context.createObject("DataTweakFloat")), DataException);
    EXPECT_EQ(material.impl().displacementTessellation.scale, 3.0f);
    // A valid record without the settings does not keep the previous ones: the scale falls from 3
    // to 0.
    material.setDisplacementTessellation(shaderData({}));
    EXPECT_EQ(material.impl().displacementTessellation.scale, 0.0f);
    EXPECT_EQ(material.impl().profile(), Impl::Plain);
}

TEST_F(GenericMaterialTest, ScalarSettersStoreTheirValues)
{
    GenericMaterial material;
    SkyBoxData sky;
    material.setSelectionState(2);
    material.setEnvironment(&sky);
    material.setShadowsEnabled(true);
    material.setShadowOpacity(35.0f);
    material.setNormalMapSyscoord(1);
    material.setTangentSpaceMode(1);
    const Impl::MaterialParameters& p = material.impl().materialParameters;
    EXPECT_EQ(p.selectionState, 2);
    // Compares addresses: the material keeps the caller's pointer, not a copy of the sky box.
    EXPECT_EQ(p.environment, &sky);
    EXPECT_TRUE(p.shadowsEnabled);
    EXPECT_EQ(p.shadowOpacity, 35.0f);
    EXPECT_EQ(material.normalMapSyscoord(), 1);
    EXPECT_EQ(p.tangentSpaceMode, 1);
    // The setters never ask for a rebuild.
    EXPECT_FALSE(material.impl().techniques[0][0].needsBuild);
}

TEST_F(GenericMaterialTest, DestroyingAfterTheShaderLeavesTheResourceAlone)
{
    auto shader = std::make_unique<QObject>();
    auto material = std::make_unique<GenericMaterial>();
    material->setShader(shader.get(), shaderData({ "a" }));
    shader.reset();
    EXPECT_EQ(material->shader(), nullptr);
    // No expectation follows: the test passes if the destructor runs without reaching for the
    // resource freed above.
    material.reset();
}

} // namespace
} // namespace Qvx
