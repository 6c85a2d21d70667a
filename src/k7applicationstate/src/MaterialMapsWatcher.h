#pragma once

#include "data/src/Object.h"
#include "datautils/src/ObjectMemberWatcher.h"

#include <memory>
#include <string>

namespace Qvx {

// Tells that the mesh maps of a texture set changed: its additional maps ("additionalMaps"), its normal-map
// bitmap ("normalMapBitmap", once the watcher follows the new bitmap) or the resource URL of that bitmap
// ("urlToBitmapRes"), through the one-argument dataChanged. GUI thread only.
class MaterialMapsWatcher : public ObjectMemberWatcher
{
    Q_OBJECT

public:
    explicit MaterialMapsWatcher(const Object& material);
    ~MaterialMapsWatcher() override;

private slots:
    void onDataChanged(const std::string& memberName);

private:
    Object material_;
    std::unique_ptr<ObjectMemberWatcher> bitmapWatcher_;
};

} // namespace Qvx
