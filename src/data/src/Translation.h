#pragma once

#include "data/src/DataArray.h"
#include "data/src/TranslatedValue.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Qvx {

class DataContext;
class DynamicValue;

// The write interface through which one dictionary is poured into its target object or struct.
class IDataAdapter
{
public:
    virtual ~IDataAdapter() = default;
    virtual std::string typeName() const = 0;
    virtual bool isValid() const = 0;
    virtual const std::map<std::string, DataMemberType>& memberTypes() const = 0;
    virtual void reserveArray(const std::string& member, std::size_t count) = 0;
    virtual void setStruct(const std::string& member, const Struct& value) = 0;
    virtual void setObject(const std::string& member, const Object& value) = 0;
    virtual void setPrimitive(const std::string& member, const Primitive& value) = 0;
    virtual void appendStruct(const std::string& member, const Struct& value) = 0;
    virtual void appendObject(const std::string& member, const Object& value) = 0;

    // Shortcuts for translation into a new context (no listeners): a primitive by its member record, and direct
    // access to a struct-array member so that its elements are filled in place instead of through handles.
    virtual void setPrimitiveMember(const DataMemberType& member, const Primitive& value)
    {
        setPrimitive(member.name, value);
    }
    virtual PaintData::DataArrayBase* structArray(const DataMemberType& /*member*/) { return nullptr; }
    // The registered class whose member map memberTypes() gives, when there is one: translation then reuses
    // what it learnt about that class's members. Null makes it work from the member map alone.
    virtual const DataClassType* classType() const { return nullptr; }
};

class ObjectAdapter : public IDataAdapter
{
public:
    explicit ObjectAdapter(Object object)
        : object_(std::move(object))
    {
    }
    std::string typeName() const override { return object_.typeName(); }
    bool isValid() const override { return object_.isValid(); }
    const std::map<std::string, DataMemberType>& memberTypes() const override { return object_.memberTypes(); }
    const DataClassType* classType() const override { return object_.type(); }
    void reserveArray(const std::string& member, std::size_t count) override { object_.reserveArray(member, count); }
    void setStruct(const std::string& member, const Struct& value) override { object_.setStruct(member, value); }
    void setObject(const std::string& member, const Object& value) override { object_.setObject(member, value); }
    void setPrimitive(const std::string& member, const Primitive& value) override
    {
        object_.setPrimitive(member, value);
    }
    void appendStruct(const std::string& member, const Struct& value) override { object_.appendStruct(member, value); }
    void appendObject(const std::string& member, const Object& value) override { object_.appendObject(member, value); }
    PaintData::DataArrayBase* structArray(const DataMemberType& member) override
    {
        return member.kind == MemberKind_StructArray
            ? static_cast<PaintData::DataArrayBase*>(object_.memberAddress(&member))
            : nullptr;
    }

private:
    Object object_;
};

// A struct holds primitive members only: the object and array operations do nothing.
class StructAdapter : public IDataAdapter
{
public:
    explicit StructAdapter(Struct value)
        : struct_(std::move(value))
    {
    }
    std::string typeName() const override { return struct_.typeName(); }
    bool isValid() const override { return struct_.isValid(); }
    const std::map<std::string, DataMemberType>& memberTypes() const override { return struct_.memberTypes(); }
    const DataClassType* classType() const override { return struct_.classType(); }
    void reserveArray(const std::string&, std::size_t) override { }
    void setStruct(const std::string&, const Struct&) override { }
    void setObject(const std::string&, const Object&) override { }
    void setPrimitive(const std::string& member, const Primitive& value) override
    {
        struct_.setPrimitive(member, value);
    }
    void appendStruct(const std::string&, const Struct&) override { }
    void appendObject(const std::string&, const Object&) override { }

private:
    Struct struct_;
};

// Strict translation of a (lifted) dynamic tree into a new context: every dictionary is checked against its
// registered class and any mismatch throws DataException "[TRANSLATION] ...". The context is returned when the
// result is an object (then its root) or a struct; null otherwise. Nothing survives a failure.
std::pair<TranslatedValue, std::unique_ptr<DataContext>> translateToData(const DynamicValue& value);

TranslatedValue translateValue(const DynamicValue& value, DataContext& context);
TranslatedValue translateDictionary(const DynamicValue& value, DataContext& context);
TranslatedValue translateArray(const DynamicValue& value, DataContext& context);
void translateMembers(const DynamicValue& dictionary, IDataAdapter& adapter, DataContext& context);

// Gives every object of a freshly translated tree that has no uid the next free uid of its context, in
// depth-first pre-order of the reflected layout (the root first).
void assignMissingUids(const Object& root);

} // namespace Qvx
