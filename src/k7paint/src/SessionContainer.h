#pragma once

#include "k7applicationstate/src/SessionResourceContainer.h"

#include <QString>
#include <memory>

namespace Qvx {

// The application's session store: a resources container of kind 1 over a temporary folder of its own, into
// which every imported resource is written and moved. Null, with the reason logged on "Main", when no such
// folder can be made (the import then drops the resource and says so).
std::unique_ptr<SessionResourceContainer> createSessionContainer(const QString& name);

// Start-up: the core application makes its "session" store with createSessionContainer on first import.
void installSessionContainer();

} // namespace Qvx
