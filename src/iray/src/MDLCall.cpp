/*
 * Resolves a stored call name in two steps: a read transaction yields the name of the definition
 * behind the call element, then the context's definition manager looks that name up. Building a
 * call object goes through the same lookup first.
 */
#include "iray/src/MDLCall.h"

#include "iray/src/Context.h"
#include "iray/src/FunctionCall.h"
#include "iray/src/FunctionDefinitionMgr.h"
#include "iray/src/MdlNames.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

namespace Qvx {
namespace IRay {

std::shared_ptr<FunctionDefinition> MDLCall::definition(Context* context) const
{
    if (text_.empty())
        return nullptr;
    // Declared outside the block so that the name survives the transaction, which ends before the
    // manager is asked.
    std::string definitionName;
    {
        const TransactionGuard guard = TransactionGuard::read(context);
        if (!guard.transaction())
            return nullptr;
        const ptsdk::Handle<const ptsdk::IFunction_call> call(guard->access<ptsdk::IFunction_call>(text_.c_str()));
        if (!call)
            return nullptr;
        definitionName = mdlModuleDbName(call->get_definition());
    }
    // The manager is held weakly by the context; once it is gone the result is empty.
    const std::shared_ptr<FunctionDefinitionMgr> definitions
        = context ? context->functionDefinitionMgr().lock() : nullptr;
    return definitions ? definitions->getFirstOverload(definitionName) : nullptr;
}

std::shared_ptr<FunctionCall> MDLCall::functionCall(Context* context) const
{
    const std::shared_ptr<FunctionDefinition> called = definition(context);
    return called ? FunctionCall::attach(context, text_, called) : nullptr;
}

} // namespace IRay
} // namespace Qvx
