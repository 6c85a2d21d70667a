/*
 * Holds the state behind a map baker: its parameter bag, made once through the derived class's
 * createProperties and named by its label, and the image handed to setResult. Parameters read as
 * invalid values until initProperties has made the bag.
 */
#include "baking/src/AbstractMapBaker.h"

#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

struct AbstractMapBaker::Impl_
{
    QSharedPointer<Surfaces::Surface> result;
    QSharedPointer<BakerProperties> properties;
    bool propertiesReady = false;
};

AbstractMapBaker::AbstractMapBaker()
    : impl_(std::make_unique<Impl_>())
{
}

AbstractMapBaker::~AbstractMapBaker() = default;

bool AbstractMapBaker::checkRequirements(QString*) const
{
    return true;
}

void AbstractMapBaker::initProperties()
{
    // The flag is raised last, so a null from createProperties leaves it down and the next call
    // tries again.
    if (impl_->propertiesReady)
        return;
    impl_->properties = createProperties();
    if (!impl_->properties)
        return;
    impl_->properties->init();
    impl_->properties->rootProperty()->setPropertyName(label());
    impl_->propertiesReady = true;
}

QSharedPointer<BakerProperties> AbstractMapBaker::properties() const
{
    return impl_->properties;
}

QVariant AbstractMapBaker::parameterValue(const Properties::Bag::PropertyID& id) const
{
    return impl_->properties ? impl_->properties->value(id) : QVariant();
}

QSharedPointer<Surfaces::Surface> AbstractMapBaker::result() const
{
    return impl_->result;
}

void AbstractMapBaker::setResult(QSharedPointer<Surfaces::Surface> image)
{
    impl_->result = std::move(image);
}

} // namespace Qvx::Baking
