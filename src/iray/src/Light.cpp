/*
 * Maintains one named light element through short transactions, each operation opening its own on
 * the renderer context. The implementation pairs the element with the material instance it refers
 * to. Construction looks for the element first and creates it when the read finds none; the flags
 * go through a shared attribute writer.
 */
#include "iray/src/Light.h"

#include "iray/src/AttributeWrite.h"
#include "iray/src/LogMgr.h"
#include "iray/src/SceneElement.h"

namespace Qvx {
namespace IRay {

struct Light::Impl_
{
    Impl_(Context* context, const std::string& name)
        : context(context)
        , element(context, name)
    {
    }

    // Creating and storing share one transaction, so a failed store also discards the creation.
    bool create()
    {
        TransactionGuard guard = TransactionGuard::change(context);
        if (!element.create(guard.transaction()) || !element.store(guard.transaction())) {
            guard.abort = true;
            return false;
        }
        return true;
    }

    Context* context;
    // Held without its type; the shared pointer still destroys the instance as its real type. Null
    // until a reference has been accepted.
    std::shared_ptr<const void> material;
    SceneElement<ptsdk::ILight> element;
};

Light::Light(Context* context, const std::string& name)
    : impl_(std::make_unique<Impl_>(context, name))
{
    // The read transaction of `exists` has ended before `create` opens its own. A failed creation
    // is not reported here; callers learn it from `exists`.
    if (!exists())
        impl_->create();
}

Light::~Light() = default;

bool Light::recreate()
{
    return impl_->create();
}

bool Light::exists() const
{
    TransactionGuard guard = TransactionGuard::read(impl_->context);
    return bool(impl_->element.access(guard.transaction()));
}

bool Light::setMaterial(std::shared_ptr<const void> instance, const std::string& elementName)
{
    TransactionGuard guard = TransactionGuard::change(impl_->context);
    const ptsdk::Handle<ptsdk::ILight> light = impl_->element.edit(guard.transaction());
    // A light that had a material already has the attribute: it is edited, so a second material is taken.
    const ptsdk::Handle<ptsdk::IData> reference = editOrCreateAttribute(light.get(), "material", "Ref");
    // -1 stands for having no attribute to write to and takes the same abort path as a refused
    // reference.
    const ptsdk::Sint32 result = reference ? ptsdk::set_value(reference.get(), elementName.c_str()) : ptsdk::Sint32(-1);
    if (result == 0) {
        // Replaced only once the reference is accepted, so a refusal keeps the previous instance
        // alive.
        impl_->material = std::move(instance);
        return true;
    }
    // Also discards the attribute if it was created just above.
    guard.abort = true;
    const char* text = nullptr;
    switch (result) {
    case -2:
        text = "There is no element with that name.";
        break;
    case -4:
        text = "The reference can not be set to the element because the element is in a more private scope than "
               "the reference.";
        break;
    case -5:
        text = "The reference is typed and the type of the referenced element does not match.";
        break;
    default:
        break;
    }
    if (text != nullptr && impl_->context->logMgr())
        impl_->context->logMgr()->warning(text);
    return false;
}

std::shared_ptr<const void> Light::materialHolder() const
{
    return impl_->material;
}

void Light::setMatte(bool value)
{
    detail::writeElementAttribute<ptsdk::ILight>(
        impl_->context, impl_->element.name(), "matte", "Boolean", value, true);
}

void Light::setShadowCast(bool value)
{
    detail::writeElementAttribute<ptsdk::ILight>(
        impl_->context, impl_->element.name(), "shadow_cast", "Boolean", value, true);
}

} // namespace IRay
} // namespace Qvx
