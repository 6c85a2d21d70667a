#include "shadertweaks/src/ShaderTweaksConstants.h"

namespace Qvx {

const LogChannel kParametersParserLog = QStringLiteral("Parameters parser");
const LogChannel kShadersLog = QStringLiteral("Shaders");

const QStringList kShaderUidFilter = { QStringLiteral("*/uid") };
const QStringList kShaderIdentifierFilter = { QStringLiteral("*/identifier") };
const QStringList kShaderValueFilter = { QStringLiteral("*/value") };

} // namespace Qvx
