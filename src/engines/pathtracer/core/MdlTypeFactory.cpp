/*
 * Creates the type, value and expression factories for a transaction. The type factory turns each
 * call into one of the builder functions of MdlTypes, or asks its MdlTypeReader, which finds
 * modules through the transaction. Arguments arrive as borrowed pointers and are retained before a
 * handle holds them; results leave as raw pointers carrying a reference the caller must release. A
 * request that cannot be met gives null.
 */
#include "MdlImport.h"
#include "MdlModule.h"
#include "MdlTypes.h"
#include "MdlValues.h"
#include "ptsdk/ITransaction.h"

namespace ptsdk::core {

namespace {

// Asks for the wanted interface and passes that reference to the caller, while the handle given in
// drops its own on return. Null comes back for an empty handle and for a type of another kind,
// such as a struct symbol given to create_enum.
template <class I> const I* as(TypeHandle type)
{
    if (!type)
        return nullptr;
    Handle<I> found = type.get_interface<I>();
    return found.extract();
}

const IType* out(TypeHandle type)
{
    return type.extract();
}

// The types of one transaction; declared ones are read from the modules it shows.
class TypeFactory final : public InterfaceImpl<IType_factory>
{
public:
    // The lookup captures this, so it is tied to this one object. It turns "::base" into the
    // element name "mdl::base".
    explicit TypeFactory(ITransaction* transaction)
        : transaction_(transaction)
        , reader_([this](const std::string& name) -> const MdlModuleText* {
            Handle<const IInterface> element(transaction_->access(("mdl" + name).c_str()));
            const MdlModuleData* data = moduleData(element.get());
            // The element stays alive in the transaction's table of handed-out elements.
            return data != nullptr ? &data->text : nullptr;
        })
    {
        // Held for the factory's whole life, because the lookup goes back to the transaction
        // whenever a declared type is read for the first time.
        transaction_->retain();
    }

    // The last argument is ignored. The modifiers must be exactly uniform or exactly varying;
    // anything else gives null.
    const IType_alias* create_alias(const IType* type, Uint32 modifiers, const char*) override
    {
        return as<IType_alias>(aliasType(shared(type), modifiers));
    }
    const IType* create_bool() override { return out(plainType(IType::TK_BOOL)); }
    const IType* create_int() override { return out(plainType(IType::TK_INT)); }
    const IType* create_float() override { return out(plainType(IType::TK_FLOAT)); }
    const IType* create_double() override { return out(plainType(IType::TK_DOUBLE)); }
    const IType* create_string() override { return out(plainType(IType::TK_STRING)); }
    const IType* create_color() override { return out(plainType(IType::TK_COLOR)); }
    const IType* create_light_profile() override { return out(plainType(IType::TK_LIGHT_PROFILE)); }
    const IType* create_bsdf_measurement() override { return out(plainType(IType::TK_BSDF_MEASUREMENT)); }
    const IType* create_bsdf() override { return out(plainType(IType::TK_BSDF)); }
    const IType* create_edf() override { return out(plainType(IType::TK_EDF)); }
    const IType* create_vdf() override { return out(plainType(IType::TK_VDF)); }
    const IType_vector* create_vector(const IType* element, Size size) override
    {
        return as<IType_vector>(vectorType(shared(element), size));
    }
    const IType_matrix* create_matrix(const IType* column, Size columns) override
    {
        return as<IType_matrix>(matrixType(shared(column), columns));
    }
    const IType_array* create_immediate_sized_array(const IType* element, Size size) override
    {
        return as<IType_array>(arrayType(shared(element), static_cast<Sint64>(size), std::string()));
    }
    // -1 marks the size as deferred. A null name becomes "", since a std::string must not be built
    // from null.
    const IType_array* create_deferred_sized_array(const IType* element, const char* size) override
    {
        return as<IType_array>(arrayType(shared(element), -1, size != nullptr ? size : ""));
    }
    const IType_texture* create_texture(Sint32 shape) override { return as<IType_texture>(textureType(shape)); }
    // Takes the full symbol, such as "::tex::wrap_mode"; there is no current module here to
    // complete a plain name.
    const IType_enum* create_enum(const char* symbol) override
    {
        return symbol != nullptr ? as<IType_enum>(reader_.declared(symbol)) : nullptr;
    }
    const IType_struct* create_struct(const char* symbol) override
    {
        return symbol != nullptr ? as<IType_struct>(reader_.declared(symbol)) : nullptr;
    }
    const IType_enum* get_predefined_enum(Sint32 id) override { return as<IType_enum>(predefinedEnum(id)); }
    const IType_struct* get_predefined_struct(Sint32 id) override { return as<IType_struct>(predefinedStruct(id)); }

protected:
    // Pairs with the retain in the constructor. Cached types destroyed afterwards hold copies of
    // the module's names, not pointers into it.
    ~TypeFactory() override { transaction_->release(); }

private:
    // The handle releases one reference when it goes, so one is added first; otherwise the
    // caller's own would be lost.
    static TypeHandle shared(const IType* type)
    {
        if (type != nullptr)
            type->retain();
        return TypeHandle(type);
    }

    ITransaction* transaction_;
    MdlTypeReader reader_;
};

} // namespace

IType_factory* MdlFactory::create_type_factory(ITransaction* transaction)
{
    if (transaction == nullptr)
        return nullptr;
    return new TypeFactory(transaction);
}

// The transaction is only tested for null here; the value factory does not receive it.
IValue_factory* MdlFactory::create_value_factory(ITransaction* transaction)
{
    return transaction != nullptr ? createValueFactory() : nullptr;
}

IExpression_factory* MdlFactory::create_expression_factory(ITransaction* transaction)
{
    return transaction != nullptr ? createExpressionFactory() : nullptr;
}

} // namespace ptsdk::core
