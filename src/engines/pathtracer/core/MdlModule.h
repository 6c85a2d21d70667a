#pragma once

#include "Element.h"
#include "MdlParser.h"
#include "ptsdk/IExpression.h"
#include "MdlTypes.h"
#include "ptsdk/IModule.h"

#include <memory>
#include <string>
#include <vector>

namespace ptsdk::core {

// One material or function definition as the import builds it. Shared by the element and its copies.
struct MdlDefinitionData
{
    bool material = false;
    std::string module; // "mdl::base"
    std::string dbName; // "mdl::base::file_texture(texture_2d,…)"
    bool exported = false;
    std::vector<MdlParameter> parameters;
    std::vector<TypeHandle> parameterTypes;
    TypeHandle returnType;
    std::vector<std::string> annotations;
    // What the texts above read as, once the module's imports are in.
    Handle<const IType_list> typeList;
    Handle<const IExpression_list> defaults;
    Handle<const IAnnotation_block> annotationBlock;
    Handle<const IAnnotation_block> returnBlock;
    Handle<const IAnnotation_list> parameterBlocks;
};

// One module as the import builds it. Shared by the element and its copies.
struct MdlModuleData
{
    std::string dbName; // "mdl::base"
    std::string mdlName; // "::base"
    std::string fileName; // empty for a module built into the library
    bool standard = false;
    MdlModuleText text;
    std::vector<std::string> imports; // database names
    std::vector<std::string> materials;
    std::vector<std::string> functions;
};

// The elements of modules and definitions; only the import makes them.
Element* createModuleElement(std::shared_ptr<const MdlModuleData> data);
Element* createDefinitionElement(std::shared_ptr<const MdlDefinitionData> data);
// The module data behind an element of this library, null for any other element.
const MdlModuleData* moduleData(const IInterface* element);

} // namespace ptsdk::core
