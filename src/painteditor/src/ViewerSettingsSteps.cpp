// The seventeen upgrade steps of the display settings. Each works on the decoded tree before it becomes
// records: a stored record is a dictionary named after its class. Translation refuses members a class no
// longer has, so a step removes what it moves away, and it creates every member it introduces.

#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"
#include "data/src/TypeNameMatcher.h"
#include "painteditor/src/ViewerSettingsSerializer.h"
#include "painteditor/src/ViewerSettingsSerializerContext.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/TavrelPackageLookup.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Qvx {

namespace {

using Action = DynamicValueVisitor::Action;

// Runs `action` on every dictionary of class `className` anywhere in the tree.
void visitClass(DynamicValue& root, const char* className, Action action)
{
    DynamicValueVisitor visitor;
    visitor.addRule(TypeNameMatcher(className), std::move(action));
    visitor.visit(root);
}

// The member's value when the dictionary has one of exactly that kind, else the kind's zero; never inserts.
template <typename T> T read(const DynamicValue& record, const char* member)
{
    const DynamicValue* value = record.findMember(member);
    return value ? value->value<T>() : T {};
}

PaintData::Float3 readFloat3(const DynamicValue& record, const char* member)
{
    const DynamicValue* value = record.findMember(member);
    return value ? value->value<PaintData::Float3>() : PaintData::Float3::Zero();
}

DynamicValue record(const char* className)
{
    DynamicValue value;
    value.setTypeName(className);
    return value;
}

// Steps 0 and 1: a built-in shader URL, with whatever follows its prefix (a version query), becomes the bare
// prefix. Tested in this order; the first prefix the URL begins with wins.
void shortenBuiltInShaderUrl(DynamicValue& material)
{
    static const std::vector<std::string> prefixes
        = { "resource://viewer/pbr-metal-rough", "resource://shelf/pixelated", "resource://shelf/toon" };
    if (!material.hasMember("shaderUrl"))
        return;
    const std::string url = read<std::string>(material, "shaderUrl");
    for (const std::string& prefix : prefixes) {
        if (url.compare(0, prefix.size(), prefix) == 0) {
            material.member("shaderUrl") = DynamicValue::fromByteArray(prefix);
            return;
        }
    }
}

DynamicValue defaultDisplacement()
{
    DynamicValue value = record("DisplacementTessellationData");
    value.member("enable") = DynamicValue::fromBool(true);
    value.member("source_channel") = DynamicValue::fromEnum(0);
    value.member("scale") = DynamicValue::fromFloat(0.f);
    value.member("subdiv_mode") = DynamicValue::fromEnum(0);
    value.member("subdiv_count") = DynamicValue::fromFloat(1.f);
    value.member("max_length") = DynamicValue::fromFloat(64.f);
    return value;
}

// Steps 15 and 16, over the shader instances of a material whose "shaders" is an array.
void giveShadersDisplacement(DynamicValue& material, bool keepExisting)
{
    DynamicValue* shaders = material.findMember("shaders");
    DynamicValue::Array* elements = shaders ? shaders->array() : nullptr;
    if (!elements)
        return;
    for (DynamicValue& shader : *elements) {
        if (!shader.isDictionary())
            continue;
        if (keepExisting) {
            const DynamicValue* existing = shader.findMember("dispTess");
            if (existing && !existing->isEmpty())
                continue;
        }
        shader.member("dispTess") = defaultDisplacement();
    }
}

// Step 8: graph references of resource tweaks name the graph by its resource name instead of its label. One
// per load: the pattern and the cache of what opened packages told live as long as the step's run.
class GraphReferenceRewrite
{
public:
    GraphReferenceRewrite()
        : pattern_(QStringLiteral("^(resource:\\/\\/[^\\/]*\\/|\\/).*(\\?version=.*\\.tvar)$"), patternOptions())
    {
    }

    void operator()(DynamicValue& tweak)
    {
        const std::string bytes = read<std::string>(tweak, "value");
        const QString text = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
        const QString resourcePrefix = QStringLiteral("resource://");
        const ResourceUrl url = ResourceUrl::fromString(
            text.startsWith(resourcePrefix) ? text : QStringLiteral("resource://qvx") + text, nullptr);
        if (!url.isValid() || !text.endsWith(QLatin1String(".tvar")))
            return;
        const QString path = url.relativePath();
        const QByteArray version = url.version();
        QString name;
        const auto cached = names_.find({ path, version });
        if (cached != names_.end())
            name = cached->second;
        if (name.isEmpty())
            name = lookUp(url, path, version);
        if (name.isEmpty())
            return;
        const QRegularExpressionMatch match = pattern_.match(text);
        if (!match.hasMatch())
            return;
        const QString rewritten = match.captured(1) + name + match.captured(2);
        tweak.member("value") = DynamicValue::fromByteArray(rewritten.toUtf8().toStdString());
    }

private:
    // Compiled on its first match: most loads hold no graph reference at all. Qt 5.12 and later always do so
    // and mark the option deprecated.
    static QRegularExpression::PatternOptions patternOptions()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return QRegularExpression::OptimizeOnFirstUsageOption;
#pragma GCC diagnostic pop
    }

    // Opens the package once and remembers every graph it holds for this version.
    QString lookUp(const ResourceUrl& url, const QString& path, const QByteArray& version)
    {
        const QString packageName = path.split(QLatin1Char('/')).first();
        const auto graphs = TavrelPackageLookup().packageGraphs(url.url(), packageName, version);
        if (!graphs)
            return QString();
        QString name;
        for (const PaintDataMigration::ProceduralGraphInfo& graph : *graphs) {
            const QString graphPath = packageName + QLatin1Char('/') + graph.label;
            names_[{ graphPath, version }] = graph.name;
            if (graphPath == path)
                name = graph.name;
        }
        return name;
    }

    QRegularExpression pattern_;
    std::map<std::pair<QString, QByteArray>, QString> names_;
};

// Step 13: which axis an old symmetry axis vector meant; ties go to the lower axis.
uint32_t mirrorAxisOf(const PaintData::Float3& axis)
{
    const float x = std::fabs(axis.x());
    const float y = std::fabs(axis.y());
    const float z = std::fabs(axis.z());
    if (z > std::max(x, y))
        return 2;
    return y > x ? 1 : 0;
}

} // namespace

void _ViewerSettingsSerializer_0::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsMaterial", shortenBuiltInShaderUrl);
}

void _ViewerSettingsSerializer_1::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsMaterial", shortenBuiltInShaderUrl);
}

void _ViewerSettingsSerializer_2::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsToolPreview", [](DynamicValue& preview) {
        preview.member("enableWireframe") = DynamicValue::fromBool(false);
        preview.member("wireframeColor") = DynamicValue::fromFloat3(0.937f, 0.306f, 0.208f);
    });
}

void _ViewerSettingsSerializer_3::update(DynamicValue& root, DataSerializerUserData*)
{
    DynamicValueVisitor visitor;
    visitor.addRule(TypeNameMatcher("SettingsMaterial"),
        [](DynamicValue& material) { material.member("shadowopacity") = DynamicValue::fromFloat(100.f); });
    visitor.addRule(TypeNameMatcher("SettingsMaterial"),
        [](DynamicValue& material) { material.member("cubemapBlur") = DynamicValue::fromFloat(35.f); });
    visitor.visit(root);
}

void _ViewerSettingsSerializer_4::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsMaterial", [](DynamicValue& material) {
        DynamicValue shader = record("ShaderData");
        // A member the material did not have stays absent rather than becoming an empty entry.
        if (const DynamicValue* url = material.findMember("shaderUrl"))
            shader.member("shaderUrl") = *url;
        if (const DynamicValue* tweaks = material.findMember("tweaks"))
            shader.member("tweaks") = *tweaks;
        shader.member("name") = DynamicValue::fromByteArray("Main shader");
        material.removeMember("shaderUrl");
        material.removeMember("tweaks");
        DynamicValue& shaders = material.member("shaders");
        shaders = DynamicValue::emptyArray();
        shaders.append(shader);
    });
}

void _ViewerSettingsSerializer_5::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsToolPreview",
        [](DynamicValue& preview) { preview.member("cameraFOV") = DynamicValue::fromFloat(50.f); });
}

void _ViewerSettingsSerializer_6::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsSolo", [](DynamicValue& solo) {
        // The diffuse and blending-mask channels are gone; the viewer shows the layer mask instead.
        const DynamicValue* channel = solo.findMember("channelType");
        if (!channel || !channel->holds<uint32_t>())
            return;
        const uint32_t type = channel->value<uint32_t>();
        if (type == 0x1000000u || type == 0x4000000u)
            solo.member("channelType") = DynamicValue::fromUInt(0x80000000u);
    });
}

void _ViewerSettingsSerializer_7::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsToolPreview", [](DynamicValue& preview) {
        preview.member("cameraFocus") = DynamicValue::fromFloat(2.5f);
        preview.member("cameraAperture") = DynamicValue::fromFloat(0.f);
    });
}

void _ViewerSettingsSerializer_8::update(DynamicValue& root, DataSerializerUserData*)
{
    GraphReferenceRewrite rewrite;
    visitClass(root, "DataTweakResourceUrl", [&rewrite](DynamicValue& tweak) { rewrite(tweak); });
}

void _ViewerSettingsSerializer_9::update(DynamicValue& root, DataSerializerUserData* context)
{
    auto* settings = dynamic_cast<ViewerSettingsSerializerContext*>(context);
    visitClass(root, "SettingsToolPreview", [settings](DynamicValue& preview) {
        const float fov = read<float>(preview, "cameraFOV");
        const float focus = read<float>(preview, "cameraFocus");
        const float aperture = read<float>(preview, "cameraAperture");
        if (settings) {
            settings->cameraFOV = fov;
            settings->cameraFocus = focus;
            settings->cameraAperture = aperture;
            settings->hasLegacyCamera = true;
        }
        preview.removeMember("cameraFOV");
        preview.removeMember("cameraFocus");
        preview.removeMember("cameraAperture");
    });
}

void _ViewerSettingsSerializer_10::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "ViewerSettingsData", [](DynamicValue& settings) {
        DynamicValue frame = record("SettingsCameraFrame");
        frame.member("enableCameraFrame") = DynamicValue::fromBool(true);
        frame.member("cameraFrameOpacity") = DynamicValue::fromFloat(0.25f);
        settings.member("cameraFrameSettings") = std::move(frame);
    });
}

void _ViewerSettingsSerializer_11::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "ViewerSettingsData", [](DynamicValue& settings) {
        // The older shape of the symmetry record, converted by step 13.
        DynamicValue symmetry = record("SettingsSymmetry");
        symmetry.member("symmetryEnabled") = DynamicValue::fromBool(false);
        symmetry.member("symmetryAxis") = DynamicValue::fromFloat3(1.f, 0.f, 0.f);
        symmetry.member("axisOffsets") = DynamicValue::fromFloat3(0.f, 0.f, 0.f);
        settings.member("symmetrySettings") = std::move(symmetry);
    });
}

void _ViewerSettingsSerializer_12::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "ViewerSettingsData", [](DynamicValue& settings) {
        DynamicValue sampling = record("SettingsSampling");
        sampling.member("lodBias") = DynamicValue::fromInt(0);
        sampling.member("anisotropy") = DynamicValue::fromInt(2);
        settings.member("samplingSettings") = std::move(sampling);
    });
}

void _ViewerSettingsSerializer_13::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "ViewerSettingsData", [](DynamicValue& settings) {
        const DynamicValue* found = settings.findMember("symmetrySettings");
        const DynamicValue old = found ? *found : DynamicValue();
        const bool enabled = read<bool>(old, "symmetryEnabled");
        DynamicValue symmetry = record("SettingsSymmetry");
        symmetry.member("type") = DynamicValue::fromUInt(enabled ? 1u : 0u);
        symmetry.member("mirrorAxis") = DynamicValue::fromUInt(mirrorAxisOf(readFloat3(old, "symmetryAxis")));
        const PaintData::Float3 offsets = readFloat3(old, "axisOffsets");
        symmetry.member("mirrorOffsets") = DynamicValue::fromFloat3(offsets.x(), offsets.y(), offsets.z());
        symmetry.member("radialAxis") = DynamicValue::fromUInt(2u);
        symmetry.member("radialPoint") = DynamicValue::fromFloat3(0.f, 0.f, 0.f);
        symmetry.member("radialDuplicationCount") = DynamicValue::fromUInt(5u);
        symmetry.member("radialAngleSpan") = DynamicValue::fromFloat(6.2831855f);
        settings.member("symmetrySettings") = std::move(symmetry);
    });
}

void _ViewerSettingsSerializer_14::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsSymmetry",
        [](DynamicValue& symmetry) { symmetry.member("color") = DynamicValue::fromFloat3(1.f, 0.f, 0.f); });
}

void _ViewerSettingsSerializer_15::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsMaterial", [](DynamicValue& material) { giveShadersDisplacement(material, false); });
}

void _ViewerSettingsSerializer_16::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClass(root, "SettingsMaterial", [](DynamicValue& material) { giveShadersDisplacement(material, true); });
}

} // namespace Qvx
