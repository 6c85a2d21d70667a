#include "k7paint/src/PaintEntitiesTreeSource.h"

#include "painteditor/src/PaintEntitiesModel.h"

#include <utility>

namespace Qvx {

PaintEntitiesTreeSource::PaintEntitiesTreeSource(std::function<const ApplicationEntity*()> application)
    : application_(std::move(application))
{
}

QAbstractItemModel* PaintEntitiesTreeSource::buildModel()
{
    const ApplicationEntity* application = application_ ? application_() : nullptr;
    // The explorer parents the model to its view, which deletes it.
    return application ? buildEntityModel(*application).release() : nullptr;
}

} // namespace Qvx
