#pragma once

#include "datautils/src/DataChangeListener.h"

#include <vector>

namespace Qvx {

// The finished changes of the document as the engine is told about them: the data change listener's records.
using DocumentChange = DataChangeListener::Record;
using DocumentChanges = std::vector<DocumentChange>;

} // namespace Qvx
