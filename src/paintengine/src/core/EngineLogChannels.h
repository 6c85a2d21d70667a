#pragma once

#include <QString>

// The log channels the paint engine speaks on.
namespace Qvx::PaintEngine::EngineLogChannels {

// The engine configuration read from the graphics device at start-up.
inline const QString kEngineConfiguration = QStringLiteral("Engine Configuration");
inline const QString kEngineOutput = QStringLiteral("EngineOutput");
// References between engine objects.
inline const QString kEngineReference = QStringLiteral("EngineReference");
// Procedural-material engine objects.
inline const QString kEngineProcedural = QStringLiteral("EngineProcedural");
// The arguments of material renders: texture-set contexts and their scene materials.
inline const QString kEngineRenderMaterialArgs = QStringLiteral("EngineRenderMaterialArgs");
// Bitmap loading by the tile renderers.
inline const QString kEngineBitmapLoad = QStringLiteral("EngineBitmapLoad");

} // namespace Qvx::PaintEngine::EngineLogChannels
