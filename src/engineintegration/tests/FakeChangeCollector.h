#pragma once

// Collects the document's finished changes the way the integration expects: none while a batch is open,
// one signal per finished batch or per change outside a batch. Stands in for the data change listener.

#include "data/src/BaseListener.h"
#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "engineintegration/src/IDocumentChangeCollector.h"

namespace EngineIntegrationTest {

using namespace Qvx;

class FakeChangeCollector : public IDocumentChangeCollector, public BaseListener
{
public:
    explicit FakeChangeCollector(DataContext* context)
        : BaseListener(context, 0)
    {
    }

    bool hasChanges() const override { return depth_ == 0 && !changes_.empty(); }
    DocumentChanges changes() const override { return changes_; }
    void clear() override { changes_.clear(); }

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override
    {
        if (flags == DataChange_BatchBegin) {
            ++depth_;
            return;
        }
        if (flags == DataChange_BatchEnd) {
            depth_ = depth_ > 0 ? depth_ - 1 : 0;
            if (depth_ == 0 && !changes_.empty())
                emit newChangesAvailable();
            return;
        }
        if (!(flags & DataChange_AfterChangeMask) || flags == DataChange_PropertyChanged)
            return;
        changes_.push_back({ object.isNull() ? 0 : object.uid(), member ? member->name : std::string(), flags });
        if (depth_ == 0)
            emit newChangesAvailable();
    }

private:
    int depth_ = 0;
    DocumentChanges changes_;
};

} // namespace EngineIntegrationTest
