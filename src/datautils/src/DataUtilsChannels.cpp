/*
 * Defines the log channels that the presenters, commands and helpers write to, each built from the
 * text that names it. They are namespace-scope objects set up during static initialisation, so
 * initialisers of other source files cannot count on them being ready.
 */
#include "datautils/src/DataUtilsChannels.h"

namespace Qvx {
namespace DataUtilsChannel {

const LogChannel DocumentPresenter = QStringLiteral("Document Presenter");
const LogChannel ChannelPresenter = QStringLiteral("Channel Presenter");
const LogChannel MaterialPresenter = QStringLiteral("Material Presenter");
const LogChannel MaterialStackPresenter = QStringLiteral("Material Stack Presenter");
const LogChannel EditionTargetPresenter = QStringLiteral("Edition Target Presenter");
const LogChannel LayerPresenter = QStringLiteral("Layer Presenter");
const LogChannel ToolPresenter = QStringLiteral("Tool Presenter");
// The text is longer than the identifier, so search logs for the text.
const LogChannel SourcePresenter = QStringLiteral("Procedural Source Presenter");
const LogChannel StackActionsPresenter = QStringLiteral("Stack Actions Presenter");
const LogChannel DataCommand = QStringLiteral("Data command");
// Shares its name with the class Qvx::DataModifier, which is why users write the namespace prefix.
const LogChannel DataModifier = QStringLiteral("Data Modifier");
const LogChannel ObjectSlot = QStringLiteral("Object Slot");
const LogChannel DataHelpers = QStringLiteral("Data helpers");
const LogChannel ResourcesTrimmer = QStringLiteral("Resources Trimmer");
const LogChannel LayerInstanceData = QStringLiteral("Layer instance data");
const LogChannel TavrelEffectPresenter = QStringLiteral("Tavrel Effect Presenter");

} // namespace DataUtilsChannel
} // namespace Qvx
