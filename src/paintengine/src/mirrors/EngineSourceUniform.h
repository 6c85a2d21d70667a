#pragma once

// The mirror of a plain-colour source: its renderers are uniform colours, one per distinct (layout, channel),
// grey layouts taking the mean. It renders nothing into the source cache. Engine thread only.

#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineSourceRendererUniform.h"

namespace Qvx::PaintEngine {

class EngineSourceUniform : public EngineSourceBase
{
public:
    enum MemberIndices : uint32_t
    {
        Color = 0,
    };
    class Members;

    EngineSourceUniform(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    const EngineObjectBase::Members* members() const override;
    bool isPlainUniform() const override { return true; }
    std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest& request) override;

    const PaintData::DataSourceUniform& copy() const;
    // The request's colour of this source.
    std::array<float, 4> colorFor(const EngineSourceRequest& request) const;
};

class EngineSourceUniform::Members : public EngineObjectBase::MembersBase<EngineSourceUniform, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
