// The shader states document: written from instances as the viewer's writer does, checked by Python's json and
// jsonschema, read back and merged into a new instance; and the reader's answers to malformed documents.
#include "shadertweaks/src/ShaderStates.h"

#include "ShaderTweaksFixture.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shadertweaks/src/ShaderTweaksConstants.h"
#include "shadertweaks/src/ShaderTweaksDelegate.h"
#include "shadertweaks/src/ShaderVariants.h"
#include "shadertweaks/src/TweaksCreation.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace Qvx::ShaderTweaksTest {
namespace {

using namespace PaintData;

// Shader instances are turned into a states document, and such documents are read back with
// readShaderStates. The first test takes the whole round trip: tweaks are created and edited,
// converted to a variant, saved as JSON, validated by a Python process, read again and merged into
// a fresh instance. The second feeds malformed documents to the reader and compares its result,
// the entries it kept and the lines it logged.
class ShaderStatesTest : public ShaderTweaksFixture
{
};

TEST_F(ShaderStatesTest, AWrittenDocumentIsValidJsonAndMergesIntoANewInstance)
{
    QTemporaryDir dir;
    ResourcesManager_ registry;
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    ResourceContext* shelf = registry.createContext(QStringLiteral("shelf"), &folder);
    Owner<AbstractResource> wood = ownResource<AbstractResource>(
        new ResourceImage(QStringLiteral("wood"), QUrl::fromLocalFile(dir.filePath("wood.png")), shelf, "1.png"));
    const std::string woodUrl = wood->resourceUrl().toStdString();

    // The order of the declarations fixes the tweak indices used below: 0 is gloss, 1 tint, 2
    // albedo and 3 on. Two have a group and two have none, so both placements in the document
    // occur.
    const QList<ParameterDesc> descs = {
        { QStringLiteral("gloss"), DataType_Float, json(R"({"default": 0.2, "group": "Surface"})") },
        { QStringLiteral("tint"), DataType_Float3, json(R"({"default": [1, 1, 1], "group": "Surface"})") },
        { QStringLiteral("albedo"), DataType_ByteArray, json(R"({"default": ""})") },
        { QStringLiteral("on"), DataType_Bool, json(R"({"default": true})") },
    };
    const std::unique_ptr<ITweaksDelegate> delegate = createTweaksDelegate(descs);
    Object source = shaderData();
    source.setPrimitive("name", Primitive(std::string("Skin")));
    createTweaks(descs, source);
    DataModifier direct;
    // The edited values differ from the defaults 0.2 and "", so finding them in the target later
    // proves that they travelled through the document. 0.75 is exact in binary and prints without
    // rounding digits.
    direct.setPrimitive(source.getObjectAt("tweaks", 0), "value", Primitive(0.75f));
    direct.setPrimitive(source.getObjectAt("tweaks", 2), "value", Primitive(woodUrl));

    // The writer's document: one instance, one texture set using it.
    QVariantMap shaders { { QStringLiteral("Skin"),
        shaderDataToVariant(source, QStringLiteral("pbr-metal-rough"), delegate.get(), ShaderVariant_ShortUrls) } };
    const QVariantMap document { { QStringLiteral("shaders"), shaders },
        { QStringLiteral("texturesets"),
            QVariantMap { { QStringLiteral("body"), QVariantMap { { QStringLiteral("shader"), "Skin" } } } } },
        { QStringLiteral("format"), shaderDefinitionsFormat() } };
    const QByteArray text = QJsonDocument::fromVariant(document).toJson(QJsonDocument::Indented);
    const QString path = dir.filePath(QStringLiteral("states.json"));
    {
        // The file object must go out of scope before Python starts, because its destructor
        // flushes the buffered text and closes the file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QProcess python;
    // With -c, the arguments after the script become sys.argv[1], the document, and sys.argv[2],
    // the schema. A schema violation raises an exception, which ends Python with a nonzero exit
    // code and puts the reason on standard error.
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import json, sys, jsonschema\n"
                           "doc = json.load(open(sys.argv[1]))\n"
                           "jsonschema.validate(doc, json.load(open(sys.argv[2])))\n"
                           "print(doc['shaders']['Skin']['materials']['albedo'], "
                           "doc['shaders']['Skin']['parameters']['Surface']['gloss'])\n"),
            path, QStringLiteral(LIMNEX_TEST_DATA_DIR "/shader_states.schema.json") });
    // Waits up to 60 seconds; the result is also false when python3 cannot be started.
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The texture appears in its short form under "materials", while the grouped float sits under
    // "parameters" and its group name.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "//shelf/wood.png 0.75");

    // Read back as scripts hand it, renamed, and merged into a new instance of the shader.
    QVariantMap reread = QJsonDocument::fromJson(text).toVariant().toMap();
    // toMap() returns copies, so the changed instance has to be put back into its parent map, and
    // that map into the document, or the rename would be lost.
    QVariantMap skin = reread["shaders"].toMap()["Skin"].toMap();
    // Only this field changes; the map key stays "Skin". The definition's name is therefore still
    // "Skin" after reading, while the merge below names the target "Skin copy".
    skin["shaderInstance"] = QStringLiteral("Skin copy");
    QVariantMap readShaders = reread["shaders"].toMap();
    readShaders["Skin"] = skin;
    reread["shaders"] = readShaders;
    ShaderStates states;
    ASSERT_TRUE(readShaderStates(states, reread));
    ASSERT_EQ(states.shaders.keys(), QStringList { "Skin" });
    EXPECT_EQ(states.shaders["Skin"].shader, "pbr-metal-rough");
    EXPECT_EQ(states.shaders["Skin"].definition.value("name"), "Skin");
    ASSERT_EQ(states.textureSets.keys(), QStringList { "body" });
    // A texture set refers to an instance by its key in "shaders", not by the name of the shader
    // that the instance uses.
    EXPECT_EQ(states.textureSets["body"].shaderInstance, "Skin");

    const Object target = shaderData();
    // The target needs its tweaks before the merge, and they start from the declared defaults, so
    // gloss is 0.2 until the document's 0.75 replaces it.
    createTweaks(descs, target);
    DataModifier modifier;
    mergeVariantInShaderData(target, &modifier, states.shaders["Skin"].definition);
    EXPECT_EQ(target.getByteArray("name"), "Skin copy");
    EXPECT_EQ(target.getObjectAt("tweaks", 0).getPrimitive("value"), Primitive(0.75f));
    EXPECT_EQ(target.getObjectAt("tweaks", 1).getPrimitive("value"), Primitive(Float3(1, 1, 1)));
    // The document held the short URL "//shelf/wood.png", yet the merged tweak has the full
    // resource URL again.
    EXPECT_EQ(target.getObjectAt("tweaks", 2).getByteArray("value"), woodUrl);
    EXPECT_EQ(target.getObjectAt("tweaks", 3).getPrimitive("value"), Primitive(true));
    EXPECT_TRUE(lines(kShadersLog).isEmpty());
}

TEST_F(ShaderStatesTest, MalformedDocumentsAndEntriesAreLoggedAndSkipped)
{
    // This message does not name the entry, so a definition without "shader" and one whose
    // "shader" is a map log identical lines.
    const char* missingShader
        = "1 The shader definition should contains a 'shader' value with the name of the shader to use";
    // ok turns false only when the document or one of its two sections has the wrong shape; bad
    // single entries are logged and skipped. Shaders are read first: a bad "shaders" section keeps
    // the valid texture set "t" out, whereas a bad "texturesets" section leaves shader "a" in the
    // result. In the last row "b" is dropped for lacking a shader, so "t3", which refers to it, is
    // dropped too.
    const struct
    {
        const char* document; // JSON; "null" for a null variant
        bool ok;
        QStringList shaders;
        QStringList textureSets;
        QStringList messages;
    } rows[] = {
        { "null", false, {}, {}, { "2 Bad JSON format of the shaders states" } },
        { "[1, 2]", false, {}, {}, { "2 Bad JSON format of the shaders states" } },
        { "{}", true, {}, {}, {} },
        { R"({"shaders": 3, "texturesets": {"t": {"shader": "a"}}})", false, {}, {},
            { "2 Bad JSON format of the shaders definitions" } },
        { R"({"shaders": {"a": {"shader": "s"}}, "texturesets": [1]})", false, { "a" }, {},
            { "2 Bad JSON format of the texture sets definitions" } },
        { R"({"shaders": {"a": 1, "b": {"x": 1}, "c": {"shader": {"no": 1}}, "d": {"shader": "s"}}})", true, { "d" },
            {}, { "1 Bad JSON format for the shader definition 'a'", missingShader, missingShader } },
        { R"({"shaders": {"a": {"shader": "s"}, "b": {}}, "texturesets": {"t1": 2, "t2": {}, "t3": {"shader": "b"},
            "t4": {"shader": "a"}, "t5": {"body": {"basecolor": "t5_basecolor.png"}}}})",
            true, { "a" }, { "t4" },
            { missingShader, "1 Bad JSON format for the texture set definition 't1'",
                "1 No shader defined for the texture set 't2'",
                "1 The shader instance 'b' is not defined for the texture set 't3'",
                "1 No shader defined for the texture set 't5'" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        // A QJsonDocument holds an object or an array at its top level, so the null variant is
        // made by hand.
        const QVariant document = QByteArray(row.document) == "null"
            ? QVariant()
            : QJsonDocument::fromJson(QByteArray(row.document)).toVariant();
        ShaderStates states;
        EXPECT_EQ(readShaderStates(states, document), row.ok);
        EXPECT_EQ(states.shaders.keys(), row.shaders);
        EXPECT_EQ(states.textureSets.keys(), row.textureSets);
        // The rows share one fixture, so this comparison relies on lines() returning only what was
        // logged since its previous call.
        EXPECT_EQ(lines(kShadersLog), row.messages);
    }
}

} // namespace
} // namespace Qvx::ShaderTweaksTest
