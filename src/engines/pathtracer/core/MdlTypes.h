#pragma once

#include "MdlParser.h"
#include "ptsdk/Handle.h"
#include "ptsdk/IType.h"

#include <functional>
#include <map>
#include <string>

namespace ptsdk::core {

using TypeHandle = Handle<const IType>;

// The built-in kinds that carry nothing but their kind (bool, int, float, double, string, colour, light
// profile, BSDF measurement and the distribution functions); null for any other kind.
TypeHandle plainType(Sint32 kind);
TypeHandle aliasType(const TypeHandle& aliased, Uint32 modifiers);
TypeHandle vectorType(const TypeHandle& element, Size size);
TypeHandle matrixType(const TypeHandle& column, Size columns);
// The type behind an alias of "uniform" or "varying"; an empty frequency leaves it as it is.
TypeHandle withFrequency(const TypeHandle& type, const std::string& frequency);
TypeHandle arrayType(const TypeHandle& element, Sint64 size, const std::string& symbol);
TypeHandle textureType(Sint32 shape);
TypeHandle predefinedStruct(Sint32 id);
TypeHandle predefinedEnum(Sint32 id);

// Reads type names as a module writes them. Declared types are looked up in the modules the lookup finds by
// their MDL name ("::base").
class MdlTypeReader
{
public:
    using ModuleLookup = std::function<const MdlModuleText*(const std::string& mdlName)>;

    explicit MdlTypeReader(ModuleLookup lookup);

    // The type of a name written in the module `module` ("::base"); null when it names no type. `signature`
    // gets its form in function signatures: built-in names plainly, declared types by their full symbol.
    TypeHandle read(const std::string& written, const std::string& module, std::string* signature = nullptr) const;
    // A declared struct or enum by its full symbol ("::base::texture_return"), or a predefined one.
    TypeHandle declared(const std::string& symbol) const;

private:
    TypeHandle readDeclared(const std::string& symbol) const;

    ModuleLookup lookup_;
    // Declared types already read, by symbol: types are immutable, so one object serves every use.
    mutable std::map<std::string, TypeHandle> declared_;
    // Built-in types already read, by name.
    mutable std::map<std::string, TypeHandle> builtins_;
};

// "::base::mono_mode" gives "::base"; a symbol without a module part gives "".
std::string mdlModuleOf(const std::string& symbol);

} // namespace ptsdk::core
