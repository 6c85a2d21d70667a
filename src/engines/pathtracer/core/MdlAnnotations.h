#pragma once

#include "MdlParser.h"
#include "MdlTypes.h"
#include "ptsdk/IExpression.h"

#include <string>
#include <vector>

namespace ptsdk::core {

// The value of a constant as a module writes it ("1.0", "\"text\"", "color(0.5)", "float2(0, 1)",
// "string[](\"a\", \"b\")", "::tex::gamma_srgb") for a parameter of `type`; null when the text is no literal
// of that type (a call of a definition, say). With a new reference.
IValue* readConstant(const std::string& text, const IType* type);

// Reads the annotations of one block as the parser keeps them ("anno::hard_range(0.0, 10.0)"): each is matched
// with the first declaration of its name, seen from the module `module`, whose parameters take its arguments,
// and carries the declaration's full name and parameter names. Annotations that match no declaration are left
// out. Null for an empty block.
class MdlAnnotationReader
{
public:
    MdlAnnotationReader(const MdlTypeReader& types, MdlTypeReader::ModuleLookup modules, const MdlModuleText& module,
        std::string moduleName);

    Handle<const IAnnotation_block> block(const std::vector<std::string>& texts) const;
    // The blocks of the parameters that have annotations, by parameter name.
    Handle<const IAnnotation_list> parameterBlocks(const std::vector<MdlParameter>& parameters) const;

private:
    Handle<const IAnnotation> annotation(const std::string& text) const;

    const MdlTypeReader& types_;
    MdlTypeReader::ModuleLookup modules_;
    const MdlModuleText& module_;
    const std::string moduleName_;
};

// The parameters' types by name, and their defaults as constants (see IDefinition).
Handle<const IType_list> typeList(const std::vector<MdlParameter>& parameters, const std::vector<TypeHandle>& types);
Handle<const IExpression_list> defaultList(
    const std::vector<MdlParameter>& parameters, const std::vector<TypeHandle>& types);

} // namespace ptsdk::core
