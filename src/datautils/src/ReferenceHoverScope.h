#pragma once

// Lights up, in the layer stack, the layers a hovered reference points to: the target and every layer and
// separator among its ancestors get their runtime property "referenceHover" raised by one for as long as the
// scope lives (a counter, so overlapping scopes keep a layer lit until the last ends). Each change notifies
// the object's watchers. Owned by the widget that shows the reference; GUI thread only.

#include "data/src/Object.h"

#include <QString>
#include <vector>

namespace Qvx {

class ReferenceHoverScope
{
public:
    explicit ReferenceHoverScope(const Object& target);
    ~ReferenceHoverScope();
    ReferenceHoverScope(const ReferenceHoverScope&) = delete;
    ReferenceHoverScope& operator=(const ReferenceHoverScope&) = delete;

    // Adds or removes one on every marked object that is still valid.
    void shift(bool raise);

    static QString propertyName();

private:
    std::vector<Object> marked_; // the target first, then its ancestors towards the root
};

} // namespace Qvx
