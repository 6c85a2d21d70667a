#pragma once

// An MDL material definition of the database (see Definition). Its element is removed from the database when
// the object goes.

#include "iray/src/Definition.h"

namespace Qvx {
namespace IRay {

class MDLModule;

class MaterialDefinition : public Definition
{
public:
    using SPtr = std::shared_ptr<MaterialDefinition>;

    // For the module that holds it and its full database name as the module's index keys it.
    MaterialDefinition(const MDLModule& module, const std::string& name);
    ~MaterialDefinition() override;
    MaterialDefinition(const MaterialDefinition&) = delete;
    MaterialDefinition& operator=(const MaterialDefinition&) = delete;

    const std::string& name() const override;
    std::string moduleName() const override;
    const std::shared_ptr<ParametersController>& parameters() const override;
    const std::shared_ptr<AnnotationsController>& annotations() const override;
    const ReturnValue& returnValue() const override;
    bool isExported() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
