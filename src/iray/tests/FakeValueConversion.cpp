// The value conversion reduced to the scalar, string and array constants the fixtures use, until the whole value
// model converts. Linked into the integration's tests.

#include "iray/src/IRayContext.h"
#include "iray/src/MDLArray.h"
#include "iray/src/MDLBoolean.h"
#include "iray/src/MDLColor.h"
#include "iray/src/MDLDouble.h"
#include "iray/src/MDLEnum.h"
#include "iray/src/MDLFloat.h"
#include "iray/src/MDLInteger.h"
#include "iray/src/MDLMatrix.h"
#include "iray/src/MDLReference.h"
#include "iray/src/MDLString.h"
#include "iray/src/MDLStruct.h"
#include "iray/src/MDLTypeArray.h"
#include "iray/src/MDLVector.h"
#include "iray/src/ValueConversion.h"
#include "ptsdk/IMdlFactory.h"

namespace Qvx {
namespace IRay {

namespace {

// Callers have checked the kind of the value beforehand and use the result without testing it for
// null.
template <class I> ptsdk::Handle<const I> viewAs(const ptsdk::IValue* value)
{
    return ptsdk::Handle<const I>(value->get_interface<I>());
}

} // namespace

// Picks the class of the result by the kind of the value and gives each scalar or string a newly
// created type. Null goes in as null and comes out as null, as do the kinds not listed.
std::shared_ptr<Data> dataFromValue(Context* context, const ptsdk::IValue* value)
{
    if (value == nullptr)
        return nullptr;
    switch (value->get_kind()) {
    case ptsdk::IValue::VK_BOOL:
        return std::make_shared<MDLBoolean>(MDLTypeBoolean::create(0), viewAs<ptsdk::IValue_bool>(value)->get_value());
    case ptsdk::IValue::VK_INT:
        return std::make_shared<MDLInteger>(MDLTypeInteger::create(0), viewAs<ptsdk::IValue_int>(value)->get_value());
    case ptsdk::IValue::VK_FLOAT:
        return std::make_shared<MDLFloat>(MDLTypeFloat::create(0), viewAs<ptsdk::IValue_float>(value)->get_value());
    case ptsdk::IValue::VK_DOUBLE:
        return std::make_shared<MDLDouble>(MDLTypeDouble::create(0), viewAs<ptsdk::IValue_double>(value)->get_value());
    case ptsdk::IValue::VK_STRING:
        return std::make_shared<MDLString>(MDLTypeString::create(0), viewAs<ptsdk::IValue_string>(value)->get_value());
    case ptsdk::IValue::VK_ARRAY: {
        // Arrays of strings and integers, as annotations carry them.
        const ptsdk::Handle<const ptsdk::IValue_array> array = viewAs<ptsdk::IValue_array>(value);
        std::vector<std::shared_ptr<Data>> elements;
        // The temporary handle holds the element until the recursive call has returned, so passing
        // its bare pointer is enough.
        for (ptsdk::Size i = 0; i < array->get_size(); ++i)
            elements.push_back(dataFromValue(context, ptsdk::Handle<const ptsdk::IValue>(array->get_value(i)).get()));
        const ptsdk::Handle<const ptsdk::IType_array> type(
            ptsdk::Handle<const ptsdk::IType>(array->get_type())->get_interface<ptsdk::IType_array>());
        // Read from the array's type and not from a first element, so an empty array gets its
        // element type too.
        const ptsdk::Handle<const ptsdk::IType> elementType(type->get_element_type());
        Type::SPtr element;
        if (elementType->get_kind() == ptsdk::IType::TK_STRING)
            element = MDLTypeString::create(0);
        else if (elementType->get_kind() == ptsdk::IType::TK_INT)
            element = MDLTypeInteger::create(0);
        // Only strings and integers have a type here. An array of floats gives null as a whole,
        // although its elements were converted above.
        if (!element)
            return nullptr;
        const auto made = std::make_shared<MDLArray>(context, MDLTypeArray::createDeferred(element, 0));
        // The size has to be set before the components: for two strings, resize(2) comes first and
        // then the indices 0 and 1 are filled.
        if (!made->resize(elements.size()))
            return nullptr;
        // One refused component gives up the entire array, so the caller never gets a partly
        // filled one.
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (!made->setComponent(i, elements[i]))
                return nullptr;
        return made;
    }
    default:
        return nullptr;
    }
}

// Goes the other way for booleans, integers, floats, doubles and strings. An array is not among
// them, so one obtained from dataFromValue gives null here. The caller takes over the pointer the
// factory created.
ptsdk::IValue* valueFromData(Context* context, ptsdk::ITransaction* transaction, const std::shared_ptr<Data>& data)
{
    IRayContext* own = toIRayContext(context);
    const ptsdk::Handle<ptsdk::IValue_factory> values
        = own ? own->createValueFactory(transaction) : ptsdk::Handle<ptsdk::IValue_factory>();
    // Covers three cases at once: a context that is not an IRayContext, a factory that could not
    // be made, and an empty value.
    if (!values || !data)
        return nullptr;
    if (const auto value = std::dynamic_pointer_cast<MDLBoolean>(data))
        return values->create_bool(value->value());
    if (const auto value = std::dynamic_pointer_cast<MDLInteger>(data))
        return values->create_int(value->value());
    if (const auto value = std::dynamic_pointer_cast<MDLFloat>(data))
        return values->create_float(value->value());
    if (const auto value = std::dynamic_pointer_cast<MDLDouble>(data))
        return values->create_double(value->value());
    if (const auto value = std::dynamic_pointer_cast<MDLString>(data))
        return values->create_string(value->toString().c_str());
    return nullptr;
}

// Answers by class alone and covers more than valueFromData converts: a color, vector or struct is
// constant here yet gives null there, so true is no promise of a conversion. Calls and parameter
// references are not in the list. An empty pointer fails each cast and gives false.
bool isConstantData(const std::shared_ptr<Data>& data)
{
    return std::dynamic_pointer_cast<MDLBoolean>(data) || std::dynamic_pointer_cast<MDLInteger>(data)
        || std::dynamic_pointer_cast<MDLFloat>(data) || std::dynamic_pointer_cast<MDLDouble>(data)
        || std::dynamic_pointer_cast<MDLColor>(data) || std::dynamic_pointer_cast<MDLReference>(data)
        || std::dynamic_pointer_cast<MDLEnum>(data) || std::dynamic_pointer_cast<MDLVector>(data)
        || std::dynamic_pointer_cast<MDLMatrix>(data) || std::dynamic_pointer_cast<MDLStruct>(data)
        || std::dynamic_pointer_cast<MDLString>(data) || std::dynamic_pointer_cast<MDLArray>(data);
}

// Knows the same five types as valueFromData and, like it, needs an IRayContext for the factory.
// Arrays, colors and other types give null, which callers have to expect.
const ptsdk::IType* rendererTypeFromType(Context* context, ptsdk::ITransaction* transaction, const Type::SPtr& type)
{
    IRayContext* own = toIRayContext(context);
    const ptsdk::Handle<ptsdk::IType_factory> types
        = own ? own->createTypeFactory(transaction) : ptsdk::Handle<ptsdk::IType_factory>();
    if (!types || !type)
        return nullptr;
    if (std::dynamic_pointer_cast<MDLTypeBoolean>(type))
        return types->create_bool();
    if (std::dynamic_pointer_cast<MDLTypeInteger>(type))
        return types->create_int();
    if (std::dynamic_pointer_cast<MDLTypeFloat>(type))
        return types->create_float();
    if (std::dynamic_pointer_cast<MDLTypeDouble>(type))
        return types->create_double();
    if (std::dynamic_pointer_cast<MDLTypeString>(type))
        return types->create_string();
    return nullptr;
}

} // namespace IRay
} // namespace Qvx
