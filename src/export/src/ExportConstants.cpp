/*
 * Holds the fixed data that texture export looks up: log channels, the glTF image format and the
 * table of converted maps. The table is built on the first call to convertedMaps, and each entry
 * carries a function that returns the channels it reads for a given stack. Name lookup, the
 * normal-map test and the editor's labels all derive from that one table, so an added entry
 * reaches them without further changes.
 */
#include "export/src/ExportConstants.h"

#include "datautils/src/MaterialStackPresenter.h"

namespace Qvx {

namespace ExportChannel {
const LogChannel MeshExporter = QStringLiteral("Mesh Exporter");
const LogChannel MapExporter = QStringLiteral("MapExporter");
const LogChannel MapExporterDialog = QStringLiteral("MapExporterDialog");
const LogChannel StacksExporter = QStringLiteral("StacksExporter");
const LogChannel ExportPreset = QStringLiteral("ExportPreset");
const LogChannel PresetConfigurationWidget = QStringLiteral("Preset Configuration Widget");
const LogChannel PresetConfigurationView = QStringLiteral("Preset Configuration view");
const LogChannel PresetMapView = QStringLiteral("Preset map view");
const LogChannel GltfExporter = QStringLiteral("glTF Exporter");
} // namespace ExportChannel

const char* const kGltfImageFormat = "png";

namespace {

constexpr uint32_t basecolor = 0x1;
constexpr uint32_t height = 0x2;
constexpr uint32_t roughness = 0x80;
constexpr uint32_t metallic = 0x2000;
constexpr uint32_t normal = 0x400000;
constexpr uint32_t ambientOcclusion = 0x800000;
// The bits of a channel-type mask that name channels.
constexpr uint32_t channelBits = 0x0FFFFFFF;

BindingDesc required(uint32_t channel)
{
    BindingDesc binding;
    binding.channel = channel;
    binding.mandatory = 1;
    return binding;
}

std::function<QList<BindingDesc>(const Object&)> fixed(QList<BindingDesc> bindings)
{
    // Captured by value, because the returned function outlives the parameter; the stack plays no
    // part in the answer.
    return [bindings](const Object&) { return bindings; };
}

// The normal maps read the height through its own render request and accept a stack with neither channel.
QList<BindingDesc> normalInputs()
{
    BindingDesc fromHeight;
    fromHeight.channel = height;
    fromHeight.renderFlag = 1;
    BindingDesc fromNormal;
    fromNormal.channel = normal;
    // The order matches generateNormalMap, which takes input 0 as the height gradient and input 1
    // as the painted normal.
    return { fromHeight, fromNormal };
}

// The 2D view shows every channel of the stack, lowest bit first.
QList<BindingDesc> viewInputs(const Object& stack)
{
    // Drops the top four bits of the mask, so they can never become bindings.
    const uint32_t types = static_cast<uint32_t>(MaterialStackPresenter(stack).channelTypes()) & channelBits;
    QList<BindingDesc> bindings;
    // Types 0x82 give bindings for 0x2 and then 0x80. The loop ends when `bit` reaches 0x10000000,
    // just above channelBits.
    for (uint32_t bit = 1; bit != 0 && bit <= channelBits; bit <<= 1) {
        if (types & bit) {
            BindingDesc binding = required(bit);
            binding.hasOption = true;
            binding.option = 1;
            bindings.append(binding);
        }
    }
    return bindings;
}

QList<ConvertedMapDesc> buildTable()
{
    BindingDesc ao;
    // Left optional because generateMixedAO can work from the mesh map alone.
    ao.channel = ambientOcclusion;
    // The order inside an input list carries meaning, since generateUberMap names its samplers
    // tex0, tex1 and so on by position: Diffuse lists metallic first, reflection lists basecolor
    // first. Entries with uberMode 9 are not made by that pass.
    return {
        { "Normal_OpenGL", QStringLiteral("Normal OpenGL"), true, 1, 9, 0, fixed(normalInputs()) },
        { "Normal_DirectX", QStringLiteral("Normal DirectX"), true, 1, 9, 0, fixed(normalInputs()) },
        { "AO_Mixed", QStringLiteral("Mixed AO"), false, 0, 9, 1, fixed({ ao }) },
        { "Diffuse", QStringLiteral("Diffuse"), true, 0, 1, 2, fixed({ required(metallic), required(basecolor) }) },
        { "Specular", QStringLiteral("Specular"), true, 0, 0, 2, fixed({ required(metallic), required(basecolor) }) },
        { "Glossiness", QStringLiteral("Glossiness"), false, 0, 2, 2, fixed({ required(roughness) }) },
        { "Unity4Diff", QStringLiteral("Unity4 Diffuse"), true, 0, 3, 2, fixed({ required(basecolor) }) },
        { "Unity4Gloss", QStringLiteral("Unity4 Gloss"), false, 0, 4, 2,
            fixed({ required(metallic), required(roughness) }) },
        { "reflection", QStringLiteral("Reflection"), true, 0, 5, 2,
            fixed({ required(basecolor), required(metallic) }) },
        { "1/ior", QStringLiteral("1/ior"), false, 0, 6, 2, fixed({ required(metallic) }) },
        { "Glossiness2", QString::fromUtf8("Glossiness\xc2\xb2"), false, 0, 7, 2, fixed({ required(roughness) }) },
        { "f0", QStringLiteral("f0"), false, 0, 8, 2, fixed({ required(metallic) }) },
        { "View_2D", QStringLiteral("2D View"), true, 0, 9, 2, viewInputs },
    };
}

} // namespace

const QList<ConvertedMapDesc>& convertedMaps()
{
    // Initialised once even when several threads arrive together, and never changed afterwards, so
    // the pointers findConvertedMap returns stay valid until static objects are destroyed at exit.
    static const QList<ConvertedMapDesc> table = buildTable();
    return table;
}

const ConvertedMapDesc* findConvertedMap(const QString& name)
{
    // Both sides are lower-cased, so "normal_opengl" finds "Normal_OpenGL".
    const QString wanted = name.toLower();
    for (const ConvertedMapDesc& desc : convertedMaps()) {
        if (QString::fromLatin1(desc.id).toLower() == wanted)
            return &desc;
    }
    return nullptr;
}

QMap<QString, ConvertedMapLabel> convertedMapLabels()
{
    static const QMap<QString, ConvertedMapLabel> labels = [] {
        QMap<QString, ConvertedMapLabel> made;
        for (const ConvertedMapDesc& desc : convertedMaps()) {
            const QString id = QString::fromLatin1(desc.id);
            // QMap orders by key, so iterating over the labels follows the lower-cased ids and not
            // the table: "1/ior" comes first.
            made.insert(id.toLower(), { MapID(id), desc.isColor, desc.label });
        }
        return made;
    }();
    return labels;
}

bool isNormalConvertedMap(const MapID& key)
{
    if (key.type() != MapIdType::VirtualMap)
        return false;
    // A virtual map whose name is not in the table yields null here and therefore counts as no
    // normal map.
    const ConvertedMapDesc* desc = findConvertedMap(key.toString());
    return desc && desc->isNormal == 1;
}

} // namespace Qvx
