#pragma once

namespace Qvx {

class AbstractResource;
class ResourceImage;
class ResourcePreset;
class ResourceTavrel;

// What a click on a resource of a grid does to the tool the user paints with, as one undo step where the tool
// lies in the document: an alpha (an image or a procedural of the mask usage) becomes the alpha of a brush
// tool, a procedural material becomes the tool's colour source, and a tool, brush or material preset is
// restored on the tool (a material preset converted for a single grey channel while a mask is edited; a preset
// that cannot be restored on the tool replaces the edited tool, unless that tool is the edition target itself).
// Any other kind or usage, or no edited tool, changes nothing. Stateless; GUI thread only.
struct ResourceClickActivation
{
    void operator()(ResourceTavrel& tavrel) const;
    void operator()(ResourcePreset& preset) const;
    void operator()(ResourceImage& image) const;
    void operator()(AbstractResource&) const { }

    // The resource as the alpha of the edited tool.
    static void setToolAlpha(AbstractResource& resource);

    // Dispatches on the dynamic kind: procedural material, preset, image, then nothing; null does nothing.
    static void activate(AbstractResource* resource);
};

} // namespace Qvx
