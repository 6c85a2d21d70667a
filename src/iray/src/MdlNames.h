#pragma once

// Database names of MDL modules and of what they declare. Pure text functions; any thread.

#include <string>

namespace Qvx {
namespace IRay {

// "::base" and "base" give "mdl::base"; "mdl" and "mdl::…" stay; empty stays empty; "::" gives "mdl::".
std::string mdlModuleDbName(std::string moduleName);
// The module part of a qualified name (parameter list and array or template suffix dropped); empty without
// "::".
std::string mdlModuleNameOf(std::string qualifiedName);
std::string mdlModuleName(const std::string& qualifiedName);
std::string mdlModuleDbNameOf(const std::string& qualifiedName);
// The part behind the module of a database name.
std::string mdlSimpleName(const std::string& qualifiedDbName);
std::string mdlSimpleNameWithoutSignature(const std::string& qualifiedDbName);
// An empty simple name gives the module name unchanged.
std::string mdlQualifiedDbName(const std::string& moduleName, const std::string& simpleName);
// Appends "::" and the segment unless the segment is empty.
void appendMdlSegment(std::string& name, const std::string& segment);
void appendMdlName(std::string& name, const std::string& segment);
// "mdl::base" gives "::base"; other names stay.
std::string mdlNameFromDbName(const std::string& name);
// The part behind the first "::", the whole name without one.
std::string mdlNameAfterFirstScope(const std::string& name);
// The text before the last "(", the whole name without one.
std::string stripMdlSignature(const std::string& name);

} // namespace IRay
} // namespace Qvx
