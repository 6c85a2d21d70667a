/*
 * Reports changes of a material's maps and, through a second watcher, changes inside its current
 * normal-map bitmap. That inner watcher is rebuilt when the bitmap member changes, and its signal
 * is chained to this object's own.
 */
#include "k7applicationstate/src/MaterialMapsWatcher.h"

namespace Qvx {

namespace {
const std::string kNormalMapBitmap = "normalMapBitmap";
}

MaterialMapsWatcher::MaterialMapsWatcher(const Object& material)
    : ObjectMemberWatcher(material, QList<std::string> { kNormalMapBitmap, "additionalMaps" })
    , material_(material)
{
    // The signal has a second, defaulted argument: the one-argument form is picked by its signature.
    connect(this, SIGNAL(dataChanged(std::string)), this, SLOT(onDataChanged(std::string)));
    // Attaches the bitmap the material already holds; this emits nothing.
    onDataChanged(kNormalMapBitmap);
}

MaterialMapsWatcher::~MaterialMapsWatcher()
{
    bitmapWatcher_.reset();
}

void MaterialMapsWatcher::onDataChanged(const std::string& memberName)
{
    if (memberName != kNormalMapBitmap)
        return;
    const Object bitmap = material_.getObject(kNormalMapBitmap);
    if (bitmap.isNull()) {
        bitmapWatcher_.reset();
        return;
    }
    auto watcher = std::make_unique<ObjectMemberWatcher>(bitmap, std::string("urlToBitmapRes"));
    connect(watcher.get(), SIGNAL(dataChanged(std::string)), this, SIGNAL(dataChanged(std::string)));
    // Destroying the previous watcher drops its connection, so the old bitmap is no longer
    // reported.
    bitmapWatcher_ = std::move(watcher);
}

} // namespace Qvx
