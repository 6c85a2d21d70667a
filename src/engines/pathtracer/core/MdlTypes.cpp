/*
 * Builds the immutable objects that describe MDL types and resolves written type names to them.
 * The builder functions check their arguments and return an empty handle on failure, so a bad
 * element type carries through to an empty vector, matrix or array. MdlTypeReader tries an array
 * suffix, then the built-in names, then a declared symbol, which it reads from the module text its
 * lookup supplies. Reading a struct reads its field types the same way, so the two steps call each
 * other. The reader's caches are filled from const methods without a lock, so calls on one reader
 * must not overlap.
 */
#include "MdlTypes.h"

#include "ptsdk/InterfaceImpl.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace ptsdk::core {

namespace {

// Common base of the type classes here, and also used directly for kinds that carry nothing else.
// It reports no modifiers; Alias overrides that.
template <class I> class TypeOf : public InterfaceImpl<I>
{
public:
    explicit TypeOf(Sint32 kind)
        : kind_(kind)
    {
    }
    Sint32 get_kind() const override { return kind_; }
    Uint32 get_all_type_modifiers() const override { return 0; }

private:
    const Sint32 kind_;
};

// The getters return raw pointers the caller must release, so each call adds a reference and the
// handle keeps its own. An empty handle gives null, which is how a field of unknown type shows.
const IType* shared(const TypeHandle& type)
{
    if (type)
        type->retain();
    return type.get();
}

// Relies on aliasType refusing an empty handle, because the aliased type is used without a check.
class Alias final : public TypeOf<IType_alias>
{
public:
    Alias(TypeHandle aliased, Uint32 modifiers)
        : TypeOf(IType::TK_ALIAS)
        , aliased_(std::move(aliased))
        , modifiers_(modifiers)
    {
    }
    // Collects modifiers through nested aliases: uniform around an alias that is varying reports
    // both, while get_type_modifiers reports uniform only.
    Uint32 get_all_type_modifiers() const override { return modifiers_ | aliased_->get_all_type_modifiers(); }
    const IType* get_aliased_type() const override { return shared(aliased_); }
    Uint32 get_type_modifiers() const override { return modifiers_; }

private:
    const TypeHandle aliased_;
    const Uint32 modifiers_;
};

class Enum final : public TypeOf<IType_enum>
{
public:
    Enum(std::string symbol, std::vector<MdlEnumerator> values, Sint32 id)
        : TypeOf(IType::TK_ENUM)
        , symbol_(std::move(symbol))
        , values_(std::move(values))
        , id_(id)
    {
    }
    const char* get_symbol() const override { return symbol_.c_str(); }
    Size get_size() const override { return values_.size(); }
    const char* get_value_name(Size index) const override
    {
        return index < values_.size() ? values_[index].name.c_str() : nullptr;
    }
    // The index is a position, not a code. Past the end, or when the text gave no readable code,
    // the result is 0 with the error set to -1. A valid code can be 0 as well, as for
    // gamma_default, so only the error tells the two apart.
    Sint32 get_value_code(Size index, Sint32* errors) const override
    {
        const bool known = index < values_.size() && values_[index].known;
        if (errors != nullptr)
            *errors = known ? 0 : -1;
        return known ? values_[index].code : 0;
    }
    Sint32 get_predefined_id() const override { return id_; }

private:
    const std::string symbol_;
    const std::vector<MdlEnumerator> values_;
    const Sint32 id_;
};

// Serves vectors and matrices alike. For a vector the element is a scalar and the size counts
// components; for a matrix the element is the column vector and the size counts columns.
template <class I> class Sequence final : public TypeOf<I>
{
public:
    Sequence(Sint32 kind, TypeHandle element, Size size)
        : TypeOf<I>(kind)
        , element_(std::move(element))
        , size_(size)
    {
    }
    const IType* get_element_type() const override { return shared(element_); }
    Size get_size() const override { return size_; }

private:
    const TypeHandle element_;
    const Size size_;
};

// The sign of the size selects the form: zero or more is an immediate size, negative a deferred
// one named by the symbol.
class Array final : public TypeOf<IType_array>
{
public:
    Array(TypeHandle element, Sint64 size, std::string symbol)
        : TypeOf(IType::TK_ARRAY)
        , element_(std::move(element))
        , size_(size)
        , symbol_(std::move(symbol))
    {
    }
    const IType* get_element_type() const override { return shared(element_); }
    bool is_immediate_sized() const override { return size_ >= 0; }
    // For a deferred array this is a cast negative number and no count, so ask is_immediate_sized
    // first.
    Size get_size() const override { return static_cast<Size>(size_); }
    const char* get_deferred_size() const override { return size_ >= 0 ? nullptr : symbol_.c_str(); }

private:
    const TypeHandle element_;
    const Sint64 size_;
    const std::string symbol_;
};

class Struct final : public TypeOf<IType_struct>
{
public:
    using Fields = std::vector<std::pair<TypeHandle, std::string>>;

    Struct(std::string symbol, Fields fields, Sint32 id)
        : TypeOf(IType::TK_STRUCT)
        , symbol_(std::move(symbol))
        , fields_(std::move(fields))
        , id_(id)
    {
    }
    const char* get_symbol() const override { return symbol_.c_str(); }
    Size get_size() const override { return fields_.size(); }
    // Null means either an index past the end or a field whose type could not be resolved;
    // get_size tells which.
    const IType* get_field_type(Size index) const override
    {
        return index < fields_.size() ? shared(fields_[index].first) : nullptr;
    }
    const char* get_field_name(Size index) const override
    {
        return index < fields_.size() ? fields_[index].second.c_str() : nullptr;
    }
    Sint32 get_predefined_id() const override { return id_; }

private:
    const std::string symbol_;
    const Fields fields_;
    const Sint32 id_;
};

class Texture final : public TypeOf<IType_texture>
{
public:
    explicit Texture(Sint32 shape)
        : TypeOf(IType::TK_TEXTURE)
        , shape_(shape)
    {
    }
    Sint32 get_shape() const override { return shape_; }

private:
    const Sint32 shape_;
};

// The kinds a vector may be built from; strings and colours are not among them.
bool scalarKind(Sint32 kind)
{
    return kind == IType::TK_BOOL || kind == IType::TK_INT || kind == IType::TK_FLOAT || kind == IType::TK_DOUBLE;
}

// Matched by index with scalarKinds; numericCompound walks both with a fixed count of four.
const char* const scalarNames[] = { "bool", "int", "float", "double" };
const Sint32 scalarKinds[] = { IType::TK_BOOL, IType::TK_INT, IType::TK_FLOAT, IType::TK_DOUBLE };

// Holds a function instead of a type, so no type object is made until its name is asked for.
struct Keyword
{
    const char* name;
    TypeHandle (*make)();
};

// This template and the three after it move the argument into the template parameter, giving every
// maker the same signature without arguments that the keyword table needs.
template <Sint32 Kind> TypeHandle plain()
{
    return plainType(Kind);
}
template <Sint32 Shape> TypeHandle texture()
{
    return textureType(Shape);
}
template <Sint32 Id> TypeHandle structure()
{
    return predefinedStruct(Id);
}
template <Sint32 Id> TypeHandle enumeration()
{
    return predefinedEnum(Id);
}

// The ids given to structure and enumeration must equal the SID and EID constants that
// predefinedStruct and predefinedEnum test. gamma_mode is absent because it is reached by its
// qualified name only.
const Keyword keywords[] = { { "bool", plain<IType::TK_BOOL> }, { "int", plain<IType::TK_INT> },
    { "float", plain<IType::TK_FLOAT> }, { "double", plain<IType::TK_DOUBLE> }, { "string", plain<IType::TK_STRING> },
    { "color", plain<IType::TK_COLOR> }, { "light_profile", plain<IType::TK_LIGHT_PROFILE> },
    { "bsdf_measurement", plain<IType::TK_BSDF_MEASUREMENT> }, { "bsdf", plain<IType::TK_BSDF> },
    { "edf", plain<IType::TK_EDF> }, { "vdf", plain<IType::TK_VDF> }, { "texture_2d", texture<IType_texture::TS_2D> },
    { "texture_3d", texture<IType_texture::TS_3D> }, { "texture_cube", texture<IType_texture::TS_CUBE> },
    { "texture_ptex", texture<IType_texture::TS_PTEX> }, { "material_emission", structure<0> },
    { "material_surface", structure<1> }, { "material_volume", structure<2> }, { "material_geometry", structure<3> },
    { "material", structure<4> }, { "intensity_mode", enumeration<1> } };

// "float3" and "double4x2": the built-in vectors and matrices.
TypeHandle numericCompound(const std::string& name)
{
    for (int i = 0; i < 4; ++i) {
        const std::size_t length = std::strlen(scalarNames[i]);
        // The length test leaves at least one character after the scalar name, so the suffix below
        // is never empty.
        if (name.compare(0, length, scalarNames[i]) != 0 || name.size() < length + 1)
            continue;
        const std::string rest = name.substr(length);
        const TypeHandle scalar = plainType(scalarKinds[i]);
        // "float3" leaves "3", giving a vector of three floats. "float5" fits neither form and
        // ends as an empty handle.
        if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4')
            return vectorType(scalar, Size(rest[0] - '0'));
        // The first digit counts columns and the second the components of each: "double4x2" is
        // four columns of two doubles. "int3x3" passes this test, but matrixType refuses its
        // integer columns.
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '2' && rest[0] <= '4' && rest[2] >= '2' && rest[2] <= '4')
            return matrixType(vectorType(scalar, Size(rest[2] - '0')), Size(rest[0] - '0'));
    }
    return TypeHandle();
}

TypeHandle builtin(const std::string& name)
{
    for (const Keyword& keyword : keywords)
        if (name == keyword.name)
            return keyword.make();
    return numericCompound(name);
}

// Each entry leaves known at its default of true, so the codes are reported as valid.
const MdlEnumerator gammaModes[] = { { "gamma_default", 0 }, { "gamma_linear", 1 }, { "gamma_srgb", 2 } };
const MdlEnumerator intensityModes[] = { { "intensity_radiant_exitance", 0 }, { "intensity_power", 1 } };

Struct::Fields fields(std::initializer_list<std::pair<TypeHandle, const char*>> list)
{
    Struct::Fields result;
    for (const auto& [type, name] : list)
        result.emplace_back(type, name);
    return result;
}

} // namespace

// Makes a new object at each call. Kinds that need more data, such as vectors or enums, are
// refused, because a plain object would lack their interface.
TypeHandle plainType(Sint32 kind)
{
    switch (kind) {
    case IType::TK_BOOL:
    case IType::TK_INT:
    case IType::TK_FLOAT:
    case IType::TK_DOUBLE:
    case IType::TK_STRING:
    case IType::TK_COLOR:
    case IType::TK_LIGHT_PROFILE:
    case IType::TK_BSDF_MEASUREMENT:
    case IType::TK_BSDF:
    case IType::TK_EDF:
    case IType::TK_VDF:
        return TypeHandle(new TypeOf<IType>(kind));
    default:
        return TypeHandle();
    }
}

TypeHandle aliasType(const TypeHandle& aliased, Uint32 modifiers)
{
    // The comparison is with exact values, so a combination of both modifiers is refused as well.
    if (!aliased || (modifiers != IType::MK_UNIFORM && modifiers != IType::MK_VARYING))
        return TypeHandle();
    return TypeHandle(new Alias(aliased, modifiers));
}

// Any text other than "uniform" or empty counts as varying; callers must pass one of the three
// known forms.
TypeHandle withFrequency(const TypeHandle& type, const std::string& frequency)
{
    if (!type || frequency.empty())
        return type;
    return aliasType(type, frequency == "uniform" ? IType::MK_UNIFORM : IType::MK_VARYING);
}

TypeHandle vectorType(const TypeHandle& element, Size size)
{
    // The empty test must come first, since the kind is read through the handle.
    if (!element || !scalarKind(element->get_kind()) || size < 2 || size > 4)
        return TypeHandle();
    return TypeHandle(new Sequence<IType_vector>(IType::TK_VECTOR, element, size));
}

TypeHandle matrixType(const TypeHandle& column, Size columns)
{
    // The column must itself be a vector; a scalar or an array has no such interface and leads to
    // an empty handle.
    const Handle<IType_vector> vector = column ? column.get_interface<IType_vector>() : Handle<IType_vector>();
    if (!vector || columns < 2 || columns > 4)
        return TypeHandle();
    // get_element_type has already added a reference, and the handle takes it over and releases
    // it.
    const TypeHandle element(vector->get_element_type());
    if (element->get_kind() != IType::TK_FLOAT && element->get_kind() != IType::TK_DOUBLE)
        return TypeHandle();
    return TypeHandle(new Sequence<IType_matrix>(IType::TK_MATRIX, column, columns));
}

TypeHandle arrayType(const TypeHandle& element, Sint64 size, const std::string& symbol)
{
    if (!element)
        return TypeHandle();
    return TypeHandle(new Array(element, size, symbol));
}

// A range test, so it holds only while the shape constants run without gaps from TS_2D to TS_PTEX.
TypeHandle textureType(Sint32 shape)
{
    if (shape < IType_texture::TS_2D || shape > IType_texture::TS_PTEX)
        return TypeHandle();
    return TypeHandle(new Texture(shape));
}

TypeHandle predefinedEnum(Sint32 id)
{
    if (id == IType_enum::EID_TEX_GAMMA_MODE)
        return TypeHandle(new Enum("::tex::gamma_mode", { std::begin(gammaModes), std::end(gammaModes) }, id));
    if (id == IType_enum::EID_INTENSITY_MODE)
        return TypeHandle(new Enum("::intensity_mode", { std::begin(intensityModes), std::end(intensityModes) }, id));
    return TypeHandle();
}

// Builds nested structs by calling itself: material needs surface, which needs emission, which
// needs the intensity mode. Every call makes new objects, so surface and backface of one material
// are two objects with the same symbol. Compare types by symbol or id, not by pointer.
TypeHandle predefinedStruct(Sint32 id)
{
    const auto color = [] { return plainType(IType::TK_COLOR); };
    const auto float3 = [] { return vectorType(plainType(IType::TK_FLOAT), 3); };
    switch (id) {
    case IType_struct::SID_MATERIAL_EMISSION:
        return TypeHandle(new Struct("::material_emission",
            fields({ { plainType(IType::TK_EDF), "emission" }, { color(), "intensity" },
                { predefinedEnum(IType_enum::EID_INTENSITY_MODE), "mode" } }),
            id));
    case IType_struct::SID_MATERIAL_SURFACE:
        return TypeHandle(new Struct("::material_surface",
            fields({ { plainType(IType::TK_BSDF), "scattering" },
                { predefinedStruct(IType_struct::SID_MATERIAL_EMISSION), "emission" } }),
            id));
    case IType_struct::SID_MATERIAL_VOLUME:
        return TypeHandle(new Struct("::material_volume",
            fields({ { plainType(IType::TK_VDF), "scattering" }, { color(), "absorption_coefficient" },
                { color(), "scattering_coefficient" } }),
            id));
    case IType_struct::SID_MATERIAL_GEOMETRY:
        return TypeHandle(new Struct("::material_geometry",
            fields({ { float3(), "displacement" }, { plainType(IType::TK_FLOAT), "cutout_opacity" },
                { float3(), "normal" } }),
            id));
    case IType_struct::SID_MATERIAL:
        return TypeHandle(new Struct("::material",
            fields({ { plainType(IType::TK_BOOL), "thin_walled" },
                { predefinedStruct(IType_struct::SID_MATERIAL_SURFACE), "surface" },
                { predefinedStruct(IType_struct::SID_MATERIAL_SURFACE), "backface" }, { color(), "ior" },
                { predefinedStruct(IType_struct::SID_MATERIAL_VOLUME), "volume" },
                { predefinedStruct(IType_struct::SID_MATERIAL_GEOMETRY), "geometry" } }),
            id));
    default:
        return TypeHandle();
    }
}

std::string mdlModuleOf(const std::string& symbol)
{
    // In "::base::mono_mode" the last "::" is at position 6, leaving "::base". In "::material" it
    // is at 0, so the module part is empty.
    const std::size_t last = symbol.rfind("::");
    return last == std::string::npos ? std::string() : symbol.substr(0, last);
}

MdlTypeReader::MdlTypeReader(ModuleLookup lookup)
    : lookup_(std::move(lookup))
{
}

// Resolves in a fixed order, so a built-in name wins over a declaration of the same name in the
// module. From "::base", "mono_mode" becomes "::base::mono_mode" and "tex::wrap_mode" becomes
// "::tex::wrap_mode".
TypeHandle MdlTypeReader::read(const std::string& written, const std::string& module, std::string* signature) const
{
    std::string name = written;
    const std::size_t bracket = name.find('[');
    if (bracket != std::string::npos && name.back() == ']') {
        // For "color[3]" the bracket is at 5 and the length 8, so one character, "3", is taken;
        // "color" is then read by itself.
        const std::string size = name.substr(bracket + 1, name.size() - bracket - 2);
        std::string elementSignature;
        const TypeHandle element = read(name.substr(0, bracket), module, &elementSignature);
        char* end = nullptr;
        const long long count = std::strtoll(size.c_str(), &end, 10);
        // The whole text must be a number. "[]" and "[n]" are deferred, the first with an empty
        // symbol and the second with "n".
        const bool immediate = !size.empty() && *end == 0 && count >= 0;
        // A deferred size is left out, so "float[n]" is written "float[]" while "float[4]" stays.
        // The signature is filled in even when the element names no type, so test the returned
        // handle first.
        if (signature != nullptr)
            *signature = elementSignature + "[" + (immediate ? size : std::string()) + "]";
        return arrayType(element, immediate ? count : -1, immediate ? std::string() : size);
    }
    // Misses are cached too, as empty handles, so a declared name goes through the keyword list
    // only once. The name alone is a sufficient key because built-ins do not depend on the module.
    auto known = builtins_.find(name);
    if (known == builtins_.end())
        known = builtins_.emplace(name, builtin(name)).first;
    if (known->second) {
        if (signature != nullptr)
            *signature = name;
        return known->second;
    }
    // A plain name is the module's own; a relative qualified name starts at the root.
    std::string symbol = name.rfind("::", 0) == 0 ? name
        : name.find("::") != std::string::npos    ? "::" + name
                                                  : module + "::" + name;
    if (symbol == "::tex::gamma_mode" || symbol == "::intensity_mode") {
        if (signature != nullptr)
            *signature = symbol;
        return declared(symbol);
    }
    const TypeHandle type = declared(symbol);
    if (type && signature != nullptr)
        *signature = symbol;
    return type;
}

// Predefined symbols are answered before any module is looked up, so they resolve without one.
TypeHandle MdlTypeReader::declared(const std::string& symbol) const
{
    if (symbol == "::tex::gamma_mode")
        return predefinedEnum(IType_enum::EID_TEX_GAMMA_MODE);
    if (symbol == "::intensity_mode")
        return predefinedEnum(IType_enum::EID_INTENSITY_MODE);
    const char* const predefined[]
        = { "::material_emission", "::material_surface", "::material_volume", "::material_geometry", "::material" };
    // The position in the list is passed on as the struct id, so the order must follow the SID
    // constants.
    for (Sint32 id = 0; id < 5; ++id)
        if (symbol == predefined[id])
            return predefinedStruct(id);
    const auto known = declared_.find(symbol);
    if (known != declared_.end())
        return known->second;
    const TypeHandle type = readDeclared(symbol);
    // Only successes are kept. A symbol that fails now is looked up again next time and is found
    // once its module is available.
    if (type)
        declared_[symbol] = type;
    return type;
}

TypeHandle MdlTypeReader::readDeclared(const std::string& symbol) const
{
    const std::string module = mdlModuleOf(symbol);
    // The returned text is still in use while field types are read, which may call the lookup
    // again, so its pointers must stay valid across further lookups.
    const MdlModuleText* text = module.empty() ? nullptr : lookup_(module);
    if (text == nullptr)
        return TypeHandle();
    // Skips the module part and the two colons: for "::base::mono_mode" that is 6 + 2, leaving
    // "mono_mode".
    const std::string simple = symbol.substr(module.size() + 2);
    // Enums are searched before structs, and the exported flag is not consulted, so a module's
    // private types resolve as well.
    for (const MdlEnum& declaration : text->enums)
        if (declaration.name == simple)
            return TypeHandle(new Enum(symbol, declaration.values, IType_enum::EID_USER));
    for (const MdlStruct& declaration : text->structs)
        if (declaration.name == simple) {
            Struct::Fields members;
            for (const MdlParameter& field : declaration.fields) {
                // The field's type is read in the module that declares the struct, not the one
                // that asked for it. A field whose type is unknown stays in the list with an empty
                // handle, so field positions still match the text.
                members.emplace_back(withFrequency(read(field.type, module), field.frequency), field.name);
            }
            return TypeHandle(new Struct(symbol, std::move(members), IType_struct::SID_USER));
        }
    return TypeHandle();
}

} // namespace ptsdk::core
