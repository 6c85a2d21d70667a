#pragma once

#include "ptsdk/ICanvas.h"

namespace ptsdk {

// Where a render writes: an ordered list of named canvases of one resolution.
class IRender_target_base : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x83, 0x43414e00u); }

    virtual Uint32 get_canvas_count() const = 0;
    // The render output's name ("result", "irradiance", ...); null past the end.
    virtual const char* get_canvas_name(Uint32 index) const = 0;
};

class IRender_target : public IRender_target_base
{
public:
    using Base = IRender_target_base;
    static constexpr Uuid IID() { return makeIid(0x84, 0x43414e00u); }

    // With a new reference; null past the end.
    virtual ICanvas* get_canvas(Uint32 index) = 0;
    virtual const ICanvas* get_canvas(Uint32 index) const = 0;
};

} // namespace ptsdk
