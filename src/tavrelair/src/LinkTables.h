#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/OutputFormat.h"

#include <cstdint>

namespace TavrelAir {

class GraphInstance;

namespace Details {

// Where each input and output of one graph state lives in the linked binary: its own uid, the uid the link
// gave it, and its engine index (-1: not in the binary), with the per-output format data the link applies.
// Built on the host side with the graph state; read and written on the render thread afterwards.
class LinkTables
{
public:
    struct InputRecord
    {
        std::uint32_t uid = 0;
        std::uint32_t translatedUid = 0;
        std::int32_t engineIndex = -1;
    };
    struct OutputRecord
    {
        std::uint32_t uid = 0;
        std::uint32_t translatedUid = 0;
        std::int32_t engineIndex = -1;
        // The format override to apply at link time.
        OutputFormat format;
        bool overridden = false;
        bool used = false;
        // The output description's format and mipmaps (fallbacks for override values of -1), and whether
        // its format was changed by the description's policy (then it is set even without override).
        std::uint32_t defaultFormat = 0;
        std::uint32_t defaultMipmaps = 0;
        bool descriptionOverridden = false;
        // Cleared by each link.
        bool changed = false;
    };

    LinkTables() = default;
    explicit LinkTables(const GraphInstance& instance);
    LinkTables(const LinkTables&) = delete;
    LinkTables& operator=(const LinkTables&) = delete;

    // Every record: translated uid = uid, engine index -1.
    void resetLinks();
    void markLinked() { linked = true; }
    // Forces the next pass to relink; the used marks go too.
    void markUnlinked();
    // The records sorted by uid (ties in no particular order); rebuild after changing the records.
    void buildViews();

    vector<InputRecord> inputs;
    vector<OutputRecord> outputs;
    vector<InputRecord*> inputView;
    vector<OutputRecord*> outputView;
    bool linked = false;
};

// A graph state's tables during one link, with the linker handle and the state's uid.
struct LinkContext
{
    LinkContext(void* linkerHandle_, LinkTables& tables_, std::uint32_t graphStateUid_)
        : linkerHandle(linkerHandle_)
        , tables(tables_)
        , graphStateUid(graphStateUid_)
    {
    }

    void* linkerHandle;
    LinkTables& tables;
    std::uint32_t graphStateUid;
};

enum LinkKind : int
{
    LinkInput = 0,
    LinkOutput = 1,
};

// The translated uid of the input (kind 0) or output (kind 1) of this uid, or null; for two equal uids the
// first in the view.
std::uint32_t* translate(LinkContext& context, int kind, std::uint32_t uid);
// The translated uid; false (and `value` = uid) when the tables do not know it.
bool lookup(LinkContext& context, int kind, std::uint32_t uid, std::uint32_t& value);
// Gives a known uid a new translated uid (the linker renamed it).
void assign(LinkContext& context, bool isInput, std::uint32_t uid, std::uint32_t value);

} // namespace Details
} // namespace TavrelAir
