#pragma once

#include "datautils/src/ITweaksDelegate.h"

#include <string>

namespace TavrelAir {
class InputDescBase;
}

namespace Qvx {

// The tweaks delegate of a procedural's inputs as the procedural view drives it: re-reading the tweak values after
// a document change and re-evaluating one input's visibility expression (announced through tweakUpdated).
// GUI thread only.
class ITavrelTweaksDelegate : public ITweaksDelegate
{
    Q_OBJECT

public:
    using ITweaksDelegate::ITweaksDelegate;

    virtual void refresh(const Object& procedural) = 0;
    // The description of the input named `identifier`, null when there is none.
    virtual TweakDescPtr tweakDesc(const std::string& identifier) const = 0;
    virtual void updateInputVisibility(const TavrelAir::InputDescBase& input) = 0;
};

} // namespace Qvx
