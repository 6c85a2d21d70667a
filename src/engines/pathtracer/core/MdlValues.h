#pragma once

#include "ptsdk/IMdlFactory.h"

namespace ptsdk::core {

// The value and expression factories of the MDL factory. Values and expressions live outside the database;
// the factories need no transaction beyond the caller's.
IValue_factory* createValueFactory();
IExpression_factory* createExpressionFactory();
// Whether a value of one type may stand where the other is asked for: the same type, modifiers aside.
bool sameMdlType(const IType* left, const IType* right);

} // namespace ptsdk::core
