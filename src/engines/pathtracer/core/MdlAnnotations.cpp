/*
 * Turns the constants and annotations that a module holds as text into typed values, expression
 * lists and annotation blocks. readConstant is the core: the type asked for picks the reading, and
 * compound values go through splitCall and compound, which calls readConstant again for their
 * components. MdlAnnotationReader splits an annotation the same way and tries the declarations of
 * that name until one takes the arguments. typeList and defaultList pair parameters with types by
 * index, so both vectors must run in the same order. Text that does not fit gives a null value,
 * and the callers choose what to do then.
 */
#include "MdlAnnotations.h"

#include "MdlValues.h"
#include "NamedList.h"
#include "ptsdk/InterfaceImpl.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace ptsdk::core {

namespace {

using ValueHandle = Handle<IValue>;

// The factories hold no state: one of each serves every import.
IValue_factory& valueFactory()
{
    static const Handle<IValue_factory> factory(createValueFactory());
    return *factory;
}

IExpression_factory& expressionFactory()
{
    static const Handle<IExpression_factory> factory(createExpressionFactory());
    return *factory;
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

std::string withoutSpaces(std::string text)
{
    std::string result;
    for (const char c : text)
        if (c != ' ')
            result += c;
    return result;
}

// Follows a chain of aliases to the type behind it, so that the switch in readConstant never meets
// TK_ALIAS. The handle takes over a reference, which is why the borrowed pointer is retained
// first; a null type gives a null handle.
TypeHandle unaliased(const IType* type)
{
    if (type != nullptr)
        type->retain();
    TypeHandle current(type);
    while (current && current->get_kind() == IType::TK_ALIAS) {
        const Handle<const IType_alias> alias(current->get_interface<IType_alias>());
        current = TypeHandle(alias->get_aliased_type());
    }
    return current;
}

// "f(a, g(b, c), \"d,e\")" as "f" and its top-level arguments; false for text that is no call.
bool splitCall(const std::string& text, std::string& callee, std::vector<std::string>& arguments)
{
    const std::size_t open = text.find('(');
    if (open == std::string::npos || text.back() != ')')
        return false;
    callee = withoutSpaces(text.substr(0, open));
    arguments.clear();
    const std::string inner = text.substr(open + 1, text.size() - open - 2);
    // An empty argument list must leave zero arguments; going on would push one empty string and
    // upset the count checks in compound and annotation.
    if (trimmed(inner).empty())
        return !callee.empty();
    // Commas split only at depth 0 and outside quotes. In the inner text a, g(b, c) the first
    // comma is at depth 0 and ends "a"; the parenthesis after g raises the depth to 1, so the
    // second comma stays inside "g(b, c)".
    int depth = 0;
    bool quoted = false;
    std::string current;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (quoted) {
            if (c == '\\' && i + 1 < inner.size())
                current += inner[i++];
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            arguments.push_back(trimmed(current));
            current.clear();
            continue;
        }
        current += c;
    }
    arguments.push_back(trimmed(current));
    // A bracket or quote left open makes the whole text no call, even though pieces may already
    // have been written to `arguments`.
    return !callee.empty() && depth == 0 && !quoted;
}

bool readInt(const std::string& text, Sint32& out)
{
    const std::string digits = withoutSpaces(text);
    if (digits.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 accepts prefixes: "0x10" reads as 16 and "010" as 8. The whole text must be used up,
    // so "1.0" stops at the dot and is refused; the range test then lets the cast to 32 bits keep
    // the number.
    const long long number = std::strtoll(digits.c_str(), &end, 0);
    if (*end != 0 || errno != 0 || number < -2147483647LL - 1 || number > 2147483647LL)
        return false;
    out = static_cast<Sint32>(number);
    return true;
}

// A float literal takes an "f" suffix, a double one a "d" suffix; integers serve both.
bool readReal(const std::string& text, char suffix, double& out)
{
    std::string digits = withoutSpaces(text);
    // The expression suffix - 'a' + 'A' is the upper-case form, so "1.0F" loses its F. A "1.0d"
    // read with suffix 'f' keeps the d, strtod stops there, and the text is refused as a float.
    if (!digits.empty() && (digits.back() == suffix || digits.back() == suffix - 'a' + 'A'))
        digits.pop_back();
    if (digits.empty() || digits.find_first_of("xX") != std::string::npos)
        return false;
    char* end = nullptr;
    const double number = std::strtod(digits.c_str(), &end);
    if (*end != 0)
        return false;
    out = number;
    return true;
}

bool readString(const std::string& text, std::string& out)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    out.clear();
    // Runs between the outer quotes. A bare quote inside means that the text is more than one
    // literal, as in "a" + "b", and it is refused.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && i + 2 < text.size()) {
            const char escaped = text[++i];
            out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        } else if (text[i] == '"') {
            return false;
        } else {
            out += text[i];
        }
    }
    return true;
}

const char* scalarName(Sint32 kind)
{
    switch (kind) {
    case IType::TK_BOOL:
        return "bool";
    case IType::TK_INT:
        return "int";
    case IType::TK_FLOAT:
        return "float";
    case IType::TK_DOUBLE:
        return "double";
    default:
        return "";
    }
}

// Fills the compound's components from the arguments, one argument standing for all of them.
IValue* compound(IValue* made, const std::vector<std::string>& arguments)
{
    // Takes ownership of `made` at once, so the early returns release a half-filled value; a null
    // `made` ends at the check below.
    ValueHandle result(made);
    const Handle<IValue_compound> parts(result ? result->get_interface<IValue_compound>() : nullptr);
    if (!parts || (arguments.size() != 1 && arguments.size() != parts->get_size()))
        return nullptr;
    for (Size i = 0; i < parts->get_size(); ++i) {
        // The component's type comes from the value already in place, which lets one loop serve
        // colours, vectors and arrays, and lets nested compounds recurse through readConstant. For
        // "color(0.5)" the index stays 0, so each component reads "0.5".
        const Handle<const IValue> current(parts->get_value(i));
        const TypeHandle type(current->get_type());
        ValueHandle component(readConstant(arguments[arguments.size() == 1 ? 0 : i], type.get()));
        if (!component || parts->set_value(i, component.get()) != 0)
            return nullptr;
    }
    return result.extract();
}

class Annotation final : public InterfaceImpl<IAnnotation>
{
public:
    Annotation(std::string name, Handle<const IExpression_list> arguments)
        : name_(std::move(name))
        , arguments_(std::move(arguments))
    {
    }
    const char* get_name() const override { return name_.c_str(); }
    const IExpression_list* get_arguments() const override
    {
        // Hands out a counted reference: the caller must release it, while the member keeps its
        // own.
        arguments_->retain();
        return arguments_.get();
    }

private:
    const std::string name_;
    const Handle<const IExpression_list> arguments_;
};

class AnnotationBlock final : public InterfaceImpl<IAnnotation_block>
{
public:
    explicit AnnotationBlock(std::vector<Handle<const IAnnotation>> annotations)
        : annotations_(std::move(annotations))
    {
    }
    Size get_size() const override { return annotations_.size(); }
    const IAnnotation* get_annotation(Size index) const override
    {
        if (index >= annotations_.size())
            return nullptr;
        annotations_[index]->retain();
        return annotations_[index].get();
    }

private:
    const std::vector<Handle<const IAnnotation>> annotations_;
};

class AnnotationList final : public NamedList<IAnnotation_list, IAnnotation_block>
{
public:
    using NamedList::NamedList;
    const IAnnotation_block* get_annotation_block(Size index) const override { return entry(index); }
    const IAnnotation_block* get_annotation_block(const char* name) const override { return entry(get_index(name)); }
};

class TypeList final : public NamedList<IType_list, IType>
{
public:
    using NamedList::NamedList;
    const IType* get_type(Size index) const override { return entry(index); }
    const IType* get_type(const char* name) const override { return entry(get_index(name)); }
};

} // namespace

// Trims the text, strips aliases from the type and lets the kind pick the literal form. Null is an
// ordinary answer here: annotation then goes on to the next declaration, and defaultList falls
// back to a fresh value of the type.
IValue* readConstant(const std::string& written, const IType* type)
{
    const TypeHandle plain = unaliased(type);
    const std::string text = trimmed(written);
    if (!plain || text.empty())
        return nullptr;
    IValue_factory* const values = &valueFactory();
    std::string callee;
    std::vector<std::string> arguments;
    const bool call = splitCall(text, callee, arguments);
    switch (plain->get_kind()) {
    case IType::TK_BOOL:
        if (text == "true" || text == "false")
            return values->create_bool(text == "true");
        return nullptr;
    case IType::TK_INT: {
        Sint32 number = 0;
        return readInt(text, number) ? values->create_int(number) : nullptr;
    }
    case IType::TK_FLOAT: {
        double number = 0;
        return readReal(text, 'f', number) ? values->create_float(static_cast<Float32>(number)) : nullptr;
    }
    case IType::TK_DOUBLE: {
        double number = 0;
        return readReal(text, 'd', number) ? values->create_double(number) : nullptr;
    }
    case IType::TK_STRING: {
        std::string contents;
        return readString(text, contents) ? values->create_string(contents.c_str()) : nullptr;
    }
    case IType::TK_ENUM: {
        const Handle<const IType_enum> enumeration(plain->get_interface<IType_enum>());
        // Only the last part of a qualified name counts: "::tex::gamma_srgb" is compared as
        // "gamma_srgb". The value is made from the position i in the type's list of names.
        const std::size_t last = text.rfind("::");
        const std::string name = withoutSpaces(last == std::string::npos ? text : text.substr(last + 2));
        for (Size i = 0; i < enumeration->get_size(); ++i)
            if (name == enumeration->get_value_name(i))
                return values->create_enum(enumeration.get(), i);
        return nullptr;
    }
    case IType::TK_COLOR:
        return call && callee == "color" ? compound(values->create(plain.get()), arguments) : nullptr;
    case IType::TK_VECTOR: {
        const Handle<const IType_vector> vector(plain->get_interface<IType_vector>());
        const TypeHandle element(vector->get_element_type());
        // The constructor's name must match element type and size: float elements and a size of 2
        // ask for "float2", so "float3(1.0)" is refused for such a parameter.
        const std::string name = scalarName(element->get_kind()) + std::to_string(vector->get_size());
        return call && callee == name ? compound(values->create(plain.get()), arguments) : nullptr;
    }
    case IType::TK_ARRAY: {
        const Handle<const IType_array> array(plain->get_interface<IType_array>());
        if (!call || callee.back() != ']')
            return nullptr;
        ValueHandle made(values->create(plain.get()));
        const Handle<IValue_array> elements(made ? made->get_interface<IValue_array>() : nullptr);
        // An array without a fixed size first gets as many elements as there are arguments,
        // because compound compares the two counts. For string[]("a", "b") the size becomes 2.
        if (!elements || (!array->is_immediate_sized() && elements->set_size(arguments.size()) != 0))
            return nullptr;
        return compound(made.extract(), arguments);
    }
    case IType::TK_TEXTURE:
    case IType::TK_LIGHT_PROFILE:
    case IType::TK_BSDF_MEASUREMENT:
        // A resource constructor names a file, not an element: the value stays an empty reference.
        return call ? values->create(plain.get()) : nullptr;
    default:
        return nullptr;
    }
}

// Keeps references to `types` and `module`, so both must outlive the reader. The module's own text
// is passed in because the importer stores a module only after its definitions have been made.
MdlAnnotationReader::MdlAnnotationReader(const MdlTypeReader& types, MdlTypeReader::ModuleLookup modules,
    const MdlModuleText& module, std::string moduleName)
    : types_(types)
    , modules_(std::move(modules))
    , module_(module)
    , moduleName_(std::move(moduleName))
{
}

// Scopes are tried in order, and within each the declarations in the order they are held, so the
// first that fits wins: "0" suits a float parameter as well as an int one. Null means that no
// declaration took the arguments.
Handle<const IAnnotation> MdlAnnotationReader::annotation(const std::string& text) const
{
    std::string callee;
    std::vector<std::string> arguments;
    if (!splitCall(trimmed(text), callee, arguments))
        return Handle<const IAnnotation>();
    // The modules to look in: the one the name gives, else the module itself and then its imports.
    std::vector<std::pair<std::string, const MdlModuleText*>> scopes;
    std::string name = callee;
    const std::size_t last = callee.rfind("::");
    if (last != std::string::npos) {
        std::string owner = callee.substr(0, last);
        // For "anno::hard_range" the owner is "anno", which becomes "::anno" because modules are
        // looked up by absolute name.
        if (owner.rfind("::", 0) != 0)
            owner = "::" + owner;
        scopes.emplace_back(owner, owner == moduleName_ ? &module_ : modules_(owner));
        name = callee.substr(last + 2);
    } else {
        scopes.emplace_back(moduleName_, &module_);
        for (const std::string& imported : module_.imports)
            scopes.emplace_back(imported, modules_(imported));
    }
    IExpression_factory* const expressions = &expressionFactory();
    for (const auto& [owner, declared] : scopes) {
        if (declared == nullptr)
            continue;
        for (const MdlFunction& declaration : declared->annotationDeclarations) {
            if (declaration.name != name || declaration.parameters.size() != arguments.size())
                continue;
            // Each candidate starts with a new list, so constants from a declaration that failed
            // halfway are dropped with it.
            Handle<IExpression_list> list(expressions->create_expression_list());
            std::string signature;
            bool fits = true;
            for (std::size_t i = 0; fits && i < arguments.size(); ++i) {
                const MdlParameter& parameter = declaration.parameters[i];
                std::string written;
                // The type is read from the viewpoint of the declaring module, not the annotated
                // one. For the arguments 0.0 and 10.0 an overload with int parameters ends at
                // "0.0", which readInt refuses, and the search goes on.
                const TypeHandle type = types_.read(parameter.type, owner, &written);
                ValueHandle value(type ? readConstant(arguments[i], type.get()) : nullptr);
                fits = bool(value);
                if (fits) {
                    const Handle<IExpression> constant(expressions->create_constant(value.get()));
                    list->add_expression(parameter.name.c_str(), constant.get());
                }
                signature += (i == 0 ? "" : ",") + written;
            }
            if (fits)
                return Handle<const IAnnotation>(new Annotation(
                    owner + "::" + name + "(" + signature + ")", Handle<const IExpression_list>(list.extract())));
        }
    }
    return Handle<const IAnnotation>();
}

Handle<const IAnnotation_block> MdlAnnotationReader::block(const std::vector<std::string>& texts) const
{
    if (texts.empty())
        return Handle<const IAnnotation_block>();
    std::vector<Handle<const IAnnotation>> annotations;
    // Unmatched annotations are skipped. If none match, the block exists but is empty, which
    // differs from the null handle given when there were no annotation texts at all.
    for (const std::string& text : texts)
        if (Handle<const IAnnotation> read = annotation(text))
            annotations.push_back(std::move(read));
    return Handle<const IAnnotation_block>(new AnnotationBlock(std::move(annotations)));
}

Handle<const IAnnotation_list> MdlAnnotationReader::parameterBlocks(const std::vector<MdlParameter>& parameters) const
{
    AnnotationList::Entries entries;
    for (const MdlParameter& parameter : parameters)
        if (Handle<const IAnnotation_block> read = block(parameter.annotations))
            entries.emplace_back(parameter.name, std::move(read));
    return Handle<const IAnnotation_list>(new AnnotationList(std::move(entries)));
}

Handle<const IType_list> typeList(const std::vector<MdlParameter>& parameters, const std::vector<TypeHandle>& types)
{
    TypeList::Entries entries;
    for (std::size_t i = 0; i < parameters.size() && i < types.size(); ++i)
        entries.emplace_back(parameters[i].name, types[i]);
    return Handle<const IType_list>(new TypeList(std::move(entries)));
}

Handle<const IExpression_list> defaultList(
    const std::vector<MdlParameter>& parameters, const std::vector<TypeHandle>& types)
{
    IValue_factory* const values = &valueFactory();
    IExpression_factory* const expressions = &expressionFactory();
    Handle<IExpression_list> list(expressions->create_expression_list());
    for (std::size_t i = 0; i < parameters.size() && i < types.size(); ++i) {
        // A parameter without a default gets no entry, so the list may be shorter than
        // `parameters` and must be read by name, not by the parameter's index.
        if (parameters[i].defaultText.empty() || !types[i])
            continue;
        ValueHandle value(readConstant(parameters[i].defaultText, types[i].get()));
        // A default that is no literal, such as a call of a definition, is replaced by the
        // factory's fresh value of the type, so the parameter still shows up as having a default.
        // Only when the factory makes no value either is it left out.
        if (!value)
            value = values->create(types[i].get());
        if (!value)
            continue;
        const Handle<IExpression> constant(expressions->create_constant(value.get()));
        list->add_expression(parameters[i].name.c_str(), constant.get());
    }
    return Handle<const IExpression_list>(list.extract());
}

} // namespace ptsdk::core
