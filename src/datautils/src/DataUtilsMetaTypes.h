#pragma once

namespace Qvx {

// Registers by name the types that the watchers' and tweak delegates' signals carry ("Qvx::Object",
// "std::string", "TweakDescPtr"), so that queued connections and signal spies can hold them. Any number of calls;
// the watchers and delegates call it when constructed.
void registerDataUtilsMetaTypes();

} // namespace Qvx
