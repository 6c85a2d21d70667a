#pragma once

// The parameter list of one MDL element of the database (a material or function definition, a material
// instance, a function call): each parameter's name, type, default or argument and annotations, read and
// written as values of the integration. Held by shared pointer by the definitions and instances of the
// element; used on the thread that drives the integration.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class Data;

class ParametersController
{
public:
    using SPtr = std::shared_ptr<ParametersController>;

    ~ParametersController();
    ParametersController(const ParametersController&) = delete;
    ParametersController& operator=(const ParametersController&) = delete;

    // Reads the element of that database name at once.
    static SPtr create(Context* context, const std::string& elementName);

    // The definition's default of the named parameter; false (and `value` unchanged) when it has none.
    bool defaultValue(const std::string& name, std::shared_ptr<Data>& value) const;
    // The element's current argument (a definition's default); false when there is none.
    bool argument(const std::string& name, std::shared_ptr<Data>& value) const;
    bool argumentValue(const std::string& name, std::shared_ptr<Data>& value) const { return argument(name, value); }
    // Writes the argument of an instance or a call (`index` -1: the whole argument); false, with the
    // library's reason logged, when it is refused.
    bool setArgument(const std::string& name, const std::shared_ptr<Data>& value, int index = -1);

private:
    ParametersController();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
