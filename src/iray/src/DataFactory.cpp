#include "iray/src/DataFactory.h"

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

} // namespace IRay
} // namespace Qvx
