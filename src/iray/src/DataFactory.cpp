#include "iray/src/DataFactory.h"

#include "iray/src/Context.h"
#include "iray/src/Data.h"
#include "iray/src/LogMgr.h"
#include "iray/src/Type.h"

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
    std::shared_ptr<Data> data = type->createValue(context_, type);
    if (!data && context_ && context_->logMgr())
        context_->logMgr()->message(("Fail to create data from type '" + type->name() + "'").c_str(), nullptr, 1);
    return data;
}

} // namespace IRay
} // namespace Qvx
