#pragma once

// Member-by-member copy driven by the reflection records, for code that keeps its own copy of a document object
// and brings single changed members of it up to date (the paint engine's mirrors). Nothing here knows a class:
// every copy follows the field's value kind.

#include "data/src/ClassDescriptor.h"
#include "data/src/DataPointerArray.h"

#include <cstdint>

namespace Qvx::PaintData {

// Copies one value of `kind` from `source` to `destination`; both point at the value itself. Plain kinds are
// copied as raw words, so every float bit pattern (negative zero, NaN payloads) arrives unchanged; a WeakRef
// copies only the uid; a Pointer clones the source child; a PointerArray goes through assignByUid; a Struct
// copies the fields listed by `field.nested` and its bases. Kinds outside 0..20 are ignored.
void copyValue(DataType kind, void* destination, const void* source, const FieldDescriptor& field);

// Copies the field numbered `fieldIndex` in the descriptor's own table (bases not counted) from the object at
// `source` to the object at `destination`. The index is not checked.
void copyField(void* destination, const void* source, const ClassDescriptor& descriptor, uint32_t fieldIndex);

// Copies every reflected field of the descriptor and its base chain, the outermost base first.
void copyFields(void* destination, const void* source, const ClassDescriptor& descriptor);

// Makes `target` hold one child per element of `source`, in the source's order, matched by uid: a child of
// `target` whose uid occurs in `source` stays (same object, contents untouched), the others are deleted, and
// source elements without a match arrive as clones. Each kept child is placed at most once: a uid that occurs
// more often in `source` than in `target` is cloned for the extra occurrences. All clones are made before
// `target` changes, so a failing clone (boost::bad_pointer "Null pointer in 'push_back()'" for a null clone,
// std::bad_alloc) leaves `target` as it was.
void assignByUid(DataPointerArrayBase& target, const DataPointerArrayBase& source);

} // namespace Qvx::PaintData
