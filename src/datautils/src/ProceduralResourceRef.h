#pragma once

// A procedural graph resource paired with the layer stack whose channels its outputs and inputs are matched
// against, and the matching itself: which channel an output fills or an input reads (by its first usage, by
// a user channel named like a custom usage, else by its identifier), and which channels a package switches
// off with a "disable" entry in an output's user tag.
//
// GUI thread only. A graph's description is read only as a copy taken under the resource's read lock; the
// lock is released on every path.

#include "data/src/Object.h"

#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TavrelAir {
class InputDescBase;
struct OutputDesc;
} // namespace TavrelAir

namespace Qvx {

class AbstractResource;

class ProceduralResourceRef
{
public:
    // `resource` is a procedural graph resource the pair does not own (may be null); `stack` a
    // DataMaterialStack or null. The pair keeps the stack alive, not the resource.
    static std::unique_ptr<ProceduralResourceRef> create(AbstractResource* resource, const Object& stack);

    AbstractResource* resource() const { return resource_; }
    Object stack() const { return stack_; }

    // The channel type of the image output (kind 1) or input (any other kind) named exactly `identifier`,
    // falling back to the identifier itself when the graph has none or it matches no channel.
    unsigned channelTypeOf(const QString& identifier, const int& kind, bool* found = nullptr) const;

private:
    ProceduralResourceRef(AbstractResource* resource, const Object& stack);

    AbstractResource* resource_;
    Object stack_;
};

// The channel type of a package usage code; 0 for the usages that feed no channel and for 30 (custom).
unsigned channelTypeForUsage(int usage);
// The type of the first valid channel of `stack` whose label equals `name` ignoring case; 0 when none or when
// `stack` is not a DataMaterialStack.
unsigned channelTypeForUsageName(const QString& name, const Object& stack);
// The channel an output fills: its first usage, else the identifier. `found` may be null.
unsigned outputChannelType(const TavrelAir::OutputDesc& output, const Object& stack, bool* found = nullptr);
// The channel an input reads; usages count only for image inputs. `found` may be null.
unsigned inputChannelType(const TavrelAir::InputDescBase& input, const Object& stack, bool* found = nullptr);
// The channel types no image output of the package disables; 0 without a resource.
unsigned enabledOutputChannels(const ProceduralResourceRef& ref);
// "key=value" pieces separated by ";", lower-cased, trimmed; a piece without "=" is both key and value.
std::vector<std::pair<std::string, std::string>> parseUserTag(const std::string& text);

} // namespace Qvx
