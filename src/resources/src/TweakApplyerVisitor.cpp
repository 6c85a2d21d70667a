/*
 * Copies stored tweak values into the inputs of a graph instance. Each visit looks up the input by
 * identifier and by the type code that fits the tweak, then writes the value through the matching
 * typed class. A tweak without such an input is skipped silently. Numerical inputs are written and
 * marked as modified only when a value really changes, while strings are set each time.
 */
#include "resources/src/TweakApplyerVisitor.h"

#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/InputInstanceString.h"
#include "tavrelair/src/MathVector.h"

#include <cstring>

namespace Qvx {
namespace {

using namespace PaintData;
using TavrelAir::InputInstanceNumerical;
namespace Math = TavrelAir::Math;

// Input type codes of the framework.
enum : int
{
    FloatInput = 0,
    Float2Input = 1,
    Float3Input = 2,
    Float4Input = 3,
    IntegerInput = 4,
    StringInput = 6,
    Integer2Input = 8,
    Integer3Input = 9,
    Integer4Input = 10,
};

// These overloads let store index a plain number and a vector alike; for a scalar the index is
// ignored.
template <class T> T& componentOf(T& scalar, int)
{
    return scalar;
}
template <class T> T& componentOf(Math::Vector2<T>& v, int i)
{
    return v[i];
}
template <class T> T& componentOf(Math::Vector3<T>& v, int i)
{
    return v[i];
}
template <class T> T& componentOf(Math::Vector4<T>& v, int i)
{
    return v[i];
}

// Writes `count` components when any differs; `!(a == b)` makes an unordered pair (a NaN) differ.
template <class Value, class Component>
void store(TavrelAir::InputInstanceBase* base, const Component* components, int count)
{
    // The cast is unchecked: Value must fit the type code that the caller passed to input.
    auto* input = static_cast<InputInstanceNumerical<Value>*>(base);
    bool differs = false;
    for (int i = 0; i < count; ++i)
        differs = differs || !(componentOf(input->value, i) == components[i]);
    // Equal values leave the input unmarked. Going from (1, 2, 3) to (1, 2, 4) rewrites all three
    // components and marks it once; a NaN is written again on each call.
    if (!differs)
        return;
    for (int i = 0; i < count; ++i)
        componentOf(input->value, i) = components[i];
    input->postModification();
}

} // namespace

// The list is not copied, so it must outlive the visitor; with a null list each tweak is ignored.
TweakApplyerVisitor::TweakApplyerVisitor(const TavrelAir::vector<TavrelAir::InputInstanceBase*>* inputs)
    : inputs_(inputs)
{
}

TavrelAir::InputInstanceBase* TweakApplyerVisitor::input(const DataTweakBase& tweak, int type) const
{
    if (!inputs_)
        return nullptr;
    for (TavrelAir::InputInstanceBase* candidate : *inputs_) {
        if (!candidate || !candidate->desc)
            continue;
        const TavrelAir::string& identifier = candidate->desc->identifier;
        // The sizes are compared first, so memcmp reads no further than either name. The match is
        // exact, byte for byte.
        if (identifier.size() == tweak.identifier.size()
            && std::memcmp(identifier.data(), tweak.identifier.data(), identifier.size()) == 0)
            return candidate->desc->type == type ? candidate : nullptr; // the first of the name, or none
    }
    return nullptr;
}

void TweakApplyerVisitor::visit(const DataTweakByteArray& tweak)
{
    // The length is passed along, so the text need not end at a zero byte.
    if (auto* found = input(tweak, StringInput))
        static_cast<TavrelAir::InputInstanceString*>(found)->setString(
            TavrelAir::string(tweak.value.data(), tweak.value.size()));
}

void TweakApplyerVisitor::visit(const DataTweakBool& tweak)
{
    // A bool has no type code of its own here: it goes to an integer input as 1 or 0.
    const int32_t value = tweak.value ? 1 : 0;
    if (auto* found = input(tweak, IntegerInput))
        store<int32_t>(found, &value, 1);
}

void TweakApplyerVisitor::visit(const DataTweakFloat4& tweak)
{
    if (auto* found = input(tweak, Float4Input))
        store<Math::Vector4<float>>(found, tweak.value.data(), 4);
}

void TweakApplyerVisitor::visit(const DataTweakFloat3& tweak)
{
    if (auto* found = input(tweak, Float3Input))
        store<Math::Vector3<float>>(found, tweak.value.data(), 3);
}

void TweakApplyerVisitor::visit(const DataTweakFloat2& tweak)
{
    if (auto* found = input(tweak, Float2Input))
        store<Math::Vector2<float>>(found, tweak.value.data(), 2);
}

void TweakApplyerVisitor::visit(const DataTweakFloat& tweak)
{
    if (auto* found = input(tweak, FloatInput))
        store<float>(found, &tweak.value, 1);
}

void TweakApplyerVisitor::visit(const DataTweakInt4& tweak)
{
    // The codes keep integers and floats apart: a four-integer tweak looks for code 10, so an
    // input of the same name with code 3 stays untouched.
    if (auto* found = input(tweak, Integer4Input))
        store<Math::Vector4<int>>(found, tweak.value.data(), 4);
}

void TweakApplyerVisitor::visit(const DataTweakInt3& tweak)
{
    if (auto* found = input(tweak, Integer3Input))
        store<Math::Vector3<int>>(found, tweak.value.data(), 3);
}

void TweakApplyerVisitor::visit(const DataTweakInt2& tweak)
{
    if (auto* found = input(tweak, Integer2Input))
        store<Math::Vector2<int>>(found, tweak.value.data(), 2);
}

void TweakApplyerVisitor::visit(const DataTweakInt& tweak)
{
    if (auto* found = input(tweak, IntegerInput))
        store<int>(found, &tweak.value, 1);
}

} // namespace Qvx
