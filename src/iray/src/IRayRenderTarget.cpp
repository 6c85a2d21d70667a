/*
 * Keeps the list of canvases a render writes to and hands them to the renderer by index.
 * `setCanvases` reuses the list when nothing about it changed and otherwise rebuilds it, while the
 * `get_` methods only look entries up and answer null past the end.
 */
#include "iray/src/IRayRenderTarget.h"

namespace Qvx {
namespace IRay {

namespace {

// Order counts: the same two kinds swapped do not match, because the renderer addresses canvases
// by index.
bool sameCanvases(const std::vector<IRayRenderTarget::Entry>& entries, const std::vector<CanvasKind>& kinds,
    std::uint64_t width, std::uint64_t height)
{
    if (entries.size() != kinds.size())
        return false;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const IRayRenderTarget::Entry& entry = entries[i];
        if (!entry.irayCanvas || !entry.canvas || entry.canvas->kind() != kinds[i] || entry.canvas->width() != width
            || entry.canvas->height() != height)
            return false;
    }
    return true;
}

} // namespace

bool IRayRenderTarget::setCanvases(const std::vector<CanvasKind>& kinds, std::uint64_t width, std::uint64_t height)
{
    if (sameCanvases(entries_, kinds, width, height))
        return true;
    // The old entries go first, so this list does not hold old and new pixel memory at once, and a
    // failed allocation leaves it empty. The new ones gather in a local list, so a partly built
    // set never shows.
    entries_.clear();
    std::vector<Entry> made;
    made.reserve(kinds.size());
    for (CanvasKind kind : kinds) {
        Entry entry;
        entry.canvas = Canvas::create(kind, width, height);
        if (!entry.canvas)
            return false;
        if (kind == CanvasKinds::Result || kind == CanvasKinds::ResultFp)
            entry.canvas->setGamma(2.2f);
        entry.irayCanvas = ptsdk::Handle<IRayCanvas>(new IRayCanvas(entry.canvas));
        made.push_back(std::move(entry));
    }
    entries_ = std::move(made);
    return true;
}

bool IRayRenderTarget::setResolutionDivisor(std::uint32_t divisor)
{
    if (divisor == 0)
        return false;
    // Reaches only the canvases now in the list; the value is not kept for ones built later, so
    // set it after `setCanvases`.
    for (Entry& entry : entries_)
        entry.irayCanvas->setResolutionDivisor(divisor);
    return true;
}

void IRayRenderTarget::clear()
{
    entries_.clear();
}

const std::vector<IRayRenderTarget::Entry>& IRayRenderTarget::entries() const
{
    return entries_;
}

ptsdk::Uint32 IRayRenderTarget::get_canvas_count() const
{
    return ptsdk::Uint32(entries_.size());
}

const char* IRayRenderTarget::get_canvas_name(ptsdk::Uint32 index) const
{
    return index < entries_.size() ? entries_[index].irayCanvas->canvasName().c_str() : nullptr;
}

ptsdk::ICanvas* IRayRenderTarget::get_canvas(ptsdk::Uint32 index)
{
    if (index >= entries_.size())
        return nullptr;
    IRayCanvas* canvas = entries_[index].irayCanvas.get();
    // The caller receives a reference of its own and must release it; the entry keeps the one it
    // holds.
    canvas->retain();
    return canvas;
}

const ptsdk::ICanvas* IRayRenderTarget::get_canvas(ptsdk::Uint32 index) const
{
    return const_cast<IRayRenderTarget*>(this)->get_canvas(index);
}

} // namespace IRay
} // namespace Qvx
