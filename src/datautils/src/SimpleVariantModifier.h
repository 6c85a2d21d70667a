#pragma once

// The base of the variant modifiers: reads the front of the data path and hands the value to the hook of what
// the walk stands on. Converting to variant, a hook sees the finished part (a primitive's plain value, an array's
// whole list, an object's map whose children were already modified); merging, it sees the part of the input
// about to be merged, and what it leaves there is merged.
//
// A modifier is copied into the VariantModifierFunction it is handed as, so state kept in it belongs to that
// copy. One call at a time: the reporter pointer is set for the length of a call.

#include "datautils/src/DataPath.h"

#include <QList>
#include <QVariant>
#include <string>

namespace Qvx {

class SimpleVariantModifier
{
public:
    SimpleVariantModifier() = default;
    SimpleVariantModifier(const SimpleVariantModifier&) = default;
    SimpleVariantModifier& operator=(const SimpleVariantModifier&) = default;
    virtual ~SimpleVariantModifier();

    virtual void operator()(QVariant& value, VariantErrorReporter& reporter, const DataPath& path);

    // The reporter of the call in progress; null outside a call.
    VariantErrorReporter* reporter() const { return reporter_; }

protected:
    // Object-array and struct-array members of an object.
    virtual void modifyArrayMember(QVariant& value, const std::string& memberName, const Object& owner);
    // Primitive members.
    virtual void modifyObjectMember(QVariant& value, const std::string& memberName, const Object& owner);
    virtual void modifyStructMember(QVariant& value, const std::string& memberName, const Struct& owner);
    // An object or struct itself: the root, a single member or an array element.
    virtual void modifyObject(QVariant& value, const Object& object);
    virtual void modifyStruct(QVariant& value, const Struct& structValue);

private:
    VariantErrorReporter* reporter_ = nullptr;
};

// Runs several modifiers in a row on the same value, first added first called; each sees the value as the one
// before left it. An empty function in the chain throws std::bad_function_call.
class VariantModifiers : public SimpleVariantModifier
{
public:
    VariantModifiers() = default;
    ~VariantModifiers() override;

    VariantModifiers& add(const VariantModifierFunction& modifier);

    void operator()(QVariant& value, VariantErrorReporter& reporter, const DataPath& path) override;

private:
    QList<VariantModifierFunction> modifiers_;
};

} // namespace Qvx
