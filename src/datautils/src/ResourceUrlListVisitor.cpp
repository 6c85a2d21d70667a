/*
 * Gathers resource URL texts while a data tree is walked. Each object or struct that begins is
 * pushed on a stack and popped when it ends, so a member callback reads its value from the
 * innermost holder. Texts that pass the option filters go into an ordered set, which the caller
 * reads through urls() after the walk.
 */
#include "datautils/src/ResourceUrlListVisitor.h"

#include "data/src/DataClassType.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"
#include "resources/src/ResourceUrl.h"

#include <variant>
#include <vector>

namespace Qvx {

namespace detail {
QString resourceUrlText(const std::string& bytes)
{
    // Padding after the text is dropped: the five bytes "ab", zero, zero, zero give "ab", and
    // bytes without a zero are taken whole.
    const std::size_t end = bytes.find('\0');
    return QString::fromLatin1(bytes.data(), int(end == std::string::npos ? bytes.size() : end));
}
} // namespace detail

struct ResourceUrlListVisitor::Impl_
{
    int32_t options = 0;
    std::vector<std::variant<Object, Struct>> holders;
    std::set<QString> urls;
};

ResourceUrlListVisitor::ResourceUrlListVisitor(int32_t options)
    : FilteredVisitor({}, 0)
    , impl_(std::make_unique<Impl_>())
{
    impl_->options = options;
}

ResourceUrlListVisitor::~ResourceUrlListVisitor() = default;

const std::set<QString>& ResourceUrlListVisitor::urls() const
{
    return impl_->urls;
}

bool ResourceUrlListVisitor::filteredBeginMember(const DataMemberType& member)
{
    // A member met outside a holder has nothing to read its value from, so it is passed over and
    // the walk goes on.
    if (!member.hasFlag(PaintData::FieldFlag_ResourceUrl) || impl_->holders.empty())
        return true;
    const std::string bytes
        = std::visit([&member](const auto& holder) { return holder.getPrimitive(member.name).stringValue(); },
            impl_->holders.back());
    const QString text = detail::resourceUrlText(bytes);
    if (text.isEmpty())
        return true;
    // The parsed URL serves the option tests alone. The set receives the stored text, so two
    // spellings of one URL make two entries.
    const ResourceUrl url = ResourceUrl::fromString(text, nullptr);
    if ((impl_->options & ValidOnly) && !url.isValid())
        return true;
    if ((impl_->options & SkipAliases) && url.isAlias())
        return true;
    impl_->urls.insert(text);
    return true;
}

bool ResourceUrlListVisitor::filteredBeginObject(const Object& object)
{
    // The push comes before the stroke test, so a refused DataStroke is on the stack too and needs
    // its matching filteredEndObject to come off.
    impl_->holders.emplace_back(object);
    return !(object.isValid() && object.typeName() == "DataStroke");
}

void ResourceUrlListVisitor::filteredEndObject(const Object&)
{
    impl_->holders.pop_back();
}

bool ResourceUrlListVisitor::filteredBeginStruct(const Struct& value)
{
    impl_->holders.emplace_back(value);
    return true;
}

void ResourceUrlListVisitor::filteredEndStruct(const Struct&)
{
    impl_->holders.pop_back();
}

} // namespace Qvx
