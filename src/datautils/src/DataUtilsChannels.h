#pragma once

// The log channels of the document utilities: each presenter, the edit front end and the helpers write their
// diagnostics under their own name. Built before main, never changed, read from the GUI thread.

#include "log/src/LogManager.h"

namespace Qvx {
namespace DataUtilsChannel {

extern const LogChannel DocumentPresenter;
extern const LogChannel ChannelPresenter; // defined for symmetry: the channel presenter's getters do not catch
extern const LogChannel MaterialPresenter;
extern const LogChannel MaterialStackPresenter;
extern const LogChannel EditionTargetPresenter;
extern const LogChannel LayerPresenter;
extern const LogChannel ToolPresenter;
extern const LogChannel SourcePresenter;
extern const LogChannel StackActionsPresenter;
extern const LogChannel DataCommand;
extern const LogChannel DataModifier;
extern const LogChannel ObjectSlot;
extern const LogChannel DataHelpers;
extern const LogChannel ResourcesTrimmer;
extern const LogChannel LayerInstanceData;
extern const LogChannel TavrelEffectPresenter;

} // namespace DataUtilsChannel
} // namespace Qvx
