// A parameter list that knows its element's name only, until the parameters are read from the database.
// Linked into the programs that link the integration.

#include "iray/src/ParametersController.h"

namespace Qvx {
namespace IRay {

struct ParametersController::Impl_
{
    std::string elementName;
};

ParametersController::ParametersController()
    : impl_(std::make_unique<Impl_>())
{
}

ParametersController::~ParametersController() = default;

ParametersController::SPtr ParametersController::create(Context*, const std::string& elementName)
{
    SPtr made(new ParametersController());
    made->impl_->elementName = elementName;
    return made;
}

bool ParametersController::defaultValue(const std::string&, std::shared_ptr<Data>&) const
{
    return false;
}

bool ParametersController::argument(const std::string&, std::shared_ptr<Data>&) const
{
    return false;
}

bool ParametersController::setArgument(const std::string&, const std::shared_ptr<Data>&, int)
{
    return false;
}

} // namespace IRay
} // namespace Qvx
