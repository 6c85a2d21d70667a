/*
 * Makes the default value of each atomic type through the matching value class. The context and
 * the asking type object are ignored, so the value does not depend on either.
 */
#include "iray/src/MDLTypeAtomic.h"

#include "iray/src/MDLBoolean.h"
#include "iray/src/MDLDouble.h"
#include "iray/src/MDLFloat.h"
#include "iray/src/MDLInteger.h"
#include "iray/src/MDLString.h"

namespace Qvx {
namespace IRay {

std::shared_ptr<Data> MDLTypeBoolean::createValue(Context*, const SPtr&) const
{
    return MDLBoolean::create();
}

std::shared_ptr<Data> MDLTypeInteger::createValue(Context*, const SPtr&) const
{
    return MDLInteger::create();
}

std::shared_ptr<Data> MDLTypeFloat::createValue(Context*, const SPtr&) const
{
    return MDLFloat::create();
}

std::shared_ptr<Data> MDLTypeDouble::createValue(Context*, const SPtr&) const
{
    return MDLDouble::create();
}

std::shared_ptr<Data> MDLTypeString::createValue(Context*, const SPtr&) const
{
    // The string value is given its type and text here: a type with modifier bits 0 and an empty
    // text.
    return std::make_shared<MDLString>(MDLTypeString::create(0), std::string());
}

} // namespace IRay
} // namespace Qvx
