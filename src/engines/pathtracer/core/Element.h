#pragma once

#include "ptsdk/Handle.h"
#include "ptsdk/IElement.h"
#include "ptsdk/InterfaceImpl.h"

#include <map>
#include <string>

namespace ptsdk::core {

// One element of the database with its attributes. Elements in the database are never changed: a
// transaction edits a copy and the commit puts a copy of that in place, so readers on other threads keep a
// consistent element for as long as they hold it.
class Element : public InterfaceImpl<IElement>
{
public:
    // Null for a type name this library does not know.
    static Element* create(const char* type_name);
    Element* clone() const;

    const char* get_element_type_name() const override;
    IData* create_attribute(const char* name, const char* type_name) override;
    bool destroy_attribute(const char* name) override;
    const IData* access_attribute(const char* name) const override;
    IData* edit_attribute(const char* name) override;
    const char* get_attribute_type_name(const char* name) const override;

private:
    explicit Element(std::string type_name);

    std::string typeName_;
    std::map<std::string, Handle<IData>> attributes_;
};

// A new value of that type name, or null.
IData* createValue(const char* type_name);
// A new value equal to `value`.
IData* cloneValue(const IData* value);

} // namespace ptsdk::core
