/*
 * Implements the library's typed values: numbers, strings, references, structures, arrays and
 * maps. Each class pairs its public interface with the internal base Value, and the free functions
 * at the end cast from the interface to that base in order to copy a value, hand it a site or
 * search it for a name. Structures and arrays pass these calls on to what they hold. A reference
 * checks new names through a site it shares with others, and accepts any name when it has no site
 * or the site's checker is null.
 */
#include "Data.h"

#include "ptsdk/InterfaceImpl.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ptsdk::core {

namespace {

// Every value of this library can copy itself and hand its references a site.
class Value
{
public:
    // Returns a new, independent object whose first reference belongs to the caller.
    virtual IData* clone() const = 0;
    virtual void attach(const std::shared_ptr<ReferenceSite>&) { }
    // Whether the value is, or holds, a reference to the element of that name.
    virtual bool names(const std::string&) const { return false; }

protected:
    // Protected, so that nobody can delete a value through this base; its lifetime is governed by
    // the reference count of the interface.
    ~Value() = default;
};

template <class I, class T> class Number final : public InterfaceImpl<I>, public Value
{
public:
    Number(const char* type_name, T value)
        : typeName_(type_name)
        , value_(value)
    {
    }
    const char* get_type_name() const override { return typeName_; }
    T get_value() const override { return value_; }
    void set_value(T value) override { value_ = value; }
    IData* clone() const override { return new Number(typeName_, value_); }

private:
    // Kept as a pointer, not copied, so the text has to outlive the value; createValue passes
    // string literals.
    const char* typeName_;
    T value_;
};

class String final : public InterfaceImpl<IString>, public Value
{
public:
    const char* get_type_name() const override { return "String"; }
    const char* get_c_str() const override { return text_.c_str(); }
    // Null is stored as the empty text, so get_c_str never returns null.
    void set_c_str(const char* text) override { text_ = text != nullptr ? text : ""; }
    IData* clone() const override
    {
        auto* copy = new String();
        copy->text_ = text_;
        return copy;
    }

private:
    std::string text_;
};

class Ref final : public InterfaceImpl<IRef>, public Value
{
public:
    explicit Ref(std::shared_ptr<ReferenceSite> site)
        : site_(std::move(site))
    {
    }
    const char* get_type_name() const override { return "Ref"; }
    const char* get_reference_name() const override { return name_.empty() ? nullptr : name_.c_str(); }
    // Returns 0 or the status of the checker. A refused name leaves the former one in place, while
    // null or an empty text clears the reference without asking the checker.
    Sint32 set_reference(const char* name) override
    {
        if (name == nullptr || *name == 0) {
            name_.clear();
            return 0;
        }
        if (site_ && site_->checker != nullptr) {
            const Sint32 status = site_->checker->checkReference(name, site_->privacy);
            if (status != 0)
                return status;
        }
        name_ = name;
        return 0;
    }
    IData* clone() const override
    {
        // The copy starts without a site and so takes any name until attach gives it one; attach
        // does not check the name already held.
        auto* copy = new Ref(nullptr);
        copy->name_ = name_;
        return copy;
    }
    void attach(const std::shared_ptr<ReferenceSite>& site) override { site_ = site; }
    // The first test keeps a cleared reference from matching an empty search name.
    bool names(const std::string& name) const override { return !name_.empty() && name_ == name; }

private:
    std::shared_ptr<ReferenceSite> site_;
    std::string name_;
};

struct Member
{
    const char* name;
    const char* type;
};

// The order here is the order of the indices in get_key, so index 0 is "origin". None of these
// types holds a reference, which is why the members are made without a site.
const Member sectionPlane[] = { { "origin", "Float32<3>" }, { "normal", "Float32<3>" }, { "clip_light", "Boolean" },
    { "disabled", "Boolean" } };

// Holds a set of named members that is fixed once sectionPlaneValue or clone has filled it:
// callers can edit the members but neither add nor remove one.
class Structure final : public InterfaceImpl<IStructure>, public Value
{
public:
    explicit Structure(const char* type_name)
        : typeName_(type_name)
    {
    }
    static Structure* sectionPlaneValue()
    {
        auto* value = new Structure("Section_plane");
        for (const Member& member : sectionPlane)
            value->members_.emplace_back(member.name, Handle<IData>(createValue(member.type)));
        return value;
    }
    const char* get_type_name() const override { return typeName_; }
    const char* get_structure_type_name() const override { return typeName_; }
    Size get_length() const override { return members_.size(); }
    const char* get_key(Size index) const override
    {
        return index < members_.size() ? members_[index].first.c_str() : nullptr;
    }
    const IData* access_value(const char* key) const override { return const_cast<Structure*>(this)->edit_value(key); }
    IData* edit_value(const char* key) override
    {
        for (auto& [name, value] : members_)
            if (key != nullptr && name == key) {
                // The structure keeps its own reference to the member; this extra one is the
                // caller's to release.
                value->retain();
                return value.get();
            }
        return nullptr;
    }
    IData* clone() const override
    {
        auto* copy = new Structure(typeName_);
        for (const auto& [name, value] : members_)
            copy->members_.emplace_back(name, Handle<IData>(cloneValue(value.get())));
        return copy;
    }
    void attach(const std::shared_ptr<ReferenceSite>& site) override
    {
        for (auto& member : members_)
            attachReferences(member.second.get(), site);
    }
    bool names(const std::string& name) const override
    {
        for (const auto& member : members_)
            if (referencesName(member.second.get(), name))
                return true;
        return false;
    }

private:
    const char* typeName_;
    std::vector<std::pair<std::string, Handle<IData>>> members_;
};

class DynamicArray final : public InterfaceImpl<IDynamic_array>, public Value
{
public:
    DynamicArray(const char* type_name, const char* element_type)
        : typeName_(type_name)
        , elementType_(element_type)
    {
    }
    const char* get_type_name() const override { return typeName_; }
    const char* get_element_type_name() const override { return elementType_; }
    Size get_length() const override { return elements_.size(); }
    const IData* access_element(Size index) const override
    {
        return const_cast<DynamicArray*>(this)->edit_element(index);
    }
    IData* edit_element(Size index) override
    {
        if (index >= elements_.size())
            return nullptr;
        elements_[index]->retain();
        return elements_[index].get();
    }
    // Appends a copy, so later changes to the argument do not reach the array. The type name has
    // to match exactly: a "String" pushed to a "Section_plane[]" gives -1, and so does a value
    // that is not derived from Value, since it cannot be cloned. Null gives -2.
    Sint32 push_back(const IData* value) override
    {
        if (value == nullptr)
            return -2;
        if (std::strcmp(value->get_type_name(), elementType_) != 0)
            return -1;
        IData* copy = cloneValue(value);
        if (copy == nullptr)
            return -1;
        elements_.emplace_back(copy);
        return 0;
    }
    void clear() override { elements_.clear(); }
    IData* clone() const override
    {
        auto* copy = new DynamicArray(typeName_, elementType_);
        for (const Handle<IData>& element : elements_)
            copy->elements_.emplace_back(cloneValue(element.get()));
        return copy;
    }
    void attach(const std::shared_ptr<ReferenceSite>& site) override
    {
        for (Handle<IData>& element : elements_)
            attachReferences(element.get(), site);
    }
    bool names(const std::string& name) const override
    {
        for (const Handle<IData>& element : elements_)
            if (referencesName(element.get(), name))
                return true;
        return false;
    }

private:
    const char* typeName_;
    const char* elementType_;
    std::vector<Handle<IData>> elements_;
};

// The defaults of attach and names stay in force here, so the interfaces in a map are given no
// site and are not searched for references.
class Map final : public InterfaceImpl<IMap>, public Value
{
public:
    const char* get_type_name() const override { return "Map<Interface>"; }
    Size get_length() const override { return values_.size(); }
    bool has_key(const char* key) const override { return key != nullptr && values_.count(key) != 0; }
    IInterface* get_value(const char* key) const override
    {
        const auto found = key != nullptr ? values_.find(key) : values_.end();
        if (found == values_.end())
            return nullptr;
        found->second->retain();
        return found->second.get();
    }
    Sint32 insert(const char* key, IInterface* value) override
    {
        if (key == nullptr || value == nullptr)
            return -2;
        // Counts the map's own reference, which the handle below takes over. A former value under
        // the same key is released by that assignment.
        value->retain();
        values_[key] = Handle<IInterface>(value);
        return 0;
    }
    bool erase(const char* key) override { return key != nullptr && values_.erase(key) == 1; }
    // The interfaces are shared, not copied: a map holds references.
    IData* clone() const override
    {
        auto* copy = new Map();
        copy->values_ = values_;
        return copy;
    }

private:
    std::map<std::string, Handle<IInterface>> values_;
};

template <Uint32 N> Float32_vector<N> zeros()
{
    return Float32_vector<N> {};
}

} // namespace

// Compares exact names and returns an object that starts at zero, false or empty, with one
// reference for the caller. The site reaches only a "Ref"; null and unknown names give null.
IData* createValue(const char* type_name, const std::shared_ptr<ReferenceSite>& site)
{
    if (type_name == nullptr)
        return nullptr;
    const std::string type = type_name;
    if (type == "Sint32")
        return new Number<ISint32, Sint32>("Sint32", 0);
    if (type == "Uint32")
        return new Number<IUint32, Uint32>("Uint32", 0);
    if (type == "Float32")
        return new Number<IFloat32, Float32>("Float32", 0.0f);
    if (type == "Boolean")
        return new Number<IBoolean, bool>("Boolean", false);
    if (type == "Color")
        return new Number<IColor, Color>("Color", Color { 0.0f, 0.0f, 0.0f, 0.0f });
    if (type == "Float32<2>")
        return new Number<IFloat32_2, Float32_vector<2>>("Float32<2>", zeros<2>());
    if (type == "Float32<3>")
        return new Number<IFloat32_3, Float32_vector<3>>("Float32<3>", zeros<3>());
    if (type == "Float32<4>")
        return new Number<IFloat32_4, Float32_vector<4>>("Float32<4>", zeros<4>());
    if (type == "String")
        return new String();
    if (type == "Ref")
        return new Ref(site);
    if (type == "Section_plane")
        return Structure::sectionPlaneValue();
    if (type == "Section_plane[]")
        return new DynamicArray("Section_plane[]", "Section_plane");
    if (type == "String[]")
        return new DynamicArray("String[]", "String");
    if (type == "Map<Interface>")
        return new Map();
    return nullptr;
}

IData* cloneValue(const IData* value)
{
    // A cross cast, from the interface to the sibling base Value. It yields null for a null
    // argument and for objects not derived from Value, and in both cases the result is null.
    const auto* own = dynamic_cast<const Value*>(value);
    return own != nullptr ? own->clone() : nullptr;
}

void attachReferences(IData* value, const std::shared_ptr<ReferenceSite>& site)
{
    if (auto* own = dynamic_cast<Value*>(value))
        own->attach(site);
}

bool referencesName(const IData* value, const std::string& name)
{
    const auto* own = dynamic_cast<const Value*>(value);
    return own != nullptr && own->names(name);
}

} // namespace ptsdk::core
