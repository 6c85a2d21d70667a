/*
 * Converts the renderer's types by switching on their kind and calling itself for aliased,
 * element, column and field types, so parts are registered before the type that holds them. The
 * finished type goes through the type manager of the context, and the manager's answer is what the
 * caller gets. Predefined types take the same path after being fetched inside a read transaction.
 * Array types can also be parsed from a name, where the element must already be obtainable from
 * the type manager and the result is not registered.
 */
#include "iray/src/MDLTypeFactory.h"

#include "iray/src/IRayContext.h"
#include "iray/src/MDLTypeArray.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeColor.h"
#include "iray/src/MDLTypeEnum.h"
#include "iray/src/MDLTypeMatrix.h"
#include "iray/src/MDLTypeReference.h"
#include "iray/src/MDLTypeStruct.h"
#include "iray/src/MDLTypeVector.h"
#include "iray/src/MdlNames.h"
#include "iray/src/TransactionGuard.h"
#include "iray/src/TypeMgr.h"
#include "ptsdk/Handle.h"
#include "ptsdk/IMdlFactory.h"
#include "ptsdk/IType.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Qvx {
namespace IRay {

namespace {

template <class I> ptsdk::Handle<I> as(const ptsdk::IType* type)
{
    return ptsdk::Handle<I>(const_cast<I*>(static_cast<const I*>(type->get_interface(I::IID()))));
}

// -1 (user-defined) gives 0, the predefined ids 0 … count-1 give 1 … count, any other id count + 1.
int predefinedKind(ptsdk::Sint32 id, int count)
{
    if (id == -1)
        return 0;
    // Enums pass a count of 2, so id 1 gives 2 and id 7 gives 3; structs pass 5, so id 4 gives 5
    // and id 5 gives 6.
    return id >= 0 && id < count ? id + 1 : count + 1;
}

} // namespace

int modifiersFromSdk(std::uint32_t modifiers)
{
    // Bits outside the mask are dropped: 7 becomes 6, and 1 becomes 0.
    return static_cast<int>(modifiers & (Type::uniformModifier | Type::varyingModifier));
}

MDLTypeFactory::MDLTypeFactory(IRayContext* context)
    : context_(context)
{
}

MDLTypeFactory::~MDLTypeFactory() = default;

Type::SPtr MDLTypeFactory::createType(const ptsdk::IType* type) const
{
    if (type == nullptr)
        return nullptr;
    const int modifiers = modifiersFromSdk(type->get_all_type_modifiers());
    // Holds the part in a handle while it is converted, so callers can pass a getter's result
    // straight in. A null part gives a null type.
    const auto component = [this](const ptsdk::IType* part) {
        const ptsdk::Handle<const ptsdk::IType> held(part);
        return createType(held.get());
    };
    Type::SPtr made;
    switch (type->get_kind()) {
    case ptsdk::IType::TK_ALIAS: {
        const auto alias = as<ptsdk::IType_alias>(type);
        const Type::SPtr aliased = component(alias->get_aliased_type());
        if (!aliased)
            return nullptr;
        // An alias gets no type class of its own: the aliased type is converted first and then
        // made again with the alias's own modifiers, and that object is registered below.
        made = aliased->withModifiers(context_, modifiersFromSdk(alias->get_type_modifiers()));
        break;
    }
    case ptsdk::IType::TK_BOOL:
        made = MDLTypeBoolean::create(modifiers);
        break;
    case ptsdk::IType::TK_INT:
        made = MDLTypeInteger::create(modifiers);
        break;
    case ptsdk::IType::TK_ENUM: {
        const auto enumeration = as<ptsdk::IType_enum>(type);
        std::vector<MDLTypeEnum::Value> values;
        for (ptsdk::Size i = 0; i < enumeration->get_size(); ++i) {
            ptsdk::Sint32 errors = 0;
            const ptsdk::Sint32 code = enumeration->get_value_code(i, &errors);
            const char* name = enumeration->get_value_name(i);
            // An enumerator whose code or name cannot be read is left out, so the list can be
            // shorter than get_size.
            if (errors == 0 && name != nullptr)
                values.push_back({ name, code });
        }
        made = std::make_shared<MDLTypeEnum>(mdlModuleDbName(enumeration->get_symbol()), std::move(values),
            predefinedKind(enumeration->get_predefined_id(), 2), modifiers);
        break;
    }
    case ptsdk::IType::TK_FLOAT:
        made = MDLTypeFloat::create(modifiers);
        break;
    case ptsdk::IType::TK_DOUBLE:
        made = MDLTypeDouble::create(modifiers);
        break;
    case ptsdk::IType::TK_STRING:
        made = MDLTypeString::create(modifiers);
        break;
    case ptsdk::IType::TK_VECTOR: {
        const auto vector = as<ptsdk::IType_vector>(type);
        const Type::SPtr element = component(vector->get_element_type());
        if (!element)
            return nullptr;
        made = MDLTypeVector::create(element, vector->get_size(), modifiers);
        break;
    }
    case ptsdk::IType::TK_MATRIX: {
        const auto matrix = as<ptsdk::IType_matrix>(type);
        // The column type stays in a handle because it is used twice: for the conversion and, as a
        // vector, for the row count. Four columns of a three-float vector give 4 columns and 3
        // rows.
        const ptsdk::Handle<const ptsdk::IType> columnType(matrix->get_element_type());
        const Type::SPtr column = createType(columnType.get());
        const auto columnVector = as<ptsdk::IType_vector>(columnType.get());
        if (!column || !columnVector)
            return nullptr;
        made = MDLTypeMatrix::create(column, matrix->get_size(), columnVector->get_size(), modifiers);
        break;
    }
    case ptsdk::IType::TK_COLOR:
        made = MDLTypeColor::create(modifiers);
        break;
    case ptsdk::IType::TK_ARRAY: {
        const auto array = as<ptsdk::IType_array>(type);
        const Type::SPtr element = component(array->get_element_type());
        if (!element)
            return nullptr;
        if (array->is_immediate_sized()) {
            // The array type stores a signed 32-bit size in which a negative number means
            // deferred, so a larger size must be refused before the cast.
            if (array->get_size() > ptsdk::Size(INT32_MAX))
                return nullptr;
            made = MDLTypeArray::createImmediate(element, std::int32_t(array->get_size()), modifiers);
        } else {
            const char* symbol = array->get_deferred_size();
            made = std::make_shared<MDLTypeArray>(element, std::string(symbol != nullptr ? symbol : ""), modifiers);
        }
        break;
    }
    case ptsdk::IType::TK_STRUCT: {
        const auto structure = as<ptsdk::IType_struct>(type);
        std::vector<MDLTypeStruct::Field> fields;
        for (ptsdk::Size i = 0; i < structure->get_size(); ++i) {
            const char* name = structure->get_field_name(i);
            fields.push_back({ component(structure->get_field_type(i)), name != nullptr ? name : "" });
        }
        made = std::make_shared<MDLTypeStruct>(context_, mdlModuleDbName(structure->get_symbol()), std::move(fields),
            predefinedKind(structure->get_predefined_id(), 5), modifiers);
        break;
    }
    case ptsdk::IType::TK_TEXTURE: {
        const ptsdk::Sint32 shape = as<ptsdk::IType_texture>(type)->get_shape();
        // The four accepted shapes are the ones that have a keyword in MDLTypeTextureReference.
        if (shape < 0 || shape > 3)
            return nullptr;
        made = MDLTypeTextureReference::create(shape, modifiers);
        break;
    }
    case ptsdk::IType::TK_LIGHT_PROFILE:
        made = MDLTypeLightProfileReference::create(modifiers);
        break;
    case ptsdk::IType::TK_BSDF_MEASUREMENT:
        made = MDLTypeBSDFMeasurementReference::create(modifiers);
        break;
    case ptsdk::IType::TK_BSDF:
        made = MDLTypeBSDF::create(modifiers);
        break;
    case ptsdk::IType::TK_EDF:
        made = MDLTypeEDF::create(modifiers);
        break;
    case ptsdk::IType::TK_VDF:
        made = MDLTypeVDF::create(modifiers);
        break;
    default:
        return nullptr;
    }
    // The manager is held by a shared pointer during the call. Without a context or a living
    // manager the result is null, even though the type was made.
    const std::shared_ptr<TypeMgr> types = context_ ? context_->typeMgr().lock() : nullptr;
    return types ? types->registerType(made) : nullptr;
}

Type::SPtr MDLTypeFactory::predefinedType(Context* context, bool structure, std::int32_t id)
{
    IRayContext* own = toIRayContext(context);
    if (own == nullptr || !own->mdlTypeFactory())
        return nullptr;
    Type::SPtr type;
    {
        // The block ends the read scope before the type manager is searched. Locals are destroyed
        // in reverse order, so the renderer's handles are released while the guard still exists.
        const TransactionGuard guard = TransactionGuard::read(context);
        const ptsdk::Handle<ptsdk::IType_factory> types = own->createTypeFactory(guard.transaction());
        if (!types)
            return nullptr;
        // Both branches are cast to the common base because the conditional operator needs one
        // type. A null answer for an unknown id passes through createType as null.
        const ptsdk::Handle<const ptsdk::IType> sdkType(structure
                ? static_cast<const ptsdk::IType*>(types->get_predefined_struct(id))
                : static_cast<const ptsdk::IType*>(types->get_predefined_enum(id)));
        type = own->mdlTypeFactory()->createType(sdkType.get());
    }
    // The object filed under the name the first time, so that every look-up answers the same one.
    const std::shared_ptr<TypeMgr> typeMgr = context->typeMgr().lock();
    // Falls back to the type just converted when there is no manager or it has nothing under that
    // name.
    const Type::SPtr registered = type && typeMgr ? typeMgr->getType(type->name()) : nullptr;
    return registered ? registered : type;
}

Type::SPtr MDLTypeFactory::createArrayType(const std::string& name) const
{
    if (name.empty() || name.back() != ']')
        return nullptr;
    // The last bracket is the one that counts: mdl::float[2][3] splits into the element
    // mdl::float[2] and the size 3.
    const std::size_t open = name.rfind('[');
    const std::string elementName = mdlModuleDbName(open == std::string::npos ? name : name.substr(0, open));
    const std::shared_ptr<TypeMgr> types = context_ ? context_->typeMgr().lock() : nullptr;
    const Type::SPtr element = types ? types->getType(elementName) : nullptr;
    if (!element)
        return nullptr;
    // The length leaves out both brackets: in mdl::float[3] the bracket is at 10 and the length is
    // 13, so one character is taken from position 11.
    const std::string size = open == std::string::npos ? std::string() : name.substr(open + 1, name.size() - open - 2);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good size fail below.
    errno = 0;
    const long count = std::strtol(size.c_str(), &end, 10);
    // No digits were read, as with empty brackets or a symbol such as [N].
    if (end == size.c_str())
        return MDLTypeArray::createDeferred(element, 0);
    // Where long has 32 bits, an overflowing number is clamped to INT32_MAX and would pass the
    // comparison, so ERANGE is tested too. Where long is wider, the comparison catches 2147483648.
    if (errno == ERANGE || count < 0 || count > INT32_MAX)
        return nullptr;
    return MDLTypeArray::createImmediate(element, std::int32_t(count), 0);
}

} // namespace IRay
} // namespace Qvx
