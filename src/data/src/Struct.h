#pragma once

#include "data/src/DataClassType.h"
#include "data/src/DataContentBase.h"
#include "data/src/Primitive.h"

#include <map>
#include <memory>
#include <string>

namespace Qvx {

class DataContext;
class IDataVisitor;
class Object;
class StructStorage;

// A checked handle on one struct value: a member of an object, an element of a struct array, or a standalone
// struct that owns its field block. A handle follows its element when a struct array moves its elements; when
// the value is overwritten or removed, the handle keeps the old value as a standalone struct.
class Struct
{
public:
    Struct() = default;
    explicit Struct(std::shared_ptr<StructStorage> storage);

    bool isNull() const;
    bool isValid() const { return !isNull(); }
    bool operator==(const Struct& other) const { return storage_ == other.storage_; }
    bool operator!=(const Struct& other) const { return storage_ != other.storage_; }
    bool operator<(const Struct& other) const { return storage_ < other.storage_; }

    // "Null struct access" on a null handle.
    std::string typeName() const;
    const DataClassType* classType() const;
    const std::map<std::string, DataMemberType>& memberTypes() const;
    const DataMemberType* findMember(const std::string& name) const;
    DataContext* context() const;
    // No check.
    void* memberAddress(const DataMemberType* member) const;
    PaintData::DataContentBase* instance() const;
    // The holding object; null when standalone or gone.
    Object owner() const;
    Object parent() const;
    std::string holdingMemberName() const;

    Primitive getPrimitive(const std::string& member) const;
    // Writes the value; only a real change of a struct held by a live object notifies 256 for the holder.
    void setPrimitive(const std::string& member, const Primitive& value);
    // A standalone copy in `target` (this struct's context when null); null for a null handle.
    Struct clone(DataContext* target = nullptr) const;
    void accept(IDataVisitor& visitor) const;

    const std::shared_ptr<StructStorage>& storage() const { return storage_; }

private:
    StructStorage& checked() const;
    const DataMemberType& checkedPrimitive(const std::string& name) const;

    std::shared_ptr<StructStorage> storage_;
};

} // namespace Qvx
