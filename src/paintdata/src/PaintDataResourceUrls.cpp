#include "paintdata/src/PaintDataResourceUrls.h"

#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "paintdata/src/PaintDataClasses.h"

namespace Qvx {
namespace PaintData {

namespace {

// One routine per class that can lead to a resource URL, written from the field tables: the members named
// are the resource-URL members and the owning members whose class (or a subclass of it) can lead to one, in
// field order. Classes without such members have no routine. Children are told apart by exact class only, so
// a class derived from a declared class without a routine of its own is walked as the declared class.
class Walk
{
public:
    explicit Walk(ResourceUrlCallback callback)
        : url_(callback)
    {
    }

    // The exact class, by class record: comparing type_info may compare names character by character.
    template <typename T> static const ClassDescriptor* record()
    {
        static const ClassDescriptor* const descriptor = T::staticDescriptor();
        return descriptor;
    }
    template <typename T> static bool is(const ClassDescriptor* d) { return d == record<T>(); }

    // ---- dispatch by declared class ----

    void source(DataSourceBase& s) const
    {
        const ClassDescriptor* d = s.descriptor();
        if (is<DataSourceProcedural>(d))
            walk(static_cast<DataSourceProcedural&>(s));
        else if (is<DataSourceBitmap>(d))
            walk(static_cast<DataSourceBitmap&>(s));
        // The uniform, jittered-uniform and reference sources and the base hold no resource URL.
    }

    void layer(DataLayerBase& l) const
    {
        const ClassDescriptor* d = l.descriptor();
        if (is<DataLayerGroup>(d))
            walk(static_cast<DataLayerGroup&>(l));
        else if (is<DataLayerColor>(d) || is<DataLayerPaintBase>(d))
            walk(static_cast<DataLayerPaintBase&>(l));
        else
            walk(l); // instance layers and any other layer: the mask only
    }

    void action(DataActionBase& a) const
    {
        const ClassDescriptor* d = a.descriptor();
        if (is<DataActionSmudge>(d) || is<DataActionEraser>(d) || is<DataActionClone>(d) || is<DataActionBrushBase>(d))
            walk(static_cast<DataActionBrushBase&>(a));
        else if (is<DataActionPaintProj>(d) || is<DataActionPaint>(d) || is<DataActionPaintBase>(d))
            walk(static_cast<DataActionPaintBase&>(a));
        else if (is<DataActionGroup>(d))
            walk(static_cast<DataActionGroup&>(a));
        else if (is<DataActionFilterColorSelection>(d))
            walk(static_cast<DataActionFilterColorSelection&>(a));
        else if (is<DataActionFilterProcedural>(d))
            walk(static_cast<DataActionFilterProcedural&>(a));
        else if (is<DataActionFill>(d))
            walk(static_cast<DataActionFill&>(a));
        // Separators, anchors, decals and the other filters hold no resource URL.
    }

    void emitter(DataEmitterBase& e) const
    {
        const ClassDescriptor* d = e.descriptor();
        if (is<DataEmitterPhysics>(d))
            walk(static_cast<DataEmitterPhysics&>(e));
    }

    void tweak(DataTweakBase& t) const
    {
        const ClassDescriptor* d = t.descriptor();
        if (is<DataTweakResourceUrl>(d))
            url_(static_cast<DataTweakResourceUrl&>(t).value);
    }

    // The root: its exact class among the classes of the document.
    void root(DataObjectBase& o) const
    {
        const ClassDescriptor* d = o.descriptor();
        if (is<DataDocument>(d))
            walk(static_cast<DataDocument&>(o));
        else if (is<DataMaterial>(d))
            walk(static_cast<DataMaterial&>(o));
        else if (is<DataMaterialStack>(d))
            walk(static_cast<DataMaterialStack&>(o));
        else if (is<DataStackLayers>(d))
            walk(static_cast<DataStackLayers&>(o));
        else if (is<DataStackActions>(d))
            walk(static_cast<DataStackActions&>(o));
        else if (is<DataSelectionNode>(d))
            walk(static_cast<DataSelectionNode&>(o));
        else if (is<DataBrush>(d))
            walk(static_cast<DataBrush&>(o));
        else if (is<DataBitmap>(d))
            walk(static_cast<DataBitmap&>(o));
        else if (is<DataProcedural>(d))
            walk(static_cast<DataProcedural&>(o));
        else if (is<DataProceduralInputsSource>(d))
            walk(static_cast<DataProceduralInputsSource&>(o));
        else if (is<DataLayerBase>(d) || is<DataLayerInstance>(d) || is<DataLayerPaintBase>(d) || is<DataLayerColor>(d)
            || is<DataLayerGroup>(d))
            layer(static_cast<DataLayerBase&>(o));
        else if (auto* a = dynamic_cast<DataActionBase*>(&o))
            action(*a); // exact classes only, as for an action in a stack
        else if (auto* s = dynamic_cast<DataSourceBase*>(&o))
            source(*s);
        else if (auto* e = dynamic_cast<DataEmitterBase*>(&o))
            emitter(*e);
        else if (auto* t = dynamic_cast<DataTweakBase*>(&o))
            tweak(*t);
        // Anything else (strokes, decal hits, channels, levels, references, preset roots) holds no URL.
    }

private:
    template <typename T, typename F> static void each(DataPointerArray<T>& list, F&& f)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
            f(*list[i]); // owning lists refuse null entries
    }
    template <typename T, typename F> static void one(DataPointer<T>& pointer, F&& f)
    {
        if (T* child = pointer.get())
            f(*child);
    }

    // ---- routines ----

    void walk(DataDocument& d) const
    {
        each(d.materials, [this](DataMaterial& m) { walk(m); });
    }
    void walk(DataMaterial& m) const
    {
        one(m.normalMapBitmap, [this](DataBitmap& b) { walk(b); });
        each(m.stacks, [this](DataMaterialStack& s) { walk(s); });
        for (DataAdditionalMap& map : m.additionalMaps)
            url_(map.urlToBitmapRes);
    }
    void walk(DataMaterialStack& s) const
    {
        one(s.stack, [this](DataStackLayers& l) { walk(l); });
        each(s.selections, [this](DataSelectionNode& n) { walk(n); });
    }
    void walk(DataStackLayers& s) const
    {
        each(s.items, [this](DataLayerBase& l) { layer(l); });
    }
    void walk(DataLayerBase& l) const
    {
        one(l.maskActions, [this](DataStackActions& a) { walk(a); });
    }
    void walk(DataLayerPaintBase& l) const
    {
        walk(static_cast<DataLayerBase&>(l));
        one(l.actions, [this](DataStackActions& a) { walk(a); });
    }
    void walk(DataLayerGroup& l) const
    {
        walk(static_cast<DataLayerBase&>(l));
        one(l.subStack, [this](DataStackLayers& s) { walk(s); });
    }
    void walk(DataStackActions& s) const
    {
        each(s.items, [this](DataActionBase& a) { action(a); });
    }
    void walk(DataSelectionNode& n) const
    {
        one(n.actions, [this](DataStackActions& a) { walk(a); });
        each(n.children, [this](DataSelectionNode& c) { walk(c); });
    }
    void walk(DataActionBrushBase& a) const
    {
        each(a.sourceTransparent, [this](DataSourceBase& s) { source(s); });
        one(a.sourceStencil, [this](DataSourceBase& s) { source(s); });
        one(a.brush, [this](DataBrush& b) { walk(b); });
    }
    void walk(DataActionPaintBase& a) const
    {
        walk(static_cast<DataActionBrushBase&>(a));
        each(a.sourceColor, [this](DataSourceBase& s) { source(s); });
    }
    void walk(DataActionFill& a) const
    {
        each(a.sources, [this](DataSourceBase& s) { source(s); });
    }
    void walk(DataActionFilterProcedural& a) const
    {
        one(a.procedural, [this](DataProcedural& p) { walk(p); });
    }
    void walk(DataActionFilterColorSelection& a) const
    {
        one(a.sourceBitmap, [this](DataBitmap& b) { walk(b); });
    }
    void walk(DataActionGroup& a) const
    {
        one(a.subStack, [this](DataStackActions& s) { walk(s); });
    }
    void walk(DataBrush& b) const
    {
        one(b.stampsEmitter, [this](DataEmitterBase& e) { emitter(e); });
    }
    void walk(DataEmitterPhysics& e) const
    {
        url_(e.urlEmitter);
        url_(e.urlReceiver);
        each(e.tweaksEmitter, [this](DataTweakBase& t) { tweak(t); });
        each(e.tweaksReceiver, [this](DataTweakBase& t) { tweak(t); });
    }
    void walk(DataSourceBitmap& s) const
    {
        one(s.bitmap, [this](DataBitmap& b) { walk(b); });
    }
    void walk(DataSourceProcedural& s) const
    {
        one(s.procedural, [this](DataProcedural& p) { walk(p); });
    }
    void walk(DataBitmap& b) const { url_(b.urlToBitmapRes); }
    void walk(DataProcedural& p) const
    {
        url_(p.urlToTvsRes);
        each(p.tweaks, [this](DataTweakBase& t) { tweak(t); });
        each(p.sourcesInputs, [this](DataProceduralInputsSource& s) { walk(s); });
    }
    void walk(DataProceduralInputsSource& s) const
    {
        one(s.source, [this](DataSourceBase& c) { source(c); });
    }

    ResourceUrlCallback url_;
};

} // namespace

void visitResourceUrls(DataObjectBase& root, ResourceUrlCallback callback)
{
    Walk(callback).root(root);
}

void convertResourceUrls(const Object& object, ResourceUrlConverter& converter)
{
    DataContext* context = object.context();
    converter.setSourceContext(context);
    DataObjectBase* instance = object.as<DataObjectBase>();
    auto convert = [&converter](ByteArray& url) { url = converter.convert(url); };
    visitResourceUrls(*instance, convert);
}

} // namespace PaintData
} // namespace Qvx
