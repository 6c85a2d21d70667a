/*
 * Builds an export preset from what a stack holds when asked, so the list of output maps is worked
 * out per stack and never stored. sourceMaps gathers the identifiers from the stack's channels and
 * its material's mesh maps, and createMaps turns each identifier into one output map named after
 * its label. The concrete presets add no logic: they pass a URL, a display name and the alpha flag
 * to the shared base.
 */
#include "export/src/DocChannelsNormalVEP.h"

#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "export/src/DocChannelsNormalNoAlphaVEP.h"
#include "export/src/DocChannelsNormalWithAlphaVEP.h"
#include "export/src/ObjectHelpers.h"

namespace Qvx {

namespace {
constexpr int kHeight = 0x2;
constexpr int kNormal = 0x400000;
constexpr int kAmbientOcclusion = 0x800000;

// The project's normal-map convention; DirectX (1) when the document cannot say.
int normalMapSyscoord(const Object& stack)
{
    const Object document = findAncestor(stack, [](const Object& o) { return DocumentPresenter(o).isValid(); });
    return document.isValid() ? DocumentPresenter(document).normalMapSyscoord() : 1;
}
} // namespace

const char* const DocChannelsNormalNoAlphaVEP::kUrl = "export-preset-generator://doc-channel-normal-no-alpha";
const char* const DocChannelsNormalWithAlphaVEP::kUrl = "export-preset-generator://doc-channel-normal-with-alpha";

DocChannelsNormalNoAlphaVEP::DocChannelsNormalNoAlphaVEP()
    : DocChannelsNormalVEP(
        QUrl(QString::fromLatin1(kUrl)), QStringLiteral("Document channels + Normal + AO (No Alpha)"), false)
{
}

DocChannelsNormalWithAlphaVEP::DocChannelsNormalWithAlphaVEP()
    : DocChannelsNormalVEP(
        QUrl(QString::fromLatin1(kUrl)), QStringLiteral("Document channels + Normal + AO (With Alpha)"), true)
{
}

DocChannelsNormalVEP::DocChannelsNormalVEP(const QUrl& url, const QString& name, bool withAlpha)
    : VirtualExportPreset(url, name)
    , withAlpha_(withAlpha)
{
}

QList<MapID> DocChannelsNormalVEP::sourceMaps(const Object& stack)
{
    const MaterialPresenter material(MaterialPresenter::findMaterial(stack));
    // Seeded from the mesh maps, so a stack without a normal or ambient-occlusion channel still
    // gets the derived map. An invalid material counts as having neither.
    bool normal = material.isValid() && material.hasMeshMap(MeshMapUsage_Normal);
    bool ambientOcclusion = material.isValid() && material.hasMeshMap(MeshMapUsage_AmbientOcclusion);
    bool height = false;
    QList<MapID> ids;
    const std::size_t count = stack.arraySize("channels");
    for (std::size_t i = 0; i < count; ++i) {
        const int type = stack.getObjectAt("channels", int32_t(i)).getPrimitive("type").enumValue().value;
        height = height || type == kHeight;
        normal = normal || type == kNormal;
        ambientOcclusion = ambientOcclusion || type == kAmbientOcclusion;
        ids.append(MapID(MapIdType::DocumentChannel, unsigned(type)));
    }
    // Height alone is enough: channels 0x1 and 0x2 without mesh maps give three identifiers, the
    // two channels and then one normal map.
    if (height || normal)
        ids.append(
            MapID(normalMapSyscoord(stack) != 0 ? QStringLiteral("Normal_DirectX") : QStringLiteral("Normal_OpenGL")));
    if (ambientOcclusion)
        ids.append(MapID(QStringLiteral("AO_Mixed")));
    return ids;
}

void DocChannelsNormalVEP::createMaps(PresetOutputMaps& maps, const Object& stack, const ExportConfig&)
{
    const QList<MapID> ids = sourceMaps(stack); // raises before any map is added
    // Cleared only once sourceMaps has returned, so the caller keeps its earlier maps when that
    // call raises.
    maps.clear();
    for (const MapID& id : ids) {
        QString label = id.label(stack);
        // A label "Base Color" gives the pattern "$textureSet_Base_Color".
        label.replace(QLatin1Char(' '), QLatin1Char('_'));
        maps.append(
            { makeExportMap(id, QStringLiteral("$textureSet_%1").arg(label), withAlpha_, stack), std::nullopt });
    }
}

} // namespace Qvx
