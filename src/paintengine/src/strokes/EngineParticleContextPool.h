#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {

// One particle-simulation context, lent to the particle emitter of a texture set's particle brushes. The
// particle runtime's contexts implement it.
class EngineParticleContext
{
public:
    virtual ~EngineParticleContext() = default;
};

// A stack of free particle-simulation contexts: a texture set takes one on first use (a new one when the
// stack is empty) and gives it back when the texture-set mirror goes; contexts are reused, never deleted by
// their borrowers.
//
// Threads: the engine thread only.
class EngineParticleContextPool
{
public:
    using Create = std::function<std::unique_ptr<EngineParticleContext>()>;

    explicit EngineParticleContextPool(Create create)
        : create_(std::move(create))
    {
    }

    // The top free context, or a new one; the caller borrows it until giveBack.
    EngineParticleContext* take()
    {
        if (free_.empty())
            owned_.push_back(create_());
        else {
            EngineParticleContext* context = free_.back();
            free_.pop_back();
            return context;
        }
        return owned_.back().get();
    }
    void giveBack(EngineParticleContext* context)
    {
        if (context)
            free_.push_back(context);
    }

    std::size_t freeCount() const { return free_.size(); }
    std::size_t contextCount() const { return owned_.size(); }

private:
    Create create_;
    std::vector<std::unique_ptr<EngineParticleContext>> owned_;
    std::vector<EngineParticleContext*> free_;
};

} // namespace Qvx::PaintEngine
