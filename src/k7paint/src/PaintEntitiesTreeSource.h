#pragma once

// The paint entities explorer's source over the paint editor's application record: each "Refresh" builds a
// new tree of its entities. GUI thread only, as the records it reads.

#include "k7paint/src/DataExplorer.h"

#include <functional>

namespace Qvx {

struct ApplicationEntity;

class PaintEntitiesTreeSource : public EntityTreeSource
{
public:
    // `application` answers the record to list, or null while there is none (no model is built then).
    explicit PaintEntitiesTreeSource(std::function<const ApplicationEntity*()> application);

    QAbstractItemModel* buildModel() override;

private:
    std::function<const ApplicationEntity*()> application_;
};

} // namespace Qvx
