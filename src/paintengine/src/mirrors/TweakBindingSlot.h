#pragma once

// One binding of a procedural graph input to what gives it a value: a document tweak for a number, a vector
// or a string, or an image binding for an image input. The slot matches itself to a graph input by type,
// reads its value for the graph's render key, and hands the value to the graph instance only when it
// differs, so that an unchanged input never makes the material engine recompute. Engine thread only.

#include <array>
#include <cstdint>
#include <string>

namespace TavrelAir {
class InputDescBase;
class InputInstanceBase;
} // namespace TavrelAir

namespace Qvx::PaintData {
class DataTweakBase;
}

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

class TweakImageBase;

struct TweakBindingSlot
{
    // Kinds: 0 an image binding, else the tweak's value type (DataType numbering).
    enum Kind : uint32_t
    {
        ImageKind = 0,
        FloatKind = 1,
        Float2Kind = 2,
        Float3Kind = 3,
        Float4Kind = 4,
        IntKind = 5,
        Int2Kind = 6,
        Int3Kind = 7,
        Int4Kind = 8,
        BoolKind = 10,
        StringKind = 16,
    };

    static TweakBindingSlot forImage(TweakImageBase* image);
    static TweakBindingSlot forTweak(const PaintData::DataTweakBase* tweak);

    TweakImageBase* image() const;
    const PaintData::DataTweakBase* tweak() const;

    uint32_t inputUid = 0; // the graph input served; 0 until matched
    uint32_t kind = ImageKind;
    const void* binding = nullptr;
};

// A slot's value for the render key: the input's uid and up to 16 bytes (unused bytes zero).
struct TweakKeyValue
{
    uint32_t inputUid = 0;
    std::array<uint8_t, 16> value {};

    bool operator==(const TweakKeyValue& o) const { return inputUid == o.inputUid && value == o.value; }
    bool operator!=(const TweakKeyValue& o) const { return !(*this == o); }
};

// The graph input type a kind matches (-1 for none): floats 0 to 3, int 4, string 6, int vectors 8 to 10,
// a bool as an int; images are matched by the input's image query instead.
int32_t inputTypeOfKind(uint32_t kind);
// The bytes a kind's value takes in the key: 8, 12 or 16 for the vectors, 8 for a string (its interned id,
// TweakStringIds.h), else 4.
uint32_t keyValueSize(uint32_t kind);

// The identifier the slot is matched by: the image binding's, or the tweak's.
std::string identifierOf(const TweakBindingSlot& slot);
// Whether the slot can feed the input; an image binding is configured from the input. Sets inputUid on success.
bool matches(TweakBindingSlot& slot, const TavrelAir::InputDescBase& input);
inline bool bind(TweakBindingSlot& slot, const TavrelAir::InputDescBase& input)
{
    return matches(slot, input);
}
TweakKeyValue keyValue(const TweakBindingSlot& slot);
inline TweakKeyValue snapshot(const TweakBindingSlot& slot)
{
    return keyValue(slot);
}
// Hands the image, or copies the value into the instance when a component differs (a NaN always does) and
// flags what the input alters dirty. An instance of another type than the slot's is left alone.
void apply(const TweakBindingSlot& slot, TavrelAir::InputInstanceBase& instance);

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes

namespace Qvx::PaintEngine {
using TweakBinding = EngineProceduralBindingTypes::TweakBindingSlot;
}
