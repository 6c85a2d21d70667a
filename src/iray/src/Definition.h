#pragma once

// An MDL material or function definition of the database, as its module's index holds it. Made by the module
// when it loads, shared with everyone who looks it up; used on the thread that drives the integration.

#include "iray/src/Type.h"

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class AnnotationsController;
class ParametersController;

// What a definition returns: its type (null when there is none) and the return value's annotations.
struct ReturnValue
{
    Type::SPtr type;
    std::shared_ptr<AnnotationsController> annotations;
};

class Definition
{
public:
    using SPtr = std::shared_ptr<Definition>;

    virtual ~Definition();

    // The database name ("mdl::base::file_texture(texture_2d,…)" for functions).
    virtual const std::string& name() const = 0;
    // The database name of the module: "mdl::base" for the function above.
    virtual std::string moduleName() const = 0;
    virtual const std::shared_ptr<ParametersController>& parameters() const = 0;
    virtual const std::shared_ptr<AnnotationsController>& annotations() const = 0;
    virtual const ReturnValue& returnValue() const = 0;
    virtual bool isExported() const = 0;

    // Other names of the same operations.
    std::string moduleDbName() const { return moduleName(); }
    const std::shared_ptr<ParametersController>& parametersController() const { return parameters(); }
};

} // namespace IRay
} // namespace Qvx
