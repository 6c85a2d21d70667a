#pragma once

// The annotations of one annotation block of an MDL element of the database: a definition's own block, its
// return value's, or one parameter's. An instance or a call reads its definition's blocks. Held by shared
// pointer by the definitions and parameters that own the block; used on the thread that drives the
// integration.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;

class AnnotationsController
{
public:
    using SPtr = std::shared_ptr<AnnotationsController>;

    // Which block of the element the controller reads.
    enum Kind
    {
        DefinitionBlock = 0,
        ReturnBlock = 1,
        ParameterBlock = 2
    };

    AnnotationsController(Context* context, Kind kind, std::string elementName, std::string parameterName);
    ~AnnotationsController();
    AnnotationsController(const AnnotationsController&) = delete;
    AnnotationsController& operator=(const AnnotationsController&) = delete;

    static SPtr createForDefinition(Context* context, const std::string& elementName);
    static SPtr createForReturn(Context* context, const std::string& elementName);
    static SPtr createForParameter(Context* context, const std::string& elementName, const std::string& parameterName);
    // The same, with the block given by its kind (the parameter name is read for the parameter block only).
    static SPtr create(Context* context, Kind kind, const std::string& elementName, const std::string& parameterName)
    {
        return std::make_shared<AnnotationsController>(
            context, kind, elementName, kind == ParameterBlock ? parameterName : std::string());
    }

    Context* context() const;
    Kind kind() const;
    const std::string& elementName() const;
    // Empty unless the controller reads a parameter's block.
    const std::string& parameterName() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
