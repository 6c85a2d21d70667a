/*
 * Holds a replaceable shared pointer to a material instance and signals when a different one is
 * set.
 */
#include "iray/src/MaterialInstanceProxy.h"

namespace Qvx {
namespace IRay {

MaterialInstanceProxy::MaterialInstanceProxy() = default;

MaterialInstanceProxy::MaterialInstanceProxy(std::shared_ptr<MaterialInstance> instance)
    : materialInstance_(std::move(instance))
{
}

MaterialInstanceProxy::~MaterialInstanceProxy() = default;

void MaterialInstanceProxy::setMaterialInstance(const std::shared_ptr<MaterialInstance>& instance)
{
    // Compares pointers, not contents, so setting the same object again stays silent.
    if (instance == materialInstance_)
        return;
    // Stored before the signal, so listeners that call `materialInstance` get the new one.
    materialInstance_ = instance;
    emit signalMaterialInstanceChanged();
}

const std::shared_ptr<MaterialInstance>& MaterialInstanceProxy::materialInstance() const
{
    return materialInstance_;
}

} // namespace IRay
} // namespace Qvx
