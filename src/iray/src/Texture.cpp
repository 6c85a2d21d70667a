/*
 * Ties a texture element in the database to a shared Image object held in memory. The constructor
 * builds that object from the image name stored in the element; afterwards setImage() changes both
 * together, element first, and keeps the old Image if the element refuses. The gamma is not kept
 * here but read from the element when asked for. The create() and copy() variants settle on a name
 * and then go through the same constructor.
 */
#include "iray/src/Texture.h"

#include "iray/src/Database.h"
#include "iray/src/Image.h"
#include "iray/src/LogMgr.h"
#include "iray/src/SceneElement.h"

namespace Qvx {
namespace IRay {

namespace {

// The codes are those of the transaction's copy call; copy() also uses -3 itself when it has no
// transaction to call.
const char* copyResultText(ptsdk::Sint32 result)
{
    switch (result) {
    case -2:
        return "Invalid parameters(NULL pointer).";
    case -3:
        return "The transaction is not open.";
    case -4:
        return "There is no DB element named 'source' visible in this transaction.";
    case -5:
        return "Invalid privacy level.";
    case -6:
        return "DB elements of this type cannot be copied.";
    case -9:
        return "There is already an element of name 'name' and overwriting elementsof that type is not supported. "
               "/if IRAY_API This applies to elementsof type #mi::neuraylib::IMdl_module,"
               "#mi::neuraylib::IMdl_material_definition, and#mi::neuraylib::IMdl_function_definition. /endif";
    default:
        return "Unknown Error";
    }
}

// Without a context, or once its database is gone, the prefix comes back unchanged and nothing has
// checked that it is free.
std::string uniqueName(Context* context, const std::string& prefix)
{
    const std::shared_ptr<Database> database = context != nullptr ? context->database().lock() : nullptr;
    return database ? database->uniqueName(prefix) : prefix;
}

} // namespace

struct Texture::Impl_
{
    Impl_(Context* context_, const std::string& name)
        : context(toIRayContext(context_))
        , element(context_, name)
    {
    }

    IRayContext* context;
    SceneElementProxy<ptsdk::ITexture> element;
    // Null as long as the element names no image. setImage() refuses null, so an image can be
    // replaced but not taken away.
    std::shared_ptr<Image> image;
};

Texture::Texture(Context* context, const std::string& name)
    : impl_(std::make_unique<Impl_>(context, name))
{
    // Copied into a string that outlives the block, since the element's handle and the transaction
    // end with it, before the Image is made.
    std::string imageName;
    {
        TransactionGuard guard = TransactionGuard::read(impl_->context);
        const ptsdk::Handle<const ptsdk::ITexture> element = impl_->element.element().access(guard.transaction());
        if (element && element->get_image() != nullptr)
            imageName = element->get_image();
    }
    if (!imageName.empty())
        impl_->image = std::make_shared<Image>(context, imageName);
}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::create(Context* context)
{
    return std::make_shared<Texture>(context, uniqueName(context, "texture"));
}

std::shared_ptr<Texture> Texture::create(Context* context, const std::shared_ptr<Image>& image)
{
    if (!image)
        return nullptr;
    auto texture = std::make_shared<Texture>(context, uniqueName(context, "texture_" + image->name()));
    texture->setImage(image);
    return texture;
}

std::shared_ptr<Texture> Texture::create(Context* context, const std::string& name)
{
    return std::make_shared<Texture>(context, name);
}

const std::string& Texture::name() const
{
    return impl_->element.name();
}

const std::shared_ptr<Image>& Texture::image() const
{
    return impl_->image;
}

bool Texture::setImage(const std::shared_ptr<Image>& image)
{
    Impl_& d = *impl_;
    // Compares objects, not names: another Image object of the same name is accepted, which copy()
    // depends on.
    if (!image || image == d.image)
        return false;
    // Sent before anything changes, so a listener calling image() still gets the old one.
    emit signalImageAboutToChanged();
    TransactionGuard guard = TransactionGuard::change(d.context);
    const ptsdk::Handle<ptsdk::ITexture> element = d.element.element().edit(guard.transaction());
    if (!element)
        return false;
    if (element->set_image(image->name().c_str()) != 0) {
        guard.abort = true;
        return false;
    }
    // The member is set and the transaction ended before the signal, so listeners find the new
    // image both here and in the database. Left to the destructor, the commit would come after
    // they had run.
    d.image = image;
    guard.close();
    emit signalImageChanged();
    return true;
}

float Texture::gamma() const
{
    TransactionGuard guard = TransactionGuard::read(impl_->context);
    const ptsdk::Handle<const ptsdk::ITexture> element = impl_->element.element().access(guard.transaction());
    return element ? element->get_gamma() : 0.0f;
}

bool Texture::setGamma(float gamma)
{
    // Avoids a change transaction, which would raise the context's time stamp, when nothing
    // differs: with 2.2f stored, setGammaMode(GammaSrgb) ends here. `this->` is needed because the
    // parameter hides the method.
    if (this->gamma() == gamma)
        return true;
    TransactionGuard guard = TransactionGuard::change(impl_->context);
    const ptsdk::Handle<ptsdk::ITexture> element = impl_->element.element().edit(guard.transaction());
    if (!element) {
        guard.abort = true;
        return false;
    }
    element->set_gamma(gamma);
    return true;
}

bool Texture::setGammaMode(int mode)
{
    switch (mode) {
    case GammaDefault:
        return setGamma(0.0f);
    case GammaSrgb:
        return setGamma(2.2f);
    case GammaLinear:
        return setGamma(1.0f);
    default:
        return false;
    }
}

std::shared_ptr<Texture> Texture::copy()
{
    return copy(uniqueName(impl_->context, name()));
}

std::shared_ptr<Texture> Texture::copy(const std::string& target)
{
    Impl_& d = *impl_;
    {
        // The block ends this transaction before the new Texture is built, because its constructor
        // reads the copied element in a transaction of its own.
        TransactionGuard guard = TransactionGuard::change(d.context);
        const ptsdk::Sint32 result
            = guard.transaction() != nullptr ? guard->copy(name().c_str(), target.c_str(), 0) : -3;
        if (result != 0) {
            if (d.context != nullptr && d.context->logMgr())
                d.context->logMgr()->message(copyResultText(result), nullptr, 1);
            return nullptr;
        }
    }
    // If the copied element names an image, the constructor has made a separate Image object for
    // it; setImage() below swaps that for the shared one.
    auto copied = std::make_shared<Texture>(d.context, target);
    // Both textures show one Image object.
    if (d.image)
        copied->setImage(d.image);
    return copied;
}

} // namespace IRay
} // namespace Qvx
