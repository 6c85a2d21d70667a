/*
 * Defines the constants that the header declares extern; including that header is what gives these
 * const objects external linkage, so that other sources can link to them.
 */
#include "baking/src/BakingConstants.h"

namespace Qvx::Baking {

const LogChannel kBakingLog = QStringLiteral("Baking");
const LogChannel kBakerTweaksViewLog = QStringLiteral("Baker Tweaks View");
const LogChannel kProcessingContextLog = QStringLiteral("Processing Context");
const LogChannel kBakingDialogLog = QStringLiteral("Baking dialog");
const LogChannel kBakingDocumentLog = QStringLiteral("Baking Document");
const LogChannel kNormalMapPropertiesLog = QStringLiteral("NormalMapProperties");
const LogChannel kBakerCommonParametersViewLog = QStringLiteral(" Baker common parameters view");
const LogChannel kBakerMapDefinitionViewLog = QStringLiteral("Baker map definition view");

// The order is not that of the usage numbers, so find an entry by its usage field, never by using
// the usage as an index. The size is part of the declared type: a removed row would leave a zero
// usage with an empty id at the end.
const std::array<MapBaker, 7> kMapBakers { {
    { 6, QByteArrayLiteral("GLMapBakerManager.NormalFromDetail") },
    { 3, QByteArrayLiteral("GLMapBakerManager.NormalWS") },
    { 0, QByteArrayLiteral("GLMapBakerManager.ColorFromDetail") },
    { 1, QByteArrayLiteral("GLMapBakerManager.AOFromDetail") },
    { 2, QByteArrayLiteral("GLMapBakerManager.Curvature") },
    { 4, QByteArrayLiteral("GLMapBakerManager.Position") },
    { 5, QByteArrayLiteral("GLMapBakerManager.ThicknessFromDetail") },
} };

} // namespace Qvx::Baking
