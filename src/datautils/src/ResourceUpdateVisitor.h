#pragma once

#include "data/src/FilteredVisitor.h"
#include "data/src/Object.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

namespace Qvx {

class AbstractResource;
class DataModifier;

// Replaces, in one document, every resource reference that the pattern matches by a reference to one new
// resource: images by an image, procedural graphs by a graph that suits the same use (source or effect, with
// the instance rebuilt for it), particle emitters and receivers by an effect of the same role. All edits go
// through the modifier inside one macro, "Update Resources", which is aborted when anything fails, so the
// document is either fully updated or unchanged. Nothing inside a stroke is touched; a tweak holding a resource
// URL keeps it.
//
// One visitor per walk, driven by Object::accept on the root DataDocument; GUI thread only. A particle effect
// given as the new resource stays read-locked while the visitor lives.
class ResourceUpdateVisitor : public FilteredVisitor
{
public:
    enum ErrorCode : int32_t
    {
        StructNotSupported = 0,
        NullResource = 1,
        IncompatibleResource = 2,
        InvalidPattern = 3,
        InvalidRoot = 4,
        MissingOutputs = 5,
        UnsupportedResourceType = 6,
    };
    struct Error
    {
        int32_t code = 0;
        QString message;
    };

    // The modifier is not owned and must outlive the visitor. Construction failures are recorded, not thrown.
    ResourceUpdateVisitor(const QString& pattern, AbstractResource* resource, DataModifier* modifier);
    ~ResourceUpdateVisitor() override;

    std::optional<Error> error() const;
    const std::set<QString>& replacedUrls() const;
    QList<Object> stacksToInvalidate() const;

protected:
    bool filteredBeginMember(const DataMemberType& member) override;
    bool filteredBeginObject(const Object& object) override;
    void filteredEndObject(const Object& object) override;
    bool filteredBeginStruct(const Struct& value) override;
    void filteredEndStruct(const Struct& value) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
