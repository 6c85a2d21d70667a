#pragma once

#include "data/src/ClassDescriptor.h"

namespace Qvx {

// A walker over static reflection records.
class IReflVisitor
{
public:
    virtual ~IReflVisitor() = default;
    virtual void beginClass(const PaintData::ClassDescriptor* descriptor) = 0;
    virtual void visitField(const PaintData::FieldDescriptor* field) = 0;
};

// Walks the base record first (so the root class comes first), then calls beginClass with the record and
// visitField with each own entry in table order. A null record does nothing.
void visitReflection(const PaintData::ClassDescriptor* descriptor, IReflVisitor& visitor);
inline void visitDescriptorChain(const PaintData::ClassDescriptor* descriptor, IReflVisitor& visitor)
{
    visitReflection(descriptor, visitor);
}

} // namespace Qvx
