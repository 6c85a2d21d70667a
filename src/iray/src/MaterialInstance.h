#pragma once

// One material instance or function call element of the database, with the definition it was made from, its
// parameter list and its annotations. Made by the material instance manager and by function calls; used on the
// thread that drives the integration.

#include "iray/src/Definition.h"

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class Data;
class ParametersController;

class MaterialInstance
{
public:
    using SPtr = std::shared_ptr<MaterialInstance>;

    // Uses the element of that name, made from the definition when there is none.
    MaterialInstance(Context* context, const std::string& name, const std::shared_ptr<Definition>& definition);
    ~MaterialInstance();
    MaterialInstance(const MaterialInstance&) = delete;
    MaterialInstance& operator=(const MaterialInstance&) = delete;

    const std::string& name() const;
    const std::shared_ptr<Definition>& definition() const;
    const std::shared_ptr<ParametersController>& parameters() const;
    // No type; the instance's own annotations.
    ReturnValue returnValue() const;
    // Writes the argument; false, the argument as it was, when the library refuses it.
    bool setArgument(const std::string& parameter, const std::shared_ptr<Data>& value);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
