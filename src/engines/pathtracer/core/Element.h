#pragma once

#include "Data.h"
#include "ptsdk/IElements.h"

#include <map>
#include <string>

namespace ptsdk::core {

// One element of the database with its attributes. Elements in the database are never changed: a
// transaction edits a copy and the commit puts a copy of that in place, so readers on other threads keep a
// consistent element for as long as they hold it. Each element type answers its own interface (see
// IElements.h); this class is what the database keeps of all of them.
class Element
{
public:
    // Null for a type name that cannot be created by name.
    static Element* create(const char* type_name);

    virtual Uint32 retain() const = 0;
    virtual Uint32 release() const = 0;
    virtual IElement* asInterface() = 0;
    virtual Element* clone() const = 0;

    const std::string& typeName() const { return typeName_; }
    // Whether this element keeps the named one in use: a removal of that one waits until no element of its
    // scope refers to it any more. Every element refers to what the "Ref" values of its attributes name.
    virtual bool refersTo(const std::string& name) const;
    // Where the references of this element are checked while a transaction edits it (null: not checked).
    void setReferenceSite(std::shared_ptr<ReferenceSite> site) { site_ = std::move(site); }
    // Made outside any transaction (an instance or a call of a definition): the first transaction that
    // stores it takes it over.
    bool unowned() const { return unowned_; }
    void setUnowned(bool unowned) { unowned_ = unowned; }

protected:
    explicit Element(std::string type_name)
        : typeName_(std::move(type_name))
    {
    }
    virtual ~Element() = default;
    void copyAttributesTo(Element& copy) const;
    const std::shared_ptr<ReferenceSite>& referenceSite() const { return site_; }

    IData* createAttribute(const char* name, const char* type_name);
    bool destroyAttribute(const char* name);
    IData* attribute(const char* name) const;

private:
    std::string typeName_;
    std::map<std::string, Handle<IData>> attributes_;
    std::shared_ptr<ReferenceSite> site_;
    bool unowned_ = false;
};

// The element found behind an interface of this library, or null.
Element* asElement(const IInterface* object);

// What the transactions of this library tell the elements they hand out.
class TransactionServices
{
public:
    // Whether a renderer plug-in of that name is loaded.
    virtual bool hasRenderer(const char* name) const = 0;

protected:
    ~TransactionServices() = default;
};

} // namespace ptsdk::core
