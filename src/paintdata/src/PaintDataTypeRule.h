#pragma once

// The class-name predicate of migration rules, quick on large trees: a plain name is compared as the calling
// thread's name number, and a whole-name expression is evaluated once per distinct class name met. Build it
// on the thread that runs the visit (name numbers are per thread) and keep it for one visit.

#include "data/src/DynamicValueVisitor.h"

#include <string>

namespace Qvx {
namespace PaintData {

// Matches what TypeNameMatcher(name) matches: only dictionaries with a class name.
DynamicValueVisitor::Predicate typeRule(const std::string& name);
// The same rule as a class test for DynamicValueVisitor::addClassRule, which asks it once per class met.
DynamicValueVisitor::ClassTest classTest(const std::string& name);

} // namespace PaintData
} // namespace Qvx
