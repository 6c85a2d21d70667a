/*
 * Turns types into default values. A type makes its own value, so `createData` forwards to it and
 * logs when nothing comes back, while `createEnum` first finds the type by name through the
 * context's type manager. A failure shows as a null result, with a warning where a log bridge is
 * at hand.
 */
#include "iray/src/DataFactory.h"

#include "iray/src/Context.h"
#include "iray/src/Data.h"
#include "iray/src/LogMgr.h"
#include "iray/src/MDLEnum.h"
#include "iray/src/MDLTypeEnum.h"
#include "iray/src/Type.h"
#include "iray/src/TypeMgr.h"

namespace Qvx {
namespace IRay {

DataFactory::DataFactory(Context* context)
    : context_(context)
{
}

Context* DataFactory::context() const
{
    return context_;
}

std::shared_ptr<Data> DataFactory::createData(const std::shared_ptr<Type>& type) const
{
    if (!type)
        return nullptr;
    // The type also gets its own shared pointer, because a value is built on a shared type object.
    std::shared_ptr<Data> data = type->createValue(context_, type);
    if (!data && context_ && context_->logMgr())
        context_->logMgr()->message(("Fail to create data from type '" + type->name() + "'").c_str(), nullptr, 1);
    return data;
}

std::shared_ptr<MDLEnum> DataFactory::createEnum(const std::string& enumTypeName) const
{
    // A type manager that is not there ends in the same "not found" warning as an unknown name;
    // without a context the result is null and nothing is logged.
    const std::shared_ptr<TypeMgr> types = context_ ? context_->typeMgr().lock() : nullptr;
    const Type::SPtr type = types ? types->getType(enumTypeName) : nullptr;
    const auto warn = [this](const std::string& text) {
        if (context_ && context_->logMgr())
            context_->logMgr()->message(text.c_str(), nullptr, 1);
    };
    if (!type) {
        warn("Enum type not found '" + enumTypeName + "'");
        return nullptr;
    }
    const auto enumType = std::dynamic_pointer_cast<MDLTypeEnum>(type);
    if (!enumType) {
        warn("Type '" + enumTypeName + "' is not an enum");
        return nullptr;
    }
    return MDLEnum::create(enumType);
}

} // namespace IRay
} // namespace Qvx
