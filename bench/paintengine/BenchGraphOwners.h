#pragma once

// The least an engine object tree needs to hold render-graph nodes in a benchmark: a root that keeps the
// pending list and absorbs changes, and a compositing owner without branches.
#include "data/src/DataObjectBase.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineTreeRoot.h"

namespace Qvx::PaintEngine::Bench {

class Root : public EngineObjectBase, public EngineTreeRoot
{
public:
    explicit Root(PaintData::DataObjectBase* snapshot)
        : EngineObjectBase(nullptr, snapshot)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { }
    void pushChange(const MemberChange&) override { }
};

class Owner : public EngineCompositingBase
{
public:
    using EngineCompositingBase::EngineCompositingBase;
    void onUnhandledChange(const EngineChangeSet*) override { }
    DagBranch* createBranch(uint32_t) override { return nullptr; }
};

} // namespace Qvx::PaintEngine::Bench
