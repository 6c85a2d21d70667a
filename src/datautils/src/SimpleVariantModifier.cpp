/*
 * Dispatches a variant value to one of five hooks according to the front entry of the data path,
 * and chains several modifiers over one value. For the length of a base-class call the reporter is
 * reachable through reporter(), so the hooks need no reporter parameter.
 */
#include "datautils/src/SimpleVariantModifier.h"

#include "datautils/src/VariantErrorReporter.h"

namespace Qvx {

namespace {

// Clears the reporter pointer on every way out of a call, exceptions included.
class ReporterScope
{
public:
    // The slot goes back to null, not to its earlier value, so a nested call on the same modifier
    // would leave the outer one without a reporter.
    ReporterScope(VariantErrorReporter*& slot, VariantErrorReporter& reporter)
        : slot_(slot)
    {
        slot_ = &reporter;
    }
    ~ReporterScope() { slot_ = nullptr; }
    ReporterScope(const ReporterScope&) = delete;
    ReporterScope& operator=(const ReporterScope&) = delete;

private:
    VariantErrorReporter*& slot_;
};

} // namespace

SimpleVariantModifier::~SimpleVariantModifier() = default;

void SimpleVariantModifier::operator()(QVariant& value, VariantErrorReporter& reporter, const DataPath& path)
{
    ReporterScope scope(reporter_, reporter);
    if (path.empty())
        return;
    const VisitContext& front = path.front();
    if (const auto* member = std::get_if<const DataMemberType*>(&front)) {
        // The path runs from the innermost entry outwards: a member at index 0 has its owner at
        // index 1. A path holding just the member has no owner to pass on, so no hook runs.
        if (!*member || path.size() < 2)
            return;
        const VisitContext& owner = path[1];
        const MemberKind kind = (*member)->kind;
        // Other member kinds reach no hook from here, and neither does an array whose owner is a
        // struct.
        if (kind == MemberKind_Primitive) {
            if (const auto* object = std::get_if<Object>(&owner))
                modifyObjectMember(value, (*member)->name, *object);
            else if (const auto* structValue = std::get_if<Struct>(&owner))
                modifyStructMember(value, (*member)->name, *structValue);
        } else if (kind == MemberKind_ObjectArray || kind == MemberKind_StructArray) {
            if (const auto* object = std::get_if<Object>(&owner))
                modifyArrayMember(value, (*member)->name, *object);
        }
    } else if (const auto* object = std::get_if<Object>(&front)) {
        modifyObject(value, *object);
    } else if (const auto* structValue = std::get_if<Struct>(&front)) {
        modifyStruct(value, *structValue);
    }
}

// The default hooks leave the value unchanged, so a subclass overrides just those it needs.
void SimpleVariantModifier::modifyArrayMember(QVariant&, const std::string&, const Object&) { }
void SimpleVariantModifier::modifyObjectMember(QVariant&, const std::string&, const Object&) { }
void SimpleVariantModifier::modifyStructMember(QVariant&, const std::string&, const Struct&) { }
void SimpleVariantModifier::modifyObject(QVariant&, const Object&) { }
void SimpleVariantModifier::modifyStruct(QVariant&, const Struct&) { }

VariantModifiers::~VariantModifiers() = default;

VariantModifiers& VariantModifiers::add(const VariantModifierFunction& modifier)
{
    modifiers_.append(modifier);
    return *this;
}

void VariantModifiers::operator()(QVariant& value, VariantErrorReporter& reporter, const DataPath& path)
{
    // This override does not set reporter_, so reporter() on the chain itself stays null; each
    // modifier receives the reporter as an argument.
    for (const VariantModifierFunction& modifier : modifiers_)
        modifier(value, reporter, path);
}

} // namespace Qvx
