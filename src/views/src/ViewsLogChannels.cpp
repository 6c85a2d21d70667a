#include "views/src/ViewsLogChannels.h"

namespace Qvx {

const LogChannel kPrimitiveViewLog = QStringLiteral("Primitive View");
const LogChannel kPrimitiveEditorsLog = QStringLiteral("Primitive Editors");
const LogChannel kTriplanarViewLog = QStringLiteral("Triplanar view");
const LogChannel kLevelsViewLog = QStringLiteral("Levels View");
const LogChannel kProceduralViewLog = QStringLiteral("Procedural view");

} // namespace Qvx
