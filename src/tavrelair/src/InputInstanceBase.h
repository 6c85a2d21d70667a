#pragma once

namespace TavrelAir {

class InputDescBase;
class OutputInvalidation;

// The value of one input of one graph instance. Not locked: the host edits values on its own thread and
// serialises its edits with its render requests. Instances live in framework blocks (`frameworkDelete`).
class InputInstanceBase
{
public:
    InputInstanceBase(const InputDescBase* description, OutputInvalidation* graphInstance);
    InputInstanceBase(const InputInstanceBase&) = delete;
    InputInstanceBase& operator=(const InputInstanceBase&) = delete;

    // Back to the description's default; the altered outputs are flagged dirty only when that changes it.
    virtual void reset() = 0;
    virtual bool isNonDefault() const = 0;
    virtual ~InputInstanceBase();
    // Has the value changed since `previousRaw` (the raw value last pushed; only numerical inputs read it).
    virtual bool isModified(const void* previousRaw) = 0;

    // Flags every output the description lists as altered by this input dirty, in order. Hosts that write a
    // value in place call it themselves.
    void postModification();

    // Evaluates the description's visibility expression against the graph's current values; an empty or
    // broken expression leaves the input visible.
    bool isVisible() const;

    void restoreDefault() { reset(); }
    bool differsFromDefault() const { return isNonDefault(); }

    const InputDescBase* desc;
    OutputInvalidation* parentGraph;
    bool forceInclude = false;
    bool suppressHint;
};

} // namespace TavrelAir
