#pragma once

// The base of every source mirror (uniform, jittered, bitmap, procedural, reference): an engine object whose
// renderers are made on demand (EngineSourceFactoryBase) and all deleted by any change it pushes, so the next
// request builds them from the new values. Its own fields, `channelTypes` and `opacity`, are full changes.
// Engine thread only.

#include "paintdata/src/DataSources.h"
#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/mirrors/EngineSourceFactoryBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineSourceBase : public EngineObjectBase, public EngineSourceFactoryBase
{
public:
    enum MemberIndices : uint32_t
    {
        ChannelTypes = 0,
        Opacity = 1,
    };
    class Members;

    EngineSourceBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    // To the owner as every engine object, then every renderer goes.
    void pushChange(const MemberChange& change) override;
    const EngineObjectBase::Members* members() const override;

    const PaintData::DataSourceBase& copy() const;
    uint32_t channelTypes() const;
};

class EngineSourceBase::Members : public EngineObjectBase::MembersBase<EngineSourceBase, 2>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
