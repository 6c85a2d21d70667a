/*
 * Reports reflected fields by climbing to the root class first; the visitor is called as the
 * recursion unwinds, ending with the given class.
 */
#include "data/src/IReflVisitor.h"

namespace Qvx {

void visitReflection(const PaintData::ClassDescriptor* descriptor, IReflVisitor& visitor)
{
    if (!descriptor)
        return;
    visitReflection(descriptor->base, visitor);
    visitor.beginClass(descriptor);
    const auto [begin, end] = descriptor->ownFields();
    for (const PaintData::FieldDescriptor* field = begin; field != end; ++field)
        visitor.visitField(field);
}

} // namespace Qvx
