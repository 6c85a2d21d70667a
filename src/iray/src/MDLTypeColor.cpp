/*
 * Describes a colour as three components that share one float type, made once in the constructor
 * without modifiers. The colour's own modifiers therefore never reach its components.
 */
#include "iray/src/MDLTypeColor.h"

#include "iray/src/MDLColor.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MdlNames.h"

namespace Qvx {
namespace IRay {

MDLTypeColor::MDLTypeColor(int modifiers)
    : MDLTypeCompound(mdlModuleDbName("color"), modifiers)
    , componentType_(MDLTypeFloat::create(0))
{
}

std::shared_ptr<MDLTypeColor> MDLTypeColor::create(int modifiers)
{
    return std::make_shared<MDLTypeColor>(modifiers);
}

std::uint64_t MDLTypeColor::componentCount() const
{
    return 3;
}

Type::SPtr MDLTypeColor::componentType(int) const
{
    return componentType_;
}

Type::SPtr MDLTypeColor::withModifiers(Context*, int modifiers) const
{
    return create(modifiers);
}

std::shared_ptr<Data> MDLTypeColor::createValue(Context*, const SPtr&) const
{
    // The vector takes its length from componentCount, so value and type agree on three floats.
    return std::make_shared<MDLColor>(create(0), std::vector<float>(componentCount(), 0.0f));
}

} // namespace IRay
} // namespace Qvx
