#pragma once

// The display texts of the document model's enumerations (context "Label", blending modes in
// "BlendingMode"), the blending-mode menu order, the mesh-map order, the HTML of preview tooltips, the keys of
// per-channel previews and the icon of a tool source.

#include "data/src/Object.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/UniformValue.h"
// previewImageHtml lives in utils, so that widgets reach it without the document model.
#include "utils/src/PreviewImageHtml.h"

#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <utility>

namespace Qvx {

// A value outside a table gives an empty string.
QString toolLabel(const Object& tool);
QString toolLabel(ToolPresenter::ToolType type);
QString toolTitle(ToolPresenter::ToolType type, ToolPresenter::EmitterType emitter);
QString blendingModeLabel(int mode);
QString blendingModeShortLabel(int mode);
// 38 entries; 32 stands for a separator.
std::pair<const int*, const int*> blendingModeMenuOrder();
inline constexpr int kBlendingModeMenuSeparator = 32;
QString meshMapUsageLabel(const MeshMapUsage& usage, bool lowerCase);
// The seven usages in the order panels, exporters and scripts list them.
const MeshMapUsage* meshMapUsages();
QString shadowModeLabel(const int& value);
QString viewModeLabel(const int& value);
QString anisotropySamplingLabel(int value);
QString mipmapBiasLabel(int value);

QString previewTooltipHtml(const QPixmap& pixmap, const QString& text);
QString previewTooltipHtml(
    const QPixmap& pixmap, const QString& text, const QPixmap& secondPixmap, const QString& secondText);

inline const QString kDefaultPreviewKey = QStringLiteral("__DEFAULT_PREVIEW__");
// The decimal text of a channel-type bit: 0x800 gives "2048".
QString channelPreviewKey(const uint32_t& channelType);

// The preview icons the previews service keeps for one document object, by preview key. Installed once at
// start-up by the previews service; with none installed an object has no previews.
class IObjectPreviews
{
public:
    virtual ~IObjectPreviews() = default;
    virtual QMap<QString, QIcon> objectPreviews(const Object& object) const = 0;
};
// Not owned; null uninstalls.
void setObjectPreviews(const IObjectPreviews* previews);
const IObjectPreviews* objectPreviews();

// The preview of the source for the key's channels; a null icon, with a warning on "Previews Utils", when no
// output or channel of the source matches.
QIcon sourcePreviewIcon(const UniformValue& key, const Object& source);
// The same, taken from the given previews of the source; a null icon, without a warning, when nothing matches.
// Lets failures through.
QIcon previewIcon(const UniformValue& key, const Object& source, const QMap<QString, QIcon>& previews);

} // namespace Qvx
