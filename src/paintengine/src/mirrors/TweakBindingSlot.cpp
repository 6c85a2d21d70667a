/*
 * Carries values from document tweaks and image bindings into a procedural graph, through a slot
 * that holds only a kind and an untyped pointer. A slot is first matched to a graph input, which
 * records the input's uid; after that its value can be read for the render key or applied to an
 * instance. Numbers take one path for both uses: they are read as raw 32-bit words, then copied
 * into the key or compared with the instance component by component. Strings go into the key as an
 * interned id, and images are left to their binding object.
 */
#include "paintengine/src/mirrors/TweakBindingSlot.h"

#include "paintdata/src/DataTweaks.h"
#include "paintengine/src/mirrors/TweakImageBase.h"
#include "paintengine/src/mirrors/TweakStringIds.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputInstanceImage.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/InputInstanceString.h"

#include <cstring>

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

namespace {

using namespace PaintData;
namespace Math = TavrelAir::Math;

// The value of a tweak of the slot's kind as 32-bit words (floats or ints), and how many.
struct Words
{
    // The words start at zero, so those past count stay zero.
    std::array<uint32_t, 4> w {};
    int count = 0;
};

// The kind only says what the tweak should be; the dynamic cast checks what it is. A null tweak
// gives null here as well, so callers test a single result.
template <typename Tweak> const Tweak* tweakAs(const TweakBindingSlot& slot)
{
    return dynamic_cast<const Tweak*>(slot.tweak());
}

// Elements must be 32 bits wide and count at most 4, the size of the word array. The bits are
// copied unconverted, so floats and ints share this code.
template <typename V> Words wordsOf(const V& v, int count)
{
    Words out;
    out.count = count;
    for (int i = 0; i < count; ++i)
        std::memcpy(&out.w[size_t(i)], &v[i], 4);
    return out;
}

Words scalarWords(const void* v)
{
    Words out;
    out.count = 1;
    std::memcpy(&out.w[0], v, 4);
    return out;
}

// False when the tweak is not of the slot's kind (or there is none).
bool readWords(const TweakBindingSlot& slot, Words& out)
{
    // The output is written only on success; a kind that does not fit its tweak leaves the
    // caller's words untouched.
    switch (slot.kind) {
    case TweakBindingSlot::FloatKind:
        if (auto t = tweakAs<DataTweakFloat>(slot))
            return out = scalarWords(&t->value), true;
        return false;
    case TweakBindingSlot::Float2Kind:
        if (auto t = tweakAs<DataTweakFloat2>(slot))
            return out = wordsOf(t->value, 2), true;
        return false;
    case TweakBindingSlot::Float3Kind:
        if (auto t = tweakAs<DataTweakFloat3>(slot))
            return out = wordsOf(t->value, 3), true;
        return false;
    case TweakBindingSlot::Float4Kind:
        if (auto t = tweakAs<DataTweakFloat4>(slot))
            return out = wordsOf(t->value, 4), true;
        return false;
    case TweakBindingSlot::IntKind:
        if (auto t = tweakAs<DataTweakInt>(slot))
            return out = scalarWords(&t->value), true;
        return false;
    case TweakBindingSlot::Int2Kind:
        if (auto t = tweakAs<DataTweakInt2>(slot))
            return out = wordsOf(t->value, 2), true;
        return false;
    case TweakBindingSlot::Int3Kind:
        if (auto t = tweakAs<DataTweakInt3>(slot))
            return out = wordsOf(t->value, 3), true;
        return false;
    case TweakBindingSlot::Int4Kind:
        if (auto t = tweakAs<DataTweakInt4>(slot))
            return out = wordsOf(t->value, 4), true;
        return false;
    case TweakBindingSlot::BoolKind:
        if (auto t = tweakAs<DataTweakBool>(slot)) {
            // scalarWords copies four bytes, so the flag is first widened to a 32-bit 0 or 1, the
            // form an integer input takes.
            const int32_t v = t->value ? 1 : 0;
            return out = scalarWords(&v), true;
        }
        return false;
    default:
        return false;
    }
}

// Two tweak classes share the string kind, plain text and resource URLs, so both are tried. The
// result points into the tweak and is valid only as long as the tweak and its value are.
const ByteArray* stringOf(const TweakBindingSlot& slot)
{
    if (slot.kind != TweakBindingSlot::StringKind)
        return nullptr;
    if (auto t = tweakAs<DataTweakByteArray>(slot))
        return &t->value;
    if (auto t = tweakAs<DataTweakResourceUrl>(slot))
        return &t->value;
    return nullptr;
}

// Copies the words into a numerical instance of value type V when a component differs; a NaN on either
// side differs (the framework's own setter would take it for equal).
template <typename V> bool applyWords(const Words& words, TavrelAir::InputInstanceBase& instance)
{
    auto* typed = dynamic_cast<TavrelAir::InputInstanceNumerical<V>*>(&instance);
    if (!typed)
        return false;
    using Scalar = TavrelAir::ScalarOf<V>;
    // Starting from the instance's current value keeps any component the words do not cover.
    V next = typed->value;
    bool differs = false;
    for (int i = 0; i < TavrelAir::ValueTraits<V>::componentCount && i < words.count; ++i) {
        Scalar s;
        std::memcpy(&s, &words.w[size_t(i)], 4);
        Scalar& c = TavrelAir::component(next, i);
        // Written as a negated equality so that a NaN counts as a change; 0.0 and -0.0 compare
        // equal here, although their bits differ in the render key.
        if (!(c == s)) {
            c = s;
            differs = true;
        }
    }
    if (differs) {
        // The instance is written and marked modified once, after all components are compared, so
        // an equal value leaves it unmarked.
        typed->value = next;
        typed->postModification();
    }
    // True means the instance had the right type, whether or not its value changed.
    return true;
}

} // namespace

TweakBindingSlot TweakBindingSlot::forImage(TweakImageBase* image)
{
    TweakBindingSlot s;
    s.kind = ImageKind;
    s.binding = image;
    return s;
}

TweakBindingSlot TweakBindingSlot::forTweak(const PaintData::DataTweakBase* tweak)
{
    TweakBindingSlot s;
    // A bare tweak (no value) is kind 0 too, but holds no image: it matches nothing.
    s.kind = tweak ? uint32_t(tweak->valueType()) : uint32_t(ImageKind);
    // The pointer is stored as a DataTweakBase pointer because tweak() casts it back to that type;
    // through void, a pointer to another type could come back with the wrong address.
    s.binding = tweak;
    return s;
}

TweakImageBase* TweakBindingSlot::image() const
{
    // Removing const is legitimate here because forImage received a non-const pointer; only the
    // shared field made it const.
    return kind == ImageKind ? static_cast<TweakImageBase*>(const_cast<void*>(binding)) : nullptr;
}

const PaintData::DataTweakBase* TweakBindingSlot::tweak() const
{
    return kind != ImageKind ? static_cast<const PaintData::DataTweakBase*>(binding) : nullptr;
}

int32_t inputTypeOfKind(uint32_t kind)
{
    switch (kind) {
    case TweakBindingSlot::FloatKind:
        return TavrelAir::Float;
    case TweakBindingSlot::Float2Kind:
        return TavrelAir::Float2;
    case TweakBindingSlot::Float3Kind:
        return TavrelAir::Float3;
    case TweakBindingSlot::Float4Kind:
        return TavrelAir::Float4;
    // A bool has no input type of its own in this mapping: it feeds an integer input as 0 or 1.
    case TweakBindingSlot::IntKind:
    case TweakBindingSlot::BoolKind:
        return TavrelAir::Integer;
    case TweakBindingSlot::Int2Kind:
        return TavrelAir::Integer2;
    case TweakBindingSlot::Int3Kind:
        return TavrelAir::Integer3;
    case TweakBindingSlot::Int4Kind:
        return TavrelAir::Integer4;
    case TweakBindingSlot::StringKind:
        return TavrelAir::String;
    default:
        return -1;
    }
}

uint32_t keyValueSize(uint32_t kind)
{
    switch (kind) {
    case TweakBindingSlot::Float2Kind:
    case TweakBindingSlot::Int2Kind:
        return 8;
    case TweakBindingSlot::Float3Kind:
    case TweakBindingSlot::Int3Kind:
        return 12;
    case TweakBindingSlot::Float4Kind:
    case TweakBindingSlot::Int4Kind:
        return 16;
    case TweakBindingSlot::StringKind: // the text's interned 64-bit id
        return 8;
    default:
        return 4;
    }
}

std::string identifierOf(const TweakBindingSlot& slot)
{
    if (const TweakImageBase* image = slot.image())
        return image->identifier;
    if (const PaintData::DataTweakBase* tweak = slot.tweak())
        return tweak->identifier;
    return {};
}

bool matches(TweakBindingSlot& slot, const TavrelAir::InputDescBase& input)
{
    if (slot.kind == TweakBindingSlot::ImageKind) {
        TweakImageBase* image = slot.image();
        if (!image || !input.isImage())
            return false;
        // Configuring changes the image binding itself, so the conversion settings follow the
        // input it was last matched to.
        image->configure(input);
    } else if (input.isImage() || inputTypeOfKind(slot.kind) < 0 || input.type != inputTypeOfKind(slot.kind)) {
        return false;
    }
    slot.inputUid = input.uid;
    return true;
}

TweakKeyValue keyValue(const TweakBindingSlot& slot)
{
    // A slot whose value cannot be read still gives a key, with its uid and 16 zero bytes.
    TweakKeyValue k;
    k.inputUid = slot.inputUid;
    if (const TweakImageBase* image = slot.image()) {
        std::array<uint32_t, 4> words {};
        image->addToKey(words.data());
        std::memcpy(k.value.data(), words.data(), sizeof words);
        return k;
    }
    if (const ByteArray* text = stringOf(slot)) {
        // The text's interned id: injective, where any hash of the text would let two texts share a render.
        const uint64_t id = tweakStringId(*text);
        std::memcpy(k.value.data(), &id, sizeof id);
        return k;
    }
    Words words;
    // Two floats fill the first 8 bytes and leave the last 8 zero, so equal values of one kind
    // give equal keys.
    if (readWords(slot, words))
        std::memcpy(k.value.data(), words.w.data(), size_t(words.count) * 4);
    return k;
}

void apply(const TweakBindingSlot& slot, TavrelAir::InputInstanceBase& instance)
{
    if (TweakImageBase* image = slot.image()) {
        image->applyImage(instance);
        return;
    }
    if (const ByteArray* text = stringOf(slot)) {
        if (auto* s = dynamic_cast<TavrelAir::InputInstanceString*>(&instance))
            s->setString(TavrelAir::string(text->begin(), text->end()));
        return;
    }
    Words words;
    if (!readWords(slot, words))
        return;
    // Choosing by input type rather than by slot kind lets bools and ints share the integer case;
    // readWords has already made the bool a word.
    switch (inputTypeOfKind(slot.kind)) {
    case TavrelAir::Float:
        applyWords<float>(words, instance);
        break;
    case TavrelAir::Float2:
        applyWords<Math::Vector2<float>>(words, instance);
        break;
    case TavrelAir::Float3:
        applyWords<Math::Vector3<float>>(words, instance);
        break;
    case TavrelAir::Float4:
        applyWords<Math::Vector4<float>>(words, instance);
        break;
    case TavrelAir::Integer:
        applyWords<int>(words, instance);
        break;
    case TavrelAir::Integer2:
        applyWords<Math::Vector2<int>>(words, instance);
        break;
    case TavrelAir::Integer3:
        applyWords<Math::Vector3<int>>(words, instance);
        break;
    case TavrelAir::Integer4:
        applyWords<Math::Vector4<int>>(words, instance);
        break;
    default:
        break;
    }
}

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes
