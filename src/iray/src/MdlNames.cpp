/*
 * Converts between qualified MDL names, database names starting with "mdl::", and their module and
 * simple parts. `mdlModuleNameOf` does the actual parsing; the functions for database modules and
 * simple names build on it and on `mdlModuleDbName`, which adds the prefix. All work on text alone
 * and look nothing up.
 */
#include "iray/src/MdlNames.h"

#include <algorithm>

namespace Qvx {
namespace IRay {

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    // Starting the backward search at 0 lets it match at the beginning only.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

std::string mdlModuleDbName(std::string moduleName)
{
    if (moduleName.empty())
        return moduleName;
    // A trailing scope is dropped first, so "::base::" ends as "mdl::base", and "mdl::" as "mdl".
    if (moduleName.size() >= 2 && moduleName.compare(moduleName.size() - 2, 2, "::") == 0)
        moduleName.erase(moduleName.size() - 2);
    if (moduleName == "mdl" || startsWith(moduleName, "mdl::"))
        return moduleName;
    return (startsWith(moduleName, "::") ? "mdl" : "mdl::") + moduleName;
}

std::string mdlModuleNameOf(std::string qualifiedName)
{
    // Signatures and template arguments can contain "::" themselves, so they are cut before the
    // last scope is sought: "mdl::m::f(mdl::n::T)" becomes "mdl::m::f" and yields "mdl::m".
    const std::size_t paren = qualifiedName.rfind('(');
    if (paren != std::string::npos)
        qualifiedName.erase(paren);
    std::size_t end = std::min(qualifiedName.size(), qualifiedName.find('['));
    std::size_t angle = qualifiedName.find('<');
    // "::<builtins>" is a module segment; any other "<" starts an operator or template name.
    if (angle != std::string::npos && angle >= 2 && qualifiedName.compare(angle - 2, 2, "::") == 0)
        angle = qualifiedName.find('<', angle + 1);
    end = std::min(end, angle);
    qualifiedName.erase(std::min(end, qualifiedName.size()));
    const std::size_t scope = qualifiedName.rfind("::");
    return scope == std::string::npos ? std::string() : qualifiedName.substr(0, scope);
}

std::string mdlModuleName(const std::string& qualifiedName)
{
    return mdlModuleNameOf(qualifiedName);
}

std::string mdlModuleDbNameOf(const std::string& qualifiedName)
{
    return mdlModuleDbName(mdlModuleNameOf(qualifiedName));
}

std::string mdlSimpleName(const std::string& qualifiedDbName)
{
    // The 2 skips the "::" after the module. For "mdl::base::mix(float)" that is 9 + 2 = 11,
    // leaving "mix(float)". The name must already carry the "mdl::" prefix, because the module
    // length is counted with it.
    const std::size_t skip = mdlModuleDbNameOf(qualifiedDbName).size() + 2;
    return skip < qualifiedDbName.size() ? qualifiedDbName.substr(skip) : std::string();
}

std::string mdlSimpleNameWithoutSignature(const std::string& qualifiedDbName)
{
    return stripMdlSignature(mdlSimpleName(qualifiedDbName));
}

std::string mdlQualifiedDbName(const std::string& moduleName, const std::string& simpleName)
{
    // Without a simple name the module name is returned as given, with no prefix added.
    if (simpleName.empty())
        return moduleName;
    return mdlModuleDbName(moduleName + (startsWith(simpleName, "::") ? "" : "::") + simpleName);
}

void appendMdlSegment(std::string& name, const std::string& segment)
{
    if (!segment.empty())
        name += "::" + segment;
}

void appendMdlName(std::string& name, const std::string& segment)
{
    appendMdlSegment(name, segment);
}

std::string mdlNameFromDbName(const std::string& name)
{
    // Removes three characters, not five, to keep the leading scope: "mdl::base" becomes "::base".
    return startsWith(name, "mdl::") ? name.substr(3) : name;
}

std::string mdlNameAfterFirstScope(const std::string& name)
{
    const std::size_t scope = name.find("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

std::string stripMdlSignature(const std::string& name)
{
    const std::size_t paren = name.rfind('(');
    return paren == std::string::npos ? name : name.substr(0, paren);
}

} // namespace IRay
} // namespace Qvx
