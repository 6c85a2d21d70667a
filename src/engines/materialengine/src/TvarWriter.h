#pragma once

#include <string>

namespace TavrelEngine {

// Makes a `.tvar` package from a graph file's text: the graph file itself, and a package description
// generated from its inputs and outputs (every input alters every output). Empty with `error` set when the
// text is not a graph file.
std::string writeTvar(const std::string& graphText, std::string& error);

} // namespace TavrelEngine
