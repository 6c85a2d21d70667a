/*
 * Implements a preset that lists a single converted map for a stack, named after the texture set
 * and the map's label. The factory hands it out through its base type, and the URL identifies it.
 */
#include "export/src/Viewport2DExportPreset.h"

#include "export/src/ExportConstants.h"
#include "export/src/MapID.h"
#include "export/src/VirtualExportPreset.h"

namespace Qvx {

namespace {

constexpr const char* kViewMap = "View_2D";

class Viewport2DExportPreset : public VirtualExportPreset
{
public:
    Viewport2DExportPreset()
        : VirtualExportPreset(viewport2DExportPresetUrl(), QStringLiteral("2D View"))
    {
    }

    // Adds its one map to those already listed; the configuration changes nothing.
    void createMaps(PresetOutputMaps& maps, const Object& stack, const ExportConfig&) override
    {
        const ConvertedMapDesc* desc = findConvertedMap(QString::fromLatin1(kViewMap));
        // Spaces become underscores for the file name, so "2D View" gives "$textureSet_2D_View".
        // If the converted map is not found, the label is empty and the name ends after
        // "$textureSet_".
        QString label = desc ? desc->label : QString();
        label.replace(QLatin1Char(' '), QLatin1Char('_'));
        const MapID id { QString::fromLatin1(kViewMap) };
        maps.append({ makeExportMap(id, QStringLiteral("$textureSet_%1").arg(label), true, stack), std::nullopt });
    }
};

} // namespace

const QUrl& viewport2DExportPresetUrl()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const QUrl url(QStringLiteral("export-preset-generator://viewport2d"));
    return url;
}

std::unique_ptr<VirtualExportPreset> createViewport2DExportPreset()
{
    return std::make_unique<Viewport2DExportPreset>();
}

} // namespace Qvx
