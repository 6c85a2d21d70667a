/*
 * Works out which layer-stack channel a procedural graph's output or input belongs to, and which
 * channels the graph's user tags switch off. A lookup tries the first usage code through a fixed
 * table, or the channel labels of the stack when the usage is custom, and falls back to the
 * identifier when that gives 0. channelTypeOf finds the entry by name before applying this, while
 * enabledOutputChannels combines it with parseUserTag to build a bit mask.
 */
#include "datautils/src/ProceduralResourceRef.h"

#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "tavrelair/src/GraphDesc.h"

#include <QStringList>
#include <algorithm>
#include <cctype>

namespace Qvx {

namespace {

constexpr int customUsage = 30;

// Only the first usage counts. A description without usages is treated as custom, which sends the
// lookup to the stack's channel labels.
template <typename Desc> int firstUsage(const Desc& desc)
{
    return desc.channelUsages.empty() ? customUsage : desc.channelUsages.front();
}

template <typename Desc> QString firstUsageName(const Desc& desc)
{
    return desc.channelNames.empty() ? QStringLiteral("UNKNOWN") : QString::fromUtf8(desc.channelNames.front().c_str());
}

// The stack matters only for custom usages; the others come straight from the table. 0 tells the
// caller to try the identifier.
template <typename Desc> unsigned usageChannelType(const Desc& desc, const Object& stack)
{
    const int usage = firstUsage(desc);
    return usage == customUsage ? channelTypeForUsageName(firstUsageName(desc), stack) : channelTypeForUsage(usage);
}

unsigned identifierChannelType(const QString& identifier, bool* found)
{
    bool ok = false;
    const unsigned type = static_cast<unsigned>(channelTypeFromIdentifier(identifier, &ok));
    if (found)
        *found = ok;
    return type;
}

template <typename Desc> QString identifierOf(const Desc& desc)
{
    return QString::fromUtf8(desc.identifier.c_str(), static_cast<int>(desc.identifier.size()));
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The cast is needed because isspace is undefined for negative char values, such as UTF-8
    // bytes where char is signed. Text made only of spaces gives an empty string.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

ProceduralResourceRef::ProceduralResourceRef(AbstractResource* resource, const Object& stack)
    : resource_(resource)
    , stack_(stack)
{
}

std::unique_ptr<ProceduralResourceRef> ProceduralResourceRef::create(AbstractResource* resource, const Object& stack)
{
    return std::unique_ptr<ProceduralResourceRef>(new ProceduralResourceRef(resource, stack));
}

// Searches by exact, case-sensitive identifier and stops at the first hit.
unsigned ProceduralResourceRef::channelTypeOf(const QString& identifier, const int& kind, bool* found) const
{
    if (!resource_)
        return identifierChannelType(identifier, found);
    unsigned type = 0;
    if (const std::optional<TavrelAir::GraphDesc> graph = proceduralGraphDescription(resource_)) {
        if (kind == 1) {
            for (const TavrelAir::OutputDesc& output : graph->outputs) {
                if (output.type == 5 && identifierOf(output) == identifier) {
                    type = outputChannelType(output, stack_, found);
                    if (found)
                        *found = true;
                    break;
                }
            }
        } else {
            for (const auto& input : graph->inputs) {
                if (input && input->isImage() && identifierOf(*input) == identifier) {
                    type = inputChannelType(*input, stack_, found);
                    if (found)
                        *found = true;
                    break;
                }
            }
        }
    }
    // A result of 0 runs the identifier lookup, which overwrites the flag; a true set in the loops
    // therefore lasts only with a non-zero type.
    return type != 0 ? type : identifierChannelType(identifier, found);
}

unsigned channelTypeForUsage(int usage)
{
    // The position is the usage code, so order matters: 1 gives 0x1 and 28 gives 0x2000, while 11
    // and 13 share 0x4. Each non-zero entry is a single bit, which lets enabledOutputChannels
    // clear it from a mask.
    static const unsigned table[] = { 0x1000000, 0x1, 0x8, 0x10, 0, 0x800000, 0x4000000, 0x400000, 0, 0x2, 0x20, 0x4,
        0x2000000, 0x4, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0, 0, 0x1000, 0x8000000, 0, 0, 0, 0, 0x2000, 0, 0 };
    static_assert(sizeof(table) / sizeof(table[0]) == 31);
    return usage >= 0 && usage < 31 ? table[usage] : 0;
}

unsigned channelTypeForUsageName(const QString& name, const Object& stack)
{
    const MaterialStackPresenter presenter(stack);
    if (!presenter.isValid())
        return 0;
    // Invalid channels are passed over; with equal labels the first in the presenter's order wins.
    for (const Object& channel : presenter.channels()) {
        const ChannelPresenter candidate = ChannelPresenter::create(channel);
        if (candidate.isValid() && candidate.label().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<unsigned>(candidate.type());
    }
    return 0;
}

// A usage that resolves to a channel beats the identifier, and the flag then becomes true.
// Otherwise the identifier lookup sets both result and flag.
unsigned outputChannelType(const TavrelAir::OutputDesc& output, const Object& stack, bool* found)
{
    const unsigned type = usageChannelType(output, stack);
    if (type != 0) {
        if (found)
            *found = true;
        return type;
    }
    return identifierChannelType(identifierOf(output), found);
}

unsigned inputChannelType(const TavrelAir::InputDescBase& input, const Object& stack, bool* found)
{
    const unsigned type = input.isImage() ? usageChannelType(input, stack) : 0;
    if (type != 0) {
        if (found)
            *found = true;
        return type;
    }
    return identifierChannelType(identifierOf(input), found);
}

// Starts with all bits set and clears those that tags disable, so a resource whose description
// cannot be had leaves everything enabled, while a null resource gives 0.
unsigned enabledOutputChannels(const ProceduralResourceRef& ref)
{
    if (!ref.resource())
        return 0;
    unsigned mask = 0xFFFFFFFFu;
    const std::optional<TavrelAir::GraphDesc> graph = proceduralGraphDescription(ref.resource());
    if (!graph)
        return mask;
    for (const TavrelAir::OutputDesc& output : graph->outputs) {
        if (output.type != 5 || output.userTag.empty())
            continue;
        const unsigned own = outputChannelType(output, ref.stack());
        const auto pairs = parseUserTag(std::string(output.userTag.c_str(), output.userTag.size()));
        // Keys are already lower-cased, so "Disable" matches too. Only the first such entry of an
        // output is used.
        const auto disable
            = std::find_if(pairs.begin(), pairs.end(), [](const auto& pair) { return pair.first == "disable"; });
        if (disable == pairs.end())
            continue;
        std::string value = disable->second;
        const auto isParenthesis = [](char c) { return c == '(' || c == ')'; };
        // Strips the parentheses around a list: "(height,normal)" becomes "height,normal".
        while (!value.empty() && isParenthesis(value.front()))
            value.erase(value.begin());
        while (!value.empty() && isParenthesis(value.back()))
            value.pop_back();
        // "true" disables the channel this output fills: with type 0x4, a full mask becomes
        // 0xFFFFFFFB. If the output resolves to no channel, nothing is cleared.
        if (value == "true") {
            mask &= ~own;
            continue;
        }
        // The pieces keep their spaces: " height" names no channel.
        for (const QString& piece : QString::fromStdString(value).split(QLatin1Char(','), Qt::KeepEmptyParts))
            mask &= ~static_cast<unsigned>(channelTypeFromIdentifier(piece));
    }
    return mask;
}

// Keeps the order and any repeated keys. "Disable=(Height); X" gives {"disable", "(height)"} and
// {"x", "x"}; a trailing ";" adds a pair of empty strings.
std::vector<std::pair<std::string, std::string>> parseUserTag(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (text.empty())
        return pairs;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(';', start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (char& c : piece)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Splits at the first "=" only, so "a=b=c" gives the key "a" and the value "b=c".
        const std::size_t equal = piece.find('=');
        if (equal == std::string::npos)
            pairs.emplace_back(trimmed(piece), trimmed(piece));
        else
            pairs.emplace_back(trimmed(piece.substr(0, equal)), trimmed(piece.substr(equal + 1)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pairs;
}

} // namespace Qvx
