#pragma once

#include "views/src/ITavrelTweaksDelegate.h"

#include <memory>
#include <string>

namespace Qvx {

class ResourceTavrel;

// The tweaks delegate of a procedural's inputs: describes each input of one graph to the tweaks panel (label,
// description, group, editor kind, range, default, component labels, list entries and converters) and keeps
// each description's "visible" property to the input's visibility expression, read against the procedural's
// current tweak values. The inputs the dynamic-stroke block edits ("stampIndex", "stampCycleCount" beside it)
// and the ones the application drives ("$time", "$outputsize") get no description. GUI thread only.
class TavrelTweaksDelegate : public ITavrelTweaksDelegate
{
    Q_OBJECT

public:
    // Copies the graph's description under its read lock (loading it when needed) and describes its inputs.
    TavrelTweaksDelegate(const ResourceTavrel& graph, const Object& procedural);
    ~TavrelTweaksDelegate() override;

    // Re-reads the identifier of every element of the procedural's "tweaks"; an element whose identifier
    // cannot be read is logged, and it and those after it are missing until the next call.
    void setTweaks(const Object& procedural);
    // Re-evaluates the input's expression; emits tweakUpdated only when "visible" flips.
    void updateVisibility(const TavrelAir::InputDescBase& input);
    // Null for an input without a description.
    TweakDescPtr tweakDesc(const std::string& identifier) const override;

    TweakDescPtr findTweakValue(const Object& tweak) const override;
    void refresh(const Object& procedural) override { setTweaks(procedural); }
    void updateInputVisibility(const TavrelAir::InputDescBase& input) override { updateVisibility(input); }

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
