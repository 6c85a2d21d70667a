#pragma once

namespace Qvx {

// Registers with the meta-type system the types that widget properties and signals carry: the fixed-width
// integer names (QVXUInt32 ...), the data framework's vectors (Qvx::PaintData::Int2 ... Float4) and
// Qvx::EnumValues, and Float3 under the colour widgets' name "Rgb". Main thread; any number of calls.
void registerWidgetTypes();

} // namespace Qvx
