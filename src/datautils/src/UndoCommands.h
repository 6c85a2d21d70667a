#pragma once

// Every undo command of a document edit, for code that builds commands itself (a tool that pushes its own
// "Add stroke") rather than through the DataModifier.

#include "datautils/src/AddObject.h"
#include "datautils/src/AddStruct.h"
#include "datautils/src/AdditionalDataSetValue.h"
#include "datautils/src/EndMacro.h"
#include "datautils/src/MacroCommand.h"
#include "datautils/src/ObjectSetPrimitive.h"
#include "datautils/src/RemoveObject.h"
#include "datautils/src/RemoveStruct.h"
#include "datautils/src/SetObject.h"
#include "datautils/src/SetStruct.h"
#include "datautils/src/StartMacro.h"
#include "datautils/src/StructSetPrimitive.h"
