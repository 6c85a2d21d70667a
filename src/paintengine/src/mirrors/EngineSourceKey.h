/*
 * Wraps a source description in a polymorphic key, so that descriptions of different kinds can be
 * compared and hashed through one base pointer. The work goes to the sourceDescEquals and
 * sourceDescHash overloads of the wrapped type.
 */
#pragma once

#include "paintengine/src/mirrors/EngineSourceDescs.h"
#include "paintengine/src/mirrors/EngineSourceKeyBase.h"

#include <boost/make_shared.hpp>
#include <utility>

namespace Qvx::PaintEngine {

// The key of one description kind (EngineBitmapDesc, EngineProceduralDesc, EngineReferenceSourceDesc,
// EngineUniformDesc), holding the description by value.
template <typename Desc> class EngineSourceKey : public EngineSourceKeyBase
{
public:
    explicit EngineSourceKey(Desc desc)
        : desc_(std::move(desc))
    {
    }
    bool equals(const EngineSourceKeyBase& other) const override
    {
        // A key of another kind fails the cast and compares unequal before any description is
        // read.
        const auto* same = dynamic_cast<const EngineSourceKey*>(&other);
        return same && sourceDescEquals(desc_, same->desc_);
    }
    uint64_t hash() const override { return sourceDescHash(desc_); }
    const Desc& desc() const { return desc_; }

private:
    Desc desc_;
};

template <typename Desc> EngineSourceKeyPtr makeSourceKey(Desc desc)
{
    return boost::make_shared<EngineSourceKey<Desc>>(std::move(desc));
}

} // namespace Qvx::PaintEngine
