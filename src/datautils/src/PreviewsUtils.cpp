/*
 * Turns numeric settings into translated labels, builds tooltip HTML and chooses preview icons for
 * sources. Most labels are a table row picked by labelOf, while blending modes go through
 * blendingText. For an icon, previewKeyOf derives a key from the source's channels and the key is
 * looked up in an icon map. That map comes from the caller or from the provider registered with
 * setObjectPreviews, a pointer shared by the whole process.
 */
#include "datautils/src/PreviewsUtils.h"

#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSources.h"

#include <QByteArray>
#include <QCoreApplication>
#include <atomic>
#include <iterator>
#include <optional>

namespace Qvx {

using namespace PaintData;

namespace {

const LogChannel kPreviewsUtils = QStringLiteral("Previews Utils");

// Not owned: the registered provider must outlive its use here or be replaced, by null if need be.
// The atomic covers the pointer, not the provider's lifetime.
std::atomic<const IObjectPreviews*> g_previews { nullptr };

// The table size is deduced, so a new row needs no change here. Values outside the table give an
// empty string: with three rows, 2 gives the last one while 3 and -1 give nothing. The "Label"
// context must match the one in the tables' QT_TRANSLATE_NOOP, or the translations are not found.
template <std::size_t N> QString labelOf(const char* const (&table)[N], int value)
{
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        return QString();
    return QCoreApplication::translate("Label", table[value]);
}

// By ToolPresenter::ToolType.
const char* const kToolLabels[] = {
    QT_TRANSLATE_NOOP("Label", "Erase"),
    QT_TRANSLATE_NOOP("Label", "Paint"),
    QT_TRANSLATE_NOOP("Label", "Projection"),
    QT_TRANSLATE_NOOP("Label", "Smudge"),
    QT_TRANSLATE_NOOP("Label", "Clone"),
    QT_TRANSLATE_NOOP("Label", "Selection"),
    QT_TRANSLATE_NOOP("Label", "Fill"),
    QT_TRANSLATE_NOOP("Label", "Generator"),
    QT_TRANSLATE_NOOP("Label", "Filter"),
    QT_TRANSLATE_NOOP("Label", "Color selection"),
    QT_TRANSLATE_NOOP("Label", "Levels"),
    QT_TRANSLATE_NOOP("Label", "Compare mask"),
    QT_TRANSLATE_NOOP("Label", "Paint"),
    QT_TRANSLATE_NOOP("Label", "Anchor point"),
    QT_TRANSLATE_NOOP("Label", "UNKNOWN"),
};

// By ToolPresenter::ToolType; the first three have a physics-emitter variant.
const char* const kToolTitles[] = {
    QT_TRANSLATE_NOOP("Label", "Eraser"),
    QT_TRANSLATE_NOOP("Label", "Paint"),
    QT_TRANSLATE_NOOP("Label", "Projection"),
    QT_TRANSLATE_NOOP("Label", "Smudge"),
    QT_TRANSLATE_NOOP("Label", "Clone Tool"),
    QT_TRANSLATE_NOOP("Label", "Polygon Fill"),
    QT_TRANSLATE_NOOP("Label", "Fill"),
    QT_TRANSLATE_NOOP("Label", "Generator"),
    QT_TRANSLATE_NOOP("Label", "Filter"),
    QT_TRANSLATE_NOOP("Label", "Color Selection"),
    QT_TRANSLATE_NOOP("Label", "Levels"),
    QT_TRANSLATE_NOOP("Label", "Compare Mask"),
    QT_TRANSLATE_NOOP("Label", "Action Group"),
    QT_TRANSLATE_NOOP("Label", "Anchor point"),
    QT_TRANSLATE_NOOP("Label", "UNKNOWN"),
};
// Rows follow the first three of kToolTitles, and toolTitle takes its limit from the size of this
// table.
const char* const kPhysicalToolTitles[] = {
    QT_TRANSLATE_NOOP("Label", "Physical eraser"),
    QT_TRANSLATE_NOOP("Label", "Physical paint"),
    QT_TRANSLATE_NOOP("Label", "Physical projection"),
};

// By MeshMapUsage, then 7 for no usage.
const char* const kMeshMapUsageLabels[] = {
    QT_TRANSLATE_NOOP("Label", "ID"),
    QT_TRANSLATE_NOOP("Label", "Ambient occlusion"),
    QT_TRANSLATE_NOOP("Label", "Curvature"),
    QT_TRANSLATE_NOOP("Label", "World space normal"),
    QT_TRANSLATE_NOOP("Label", "Position"),
    QT_TRANSLATE_NOOP("Label", "Thickness"),
    QT_TRANSLATE_NOOP("Label", "Normal"),
    QT_TRANSLATE_NOOP("Label", "UNKNOWN"),
};

// The setting's value is the row index, here and in the next three tables, so a row inserted in
// the middle relabels the values after it.
const char* const kShadowModeLabels[] = {
    QT_TRANSLATE_NOOP("Label", "Intensive"),
    QT_TRANSLATE_NOOP("Label", "Average"),
    QT_TRANSLATE_NOOP("Label", "Lightweight"),
};
// From row 1 on, row n shows 2 to the power n: value 3 reads "8spp".
const char* const kAnisotropySamplingLabels[] = {
    QT_TRANSLATE_NOOP("Label", "Disabled"),
    QT_TRANSLATE_NOOP("Label", "Low (2spp)"),
    QT_TRANSLATE_NOOP("Label", "Medium (4spp)"),
    QT_TRANSLATE_NOOP("Label", "High (8spp)"),
    QT_TRANSLATE_NOOP("Label", "Very High (16spp)"),
};
// The digit opening each text repeats its index; keep the two in step.
const char* const kMipmapBiasLabels[] = {
    QT_TRANSLATE_NOOP("Label", "0 - Soft (Lightweight Performance)"),
    QT_TRANSLATE_NOOP("Label", "1 - Medium Soft"),
    QT_TRANSLATE_NOOP("Label", "2 - Sharp"),
    QT_TRANSLATE_NOOP("Label", "3 - Very Sharp (Intensive Performance)"),
};
const char* const kViewModeLabels[] = {
    QT_TRANSLATE_NOOP("Label", "Solo"),
    QT_TRANSLATE_NOOP("Label", "Mesh map"),
    QT_TRANSLATE_NOOP("Label", "Material"),
};

// Entries 0 to 31 are blending modes, each listed once, and 32 marks a separator. The first group
// is therefore 2, 25, 0, 1, and the seven groups hold 4, 5, 6, 5, 5, 4 and 3 modes.
const int kBlendingModeMenuOrder[] = { 2, 25, 0, 1, 32, 4, 23, 24, 3, 7, 32, 10, 29, 30, 17, 18, 31, 32, 11, 8, 6, 5, 9,
    32, 12, 13, 14, 15, 16, 32, 19, 20, 21, 22, 32, 26, 27, 28 };
// This checks the length alone; a mode listed twice in place of another would still compile.
static_assert(std::size(kBlendingModeMenuOrder) == 38, "the blending menu lists 32 modes and 6 separators");

// A third order, apart from the enum's and that of kMeshMapUsageNames. An entry left out would
// compile and become 0, which is MeshMapUsage_ID.
const MeshMapUsage kMeshMapUsageOrder[meshMapUsageCount]
    = { MeshMapUsage_Normal, MeshMapUsage_NormalWorldSpace, MeshMapUsage_ID, MeshMapUsage_AmbientOcclusion,
          MeshMapUsage_Curvature, MeshMapUsage_Position, MeshMapUsage_Thickness };

QString blendingText(int mode, bool shortLabel)
{
    // The range is tested before the cast, so blendingModeLabels is called just for values below
    // the enum's count.
    if (mode < 0 || mode >= DataEnumNames<DataBlendingMode>::count)
        return QString();
    const DataBlendingModeLabels labels = blendingModeLabels(static_cast<DataBlendingMode>(mode));
    return QCoreApplication::translate("BlendingMode", shortLabel ? labels.shortLabel : labels.label);
}

// The preview key of the source for the channels of `mask`; none when no output or channel matches.
std::optional<QString> previewKeyOf(const Object& source, int mask, const QMap<QString, QIcon>& icons)
{
    // As unsigned, a mask of -1 has every bit set and matches whatever has at least one channel.
    const uint32_t channels = static_cast<uint32_t>(mask);
    if (source.is<DataSourceProcedural>()) {
        const Object procedural = source.getObject("procedural");
        const std::size_t outputs = procedural.arraySize("outputs");
        for (std::size_t i = 0; i < outputs; ++i) {
            const Struct output = procedural.getStructAt("outputs", static_cast<int32_t>(i));
            // The first output sharing a bit wins, even if a later one shares more: for mask 6 and
            // outputs 1, 2, 4, the second is taken.
            if ((output.getPrimitive("channelTypes").uint32Value() & channels) == 0)
                continue;
            const QString identifier = QString::fromStdString(output.getPrimitive("identifier").stringValue());
            // An output without an icon of its own takes the default key; the outputs after it are
            // not tried.
            return icons.contains(identifier) ? identifier : kDefaultPreviewKey;
        }
        // No key at all means that no channel matched, which callers tell apart from the default
        // key.
        return std::nullopt;
    }
    // Other sources carry their channels themselves, so they have a single key.
    if ((source.getIntegerMember("channelTypes") & channels) != 0)
        return kDefaultPreviewKey;
    return std::nullopt;
}

} // namespace

QString toolLabel(ToolPresenter::ToolType type)
{
    return labelOf(kToolLabels, type);
}

QString toolLabel(const Object& tool)
{
    return toolLabel(ToolPresenter(tool).toolType());
}

QString toolTitle(ToolPresenter::ToolType type, ToolPresenter::EmitterType emitter)
{
    // Types beyond the physical table keep their ordinary title: type 1 with the physics emitter
    // gives "Physical paint", type 3 still gives "Smudge".
    if (emitter == ToolPresenter::PhysicsEmitter && type >= 0
        && type < static_cast<int>(std::size(kPhysicalToolTitles)))
        return labelOf(kPhysicalToolTitles, type);
    return labelOf(kToolTitles, type);
}

QString blendingModeLabel(int mode)
{
    return blendingText(mode, false);
}

QString blendingModeShortLabel(int mode)
{
    return blendingText(mode, true);
}

std::pair<const int*, const int*> blendingModeMenuOrder()
{
    // The end pointer is one past the last entry, and both stay valid for the life of the program.
    return { std::begin(kBlendingModeMenuOrder), std::end(kBlendingModeMenuOrder) };
}

QString meshMapUsageLabel(const MeshMapUsage& usage, bool lowerCase)
{
    // Value 7 gives "UNKNOWN", larger ones an empty text. Lowering the case follows translation,
    // so it also turns "ID" into "id".
    const QString text = labelOf(kMeshMapUsageLabels, usage);
    return lowerCase ? text.toLower() : text;
}

const MeshMapUsage* meshMapUsages()
{
    // The pointer carries no length; callers count with meshMapUsageCount.
    return kMeshMapUsageOrder;
}

QString shadowModeLabel(const int& value)
{
    return labelOf(kShadowModeLabels, value);
}

QString viewModeLabel(const int& value)
{
    return labelOf(kViewModeLabels, value);
}

QString anisotropySamplingLabel(int value)
{
    return labelOf(kAnisotropySamplingLabels, value);
}

QString mipmapBiasLabel(int value)
{
    return labelOf(kMipmapBiasLabels, value);
}

QString previewTooltipHtml(const QPixmap& pixmap, const QString& text)
{
    // Plain concatenation leaves a "%1" inside `text` as written.
    return QStringLiteral("<div style=\"margin-right: 2px;\" align=\"center\">") + previewImageHtml(pixmap)
        + QStringLiteral("<br/>") + text + QStringLiteral("</div>");
}

QString previewTooltipHtml(
    const QPixmap& pixmap, const QString& text, const QPixmap& secondPixmap, const QString& secondText)
{
    // The second picture and its text share a table row below the first text. Each `arg` call
    // returns a new string, so this template can be filled twice.
    const QString cell = QStringLiteral("<td valign=\"middle\" align=\"center\">%1</td>");
    const QString row = cell.arg(previewImageHtml(secondPixmap))
        + cell.arg(QStringLiteral("<span>") + secondText + QStringLiteral("</span>"));
    const QString table
        = QStringLiteral("<table style=\"margin: 0px auto;\"><tr valign=\"middle\" align=\"center\">%1</tr></table>")
              .arg(row);
    // One substitution for the three parts, so that a "%1" inside the texts stays as written.
    return QStringLiteral("<div style=\"margin-right: 2px;\" align=\"center\">%1<br/>%2%3</div>")
        .arg(previewImageHtml(pixmap), text, table);
}

QString channelPreviewKey(const uint32_t& channelType)
{
    // The key is the decimal spelling, so 0x10 gives "16".
    return QString::number(channelType, 10);
}

void setObjectPreviews(const IObjectPreviews* previews)
{
    g_previews.store(previews);
}

const IObjectPreviews* objectPreviews()
{
    return g_previews.load();
}

QIcon sourcePreviewIcon(const UniformValue& key, const Object& source)
{
    // The pointer is loaded once, so the null test and the call see the same provider even if it
    // is replaced meanwhile.
    const IObjectPreviews* previews = objectPreviews();
    const QMap<QString, QIcon> icons = previews ? previews->objectPreviews(source) : QMap<QString, QIcon>();
    std::optional<QString> previewKey;
    // A failed read leaves the key empty, so it is logged here and then also ends in the warning
    // below.
    try {
        previewKey = previewKeyOf(source, key.channelTypes(), icons);
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(kPreviewsUtils, exception);
    }
    if (!previewKey) {
        logDebugWarning(kPreviewsUtils) << "No matching output found!";
        return QIcon();
    }
    // A key missing from the map gives a null icon without a warning, as happens for a matching
    // source when no provider is registered.
    return icons.value(*previewKey);
}

QIcon previewIcon(const UniformValue& key, const Object& source, const QMap<QString, QIcon>& previews)
{
    // Unlike sourcePreviewIcon, this lets a DataException reach the caller and logs nothing when
    // no channel matches.
    const std::optional<QString> previewKey = previewKeyOf(source, key.channelTypes(), previews);
    return previewKey ? previews.value(*previewKey) : QIcon();
}

} // namespace Qvx
