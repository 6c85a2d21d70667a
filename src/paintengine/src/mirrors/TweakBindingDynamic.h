#pragma once

// A value the engine feeds a procedural graph itself (the output size, the time, the random seed, the stamp
// index): a tweak of the document's kind that the engine owns, carrying its own binding, so that it is bound,
// keyed and applied exactly as a document tweak is. Its owner writes `value` before every render; the binding
// hands it to the graph only when it differs. Engine thread only.

#include "paintdata/src/DataTweaks.h"
#include "paintengine/src/mirrors/TweakBindingSlot.h"

#include <string>

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

template <typename T> class TweakBindingDynamic : public T, public TweakBindingSlot
{
public:
    explicit TweakBindingDynamic(const std::string& identifier)
    {
        this->T::identifier = identifier;
        TweakBindingSlot::kind = uint32_t(this->T::valueType());
        TweakBindingSlot::binding = static_cast<const PaintData::DataTweakBase*>(this);
    }
    // The binding points at the tweak itself: copies would point at the original.
    TweakBindingDynamic(const TweakBindingDynamic&) = delete;
    TweakBindingDynamic& operator=(const TweakBindingDynamic&) = delete;
    ~TweakBindingDynamic() override = default;

    TweakBindingSlot* slot() { return this; }
};

using TweakOutputSize = TweakBindingDynamic<PaintData::DataTweakInt2>;
using TweakTime = TweakBindingDynamic<PaintData::DataTweakFloat>;
using TweakIntValue = TweakBindingDynamic<PaintData::DataTweakInt>;

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes
