#pragma once

// The shape shared by the type kinds whose whole content is their modifiers: the name comes from the kind's
// `keyword`, a copy with other modifiers is the kind's `create`.

#include "iray/src/MdlNames.h"
#include "iray/src/Type.h"

namespace Qvx {
namespace IRay {
namespace detail {

template <class Self, class Base> class KeywordType : public Base
{
public:
    explicit KeywordType(int modifiers)
        : Base(mdlModuleDbName(Self::keyword), modifiers)
    {
    }

    static std::shared_ptr<Self> create(int modifiers) { return std::make_shared<Self>(modifiers); }

    Type::SPtr withModifiers(Context*, int modifiers) const override { return Self::create(modifiers); }
};

} // namespace detail
} // namespace IRay
} // namespace Qvx
