// Which strings of the display settings are resource URLs, and the order in which they are converted.

#include "painteditor/src/ViewerSettingsResourceUrls.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace {

// Records every call and answers a marked form of the URL.
class RecordingConverter : public PaintData::ResourceUrlConverter
{
public:
    void setSourceContext(DataContext* context) override
    {
        // Logging the call next to the URLs lets one list prove that the context is set once and
        // before the first conversion.
        calls.push_back("context");
        source = context;
    }
    std::string convert(const std::string& url) override
    {
        calls.push_back(url);
        // The prefix shows in the data that a string was replaced, and a second pass over the same
        // record becomes visible because its input already carries it.
        return "converted:" + url;
    }

    std::vector<std::string> calls;
    // Points at the context handed over and does not own it.
    DataContext* source = nullptr;
};

class ViewerSettingsResourceUrlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shader and tweak records come from one registration and the settings records from
        // the other, and both must be known before objects are created.
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
        settings.reset(createDefaultViewerSettings());
        // Both handles point into the tree owned by settings and stay valid as long as it does.
        root = settings->root();
        material = root.getObjectAt("perModeData", Material);
        material.setPrimitive("cubemapUrl", Primitive("env"));
        // A recognisable text in a member that looks like a URL but must be passed over.
        root.getObjectAt("perModeData", AdditionalMap).setPrimitive("resourceImageUrl", Primitive("custom map"));
    }

    Object addShader(const std::string& url, const std::vector<std::pair<const char*, std::string>>& tweaks)
    {
        Object shader = settings->createObject("ShaderData");
        shader.setPrimitive("shaderUrl", Primitive(url));
        for (const auto& [className, value] : tweaks) {
            Object tweak = settings->createObject(className);
            // Just these two classes take a text value here. For the others the string in the pair
            // is ignored, so the tests pass an empty one.
            if (std::string(className) == "DataTweakResourceUrl" || std::string(className) == "DataTweakByteArray")
                tweak.setPrimitive("value", Primitive(value));
            shader.appendObject("tweaks", tweak);
        }
        Object dispTess = settings->createObject("DisplacementTessellationData");
        shader.setObject("dispTess", dispTess);
        material.appendObject("shaders", shader);
        // The handle refers to the record now in the list, so a test can read the converted
        // strings through it.
        return shader;
    }

    std::unique_ptr<DataContext> settings;
    Object root;
    Object material;
};

// Fixes the order of conversion: for each shader its own URL and then its tweaks in list order,
// and after the last shader the environment.
TEST_F(ViewerSettingsResourceUrlsTest, ShaderUrlsThenTheirUrlTweaksThenTheEnvironment)
{
    const Object first = addShader("shader A", { { "DataTweakResourceUrl", "graph A" } });
    const Object second = addShader("shader B",
        { { "DataTweakFloat", "" }, { "DataTweakResourceUrl", "graph B1" }, { "DataTweakByteArray", "a text" },
            { "DataTweakBool", "" }, { "DataTweakInt", "" }, { "DataTweakResourceUrl", "graph B2" } });
    addShader("", {}); // an empty URL is converted like any other

    RecordingConverter converter;
    Qvx::convertResourceUrls(root, converter);
    const std::vector<std::string> expected
        = { "context", "shader A", "graph A", "shader B", "graph B1", "graph B2", "", "env" };
    // The value "a text" is missing from the list although it is a byte array like the URLs, so
    // the class of the tweak decides and not the type of its value.
    EXPECT_EQ(converter.calls, expected);
    // The converter is told the context that holds the converted tree.
    EXPECT_EQ(converter.source, settings.get());

    EXPECT_EQ(first.getByteArray("shaderUrl"), "converted:shader A");
    EXPECT_EQ(first.getObjectAt("tweaks", 0).getByteArray("value"), "converted:graph A");
    // Index 1, because the float tweak takes position 0. Tweaks that are not URLs keep their place
    // in the list.
    EXPECT_EQ(second.getObjectAt("tweaks", 1).getByteArray("value"), "converted:graph B1");
    EXPECT_EQ(second.getObjectAt("tweaks", 2).getByteArray("value"), "a text");
    EXPECT_EQ(material.getByteArray("cubemapUrl"), "converted:env");
    // The custom mesh map is stored exactly as the user chose it.
    EXPECT_EQ(root.getObjectAt("perModeData", AdditionalMap).getByteArray("resourceImageUrl"), "custom map");
}

TEST_F(ViewerSettingsResourceUrlsTest, RecordsWalkedOnTheirOwn)
{
    const Object shader = addShader("shader A", { { "DataTweakResourceUrl", "graph A" } });

    RecordingConverter fromShader;
    // A walk may begin at a record below the root and then covers that record and what it
    // contains.
    walkViewerSettingsUrls(shader, fromShader);
    EXPECT_EQ(fromShader.calls, (std::vector<std::string> { "context", "shader A", "graph A" }));

    RecordingConverter fromTweak;
    Qvx::convertResourceUrls(shader.getObjectAt("tweaks", 0), fromTweak);
    // The input already carries the prefix, since the walk above wrote its result into the same
    // tweak.
    EXPECT_EQ(fromTweak.calls, (std::vector<std::string> { "context", "converted:graph A" }));

    // Records without URLs convert nothing, and an empty mode list converts nothing either.
    for (const char* member : { "toolPreview", "symmetrySettings", "samplingSettings", "cameraFrameSettings" }) {
        RecordingConverter converter;
        Qvx::convertResourceUrls(root.getObject(member), converter);
        // The context is still set when there turns out to be nothing to convert.
        EXPECT_EQ(converter.calls, std::vector<std::string> { "context" }) << member;
    }
    RecordingConverter fromDispTess;
    Qvx::convertResourceUrls(shader.getObject("dispTess"), fromDispTess);
    EXPECT_EQ(fromDispTess.calls, std::vector<std::string> { "context" });

    // Without mode records the material's environment URL is out of reach, and the walk ends
    // quietly instead of failing on a missing index.
    root.clearArray("perModeData");
    RecordingConverter fromEmpty;
    Qvx::convertResourceUrls(root, fromEmpty);
    EXPECT_EQ(fromEmpty.calls, std::vector<std::string> { "context" });
}

TEST_F(ViewerSettingsResourceUrlsTest, NullAndDetachedRootsConvertNothing)
{
    RecordingConverter converter;
    // Caught by hand rather than with EXPECT_THROW, because the text of the message is checked
    // too.
    try {
        Qvx::convertResourceUrls(Object(), converter);
        ADD_FAILURE() << "no exception";
    } catch (const DataException& error) {
        EXPECT_STREQ(error.what(), "Null object access is invalid.");
    }
    // Not even "context" was recorded, so the null check comes before the first call to the
    // converter.
    EXPECT_TRUE(converter.calls.empty());

    // A handle whose context is gone is null as well.
    Object orphan;
    {
        // The context dies at the end of this block while the handle outside it lives on.
        std::unique_ptr<DataContext> gone(createDefaultViewerSettings());
        orphan = gone->root().getObjectAt("perModeData", Material);
    }
    EXPECT_THROW(Qvx::convertResourceUrls(orphan, converter), DataException);
    // The same converter served both attempts, so an empty list covers the two of them.
    EXPECT_TRUE(converter.calls.empty());
}

} // namespace
} // namespace Qvx
