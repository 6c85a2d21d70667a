#pragma once

#include "ptsdk/IMdlFactory.h"

namespace ptsdk::core {

// The value and expression factories of the MDL factory. Values and expressions live outside the database;
// the factories need no transaction beyond the caller's.
IValue_factory* createValueFactory();
IExpression_factory* createExpressionFactory();

} // namespace ptsdk::core
