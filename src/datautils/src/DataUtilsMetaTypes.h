#pragma once

namespace Qvx {

// Registers by name the types that the watchers', tweak delegates' and tool editors' signals carry
// ("Qvx::Object", "std::string", "TweakDescPtr", "Qvx::ToolPresenter", "Qvx::ToolPresenter::ToolType"), so that
// queued connections and signal spies can hold them. Any number of calls; the watchers, delegates and tool
// presenters call it when constructed.
void registerDataUtilsMetaTypes();

} // namespace Qvx
