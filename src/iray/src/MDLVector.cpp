/*
 * Holds a vector value as a list of scalar components made from its vector type. The constructor
 * fills that list, and reading, writing, text conversion and cloning all work on it through
 * `components_`. The static creators first make a vector type without modifiers and then pass it
 * to `create`, which refuses a null type.
 */
#include "iray/src/MDLVector.h"

#include "iray/src/FileUtils.h"
#include "iray/src/MDLTypeVector.h"

namespace Qvx {
namespace IRay {

// The base gets a copy of the pointer first, because the move into `vectorType_` empties the
// parameter; the body therefore tests the member. A null type leaves the component list unfilled.
MDLVector::MDLVector(std::shared_ptr<MDLTypeVector> type)
    : CompoundData(type)
    , vectorType_(std::move(type))
{
    if (vectorType_)
        components_.items = detail::scalarComponents(vectorType_->elementType(), vectorType_->componentCount(), false);
}

std::shared_ptr<MDLVector> MDLVector::create(std::shared_ptr<MDLTypeVector> type)
{
    if (!type)
        return nullptr;
    return std::make_shared<MDLVector>(std::move(type));
}

std::shared_ptr<MDLVector> MDLVector::createFloat3(float x, float y, float z)
{
    // The type has three components, so indices 0 to 2 exist before they are set. Each default
    // scalar is replaced by a new one holding the number.
    const std::shared_ptr<MDLVector> vector = create(MDLTypeVector::createFloat3(0));
    vector->setComponent(0, MDLFloat::create(x));
    vector->setComponent(1, MDLFloat::create(y));
    vector->setComponent(2, MDLFloat::create(z));
    return vector;
}

std::shared_ptr<MDLVector> MDLVector::createBool(std::uint64_t size)
{
    return create(MDLTypeVector::createBool(size, 0));
}

std::shared_ptr<MDLVector> MDLVector::createInt(std::uint64_t size)
{
    return create(MDLTypeVector::createInt(size, 0));
}

std::shared_ptr<MDLVector> MDLVector::createFloat(std::uint64_t size)
{
    return create(MDLTypeVector::createFloat(size, 0));
}

std::shared_ptr<MDLVector> MDLVector::createDouble(std::uint64_t size)
{
    return create(MDLTypeVector::createDouble(size, 0));
}

const std::shared_ptr<MDLTypeVector>& MDLVector::vectorType() const
{
    return vectorType_;
}

// clang-format off
bool MDLVector::getValues(std::vector<bool>& values) const { return components_.get(values); }
bool MDLVector::getValues(std::vector<std::int32_t>& values) const { return components_.get(values); }
bool MDLVector::getValues(std::vector<float>& values) const { return components_.get(values); }
bool MDLVector::getValues(std::vector<double>& values) const { return components_.get(values); }
bool MDLVector::setValues(const std::vector<bool>& values) { return components_.setAll(values); }
bool MDLVector::setValues(const std::vector<std::int32_t>& values) { return components_.setAll(values); }
bool MDLVector::setValues(const std::vector<float>& values) { return components_.setAll(values); }
bool MDLVector::setValues(const std::vector<double>& values) { return components_.setAll(values); }
// clang-format on

std::string MDLVector::toString() const
{
    return components_.joined();
}

bool MDLVector::fromString(const std::string& text)
{
    // For a float3, "1;2;3" splits into three parts, one per component in order.
    return components_.fromParts(splitString(text, ';', false));
}

Data::SPtr MDLVector::clone() const
{
    // The copy starts with default components of the same type object, then takes over clones of
    // the current ones. A vector without a type clones to null.
    const std::shared_ptr<MDLVector> copy = create(vectorType_);
    if (copy)
        copy->components_.cloneFrom(components_);
    return copy;
}

} // namespace IRay
} // namespace Qvx
