/*
 * Keeps a list of element values in step with an array type. Construction fills a fixed-size array
 * with default elements, and later size changes pass through `resize`, which parsing and cloning
 * also use before they write element contents. Default elements come from a data factory built on
 * the kept context.
 */
#include "iray/src/MDLArray.h"

#include "iray/src/DataFactory.h"
#include "iray/src/MDLTypeArray.h"
#include "iray/src/MdlValueText.h"

namespace Qvx {
namespace IRay {

// The base takes a copy of `type` before the last initializer moves it away. A deferred-size array
// starts empty.
MDLArray::MDLArray(Context* context, std::shared_ptr<MDLTypeArray> type)
    : CompoundData(type)
    , context_(context)
    , arrayType_(std::move(type))
{
    if (arrayType_ && arrayType_->size() > 0)
        appendDefaults(static_cast<std::uint64_t>(arrayType_->size()));
}

std::shared_ptr<MDLArray> MDLArray::create(const DataFactory& factory, const std::shared_ptr<Type>& type)
{
    std::shared_ptr<MDLTypeArray> arrayType = std::dynamic_pointer_cast<MDLTypeArray>(type);
    if (!arrayType)
        return nullptr;
    return std::make_shared<MDLArray>(factory.context(), std::move(arrayType));
}

Context* MDLArray::context() const
{
    return context_;
}

const std::shared_ptr<MDLTypeArray>& MDLArray::arrayType() const
{
    return arrayType_;
}

bool MDLArray::resize(std::uint64_t count)
{
    std::vector<SPtr>& items = components_.items;
    // Tested before the type, so a fixed-size array accepts its own size and an array without a
    // type accepts 0.
    if (items.size() == count)
        return true;
    if (!arrayType_ || !arrayType_->isDeferred())
        return false;
    if (items.size() > count)
        items.resize(count);
    // Adds nothing after a shrink, because the list already has `count` elements.
    appendDefaults(count);
    return true;
}

// `count` is the total to reach, not the number to add: with 2 elements and a count of 5, three
// are appended.
void MDLArray::appendDefaults(std::uint64_t count)
{
    const DataFactory factory(context_);
    while (components_.items.size() < count)
        components_.items.push_back(factory.createData(arrayType_->elementType()));
}

std::string MDLArray::toString() const
{
    return components_.bracketed();
}

bool MDLArray::fromString(const std::string& text)
{
    const std::vector<std::string> groups = splitBracketGroups(text, '[', ']');
    // Only the empty text is an empty array; any other text without groups is malformed, and the array stays.
    if (groups.empty() && !text.empty())
        return false;
    // The size is settled before any element is parsed, so a wrong group count leaves a fixed-size
    // array untouched.
    if (!resize(groups.size()))
        return false;
    return components_.fromParts(groups);
}

Data::SPtr MDLArray::clone() const
{
    const auto copy = std::make_shared<MDLArray>(context_, arrayType_);
    // A fixed-size copy already has its elements from the constructor; a deferred one is empty and
    // must grow to match before the contents are copied.
    if (arrayType_ && arrayType_->isDeferred())
        copy->resize(components_.items.size());
    copy->components_.cloneFrom(components_);
    return copy;
}

} // namespace IRay
} // namespace Qvx
