#include "paintdata/src/PaintDataResourceUrls.h"

#include "data/src/DataException.h"
#include "data/src/DataObjectArena.h"
#include "data/src/Object.h"
#include "paintdata/src/PaintDataClasses.h"

#include <cstdint>
#include <typeinfo>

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
        , urlLess_(DataObjectArena::urlLessObjects())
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

    // The routine of each class that has one, found by a look-up in tables made once; every other class is
    // None.
    enum Routine : uint8_t
    {
        None,
        SourceProcedural,
        SourceBitmap,
        LayerGroup,
        LayerPaint,
        ActionBrush,
        ActionPaint,
        ActionGroup,
        ActionColorSelection,
        ActionProcedural,
        ActionFill,
        EmitterPhysics,
        TweakResourceUrl,
        NotEntered,
    };
    // Open addressing over 64 slots keyed by an address: more than twice the classes entered, probes stay short.
    class AddressTable
    {
    public:
        void add(const void* key, Routine routine)
        {
            std::size_t slot = hash(key);
            while (keys_[slot] && keys_[slot] != key)
                slot = (slot + 1) % kSlots;
            keys_[slot] = key;
            routines_[slot] = routine;
        }
        Routine find(const void* key) const
        {
            for (std::size_t slot = hash(key);; slot = (slot + 1) % kSlots) {
                if (keys_[slot] == key)
                    return routines_[slot];
                if (!keys_[slot])
                    return NotEntered;
            }
        }

    private:
        static constexpr std::size_t kSlots = 64;
        static std::size_t hash(const void* key)
        {
            return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 58);
        }
        const void* keys_[kSlots] = {};
        Routine routines_[kSlots] = {};
    };
    class RoutineTable
    {
    public:
        RoutineTable()
        {
            add<DataSourceProcedural>(SourceProcedural);
            add<DataSourceBitmap>(SourceBitmap);
            add<DataLayerGroup>(LayerGroup);
            add<DataLayerColor>(LayerPaint);
            add<DataLayerPaintBase>(LayerPaint);
            add<DataActionSmudge>(ActionBrush);
            add<DataActionEraser>(ActionBrush);
            add<DataActionClone>(ActionBrush);
            add<DataActionBrushBase>(ActionBrush);
            add<DataActionPaintProj>(ActionPaint);
            add<DataActionPaint>(ActionPaint);
            add<DataActionPaintBase>(ActionPaint);
            add<DataActionGroup>(ActionGroup);
            add<DataActionFilterColorSelection>(ActionColorSelection);
            add<DataActionFilterProcedural>(ActionProcedural);
            add<DataActionFill>(ActionFill);
            add<DataEmitterPhysics>(EmitterPhysics);
            add<DataTweakResourceUrl>(TweakResourceUrl);
        }
        // By the object's exact type first: two reads through its vtable instead of a call. A type not entered
        // (no routine, or its type record is another library's copy) is asked by its class record.
        Routine of(const DataContentBase& o) const
        {
            const Routine byType = byType_.find(&typeid(o));
            if (byType != NotEntered)
                return byType;
            const Routine byRecord = byRecord_.find(o.descriptor());
            return byRecord != NotEntered ? byRecord : None;
        }

    private:
        template <typename T> void add(Routine routine)
        {
            byType_.add(&typeid(T), routine);
            byRecord_.add(record<T>(), routine);
        }
        AddressTable byType_;
        AddressTable byRecord_;
    };
    static Routine routineOf(const DataContentBase& o)
    {
        static const RoutineTable table;
        return table.of(o);
    }

    void source(DataSourceBase& s) const
    {
        switch (routineOf(s)) {
        case SourceProcedural:
            walk(static_cast<DataSourceProcedural&>(s));
            break;
        case SourceBitmap:
            walk(static_cast<DataSourceBitmap&>(s));
            break;
        default:
            break; // the uniform, jittered-uniform and reference sources and the base hold no resource URL
        }
    }

    void layer(DataLayerBase& l) const
    {
        switch (routineOf(l)) {
        case LayerGroup:
            walk(static_cast<DataLayerGroup&>(l));
            break;
        case LayerPaint:
            walk(static_cast<DataLayerPaintBase&>(l));
            break;
        default:
            walk(l); // instance layers and any other layer: the mask only
            break;
        }
    }

    void action(DataActionBase& a) const
    {
        switch (routineOf(a)) {
        case ActionBrush:
            walk(static_cast<DataActionBrushBase&>(a));
            break;
        case ActionPaint:
            walk(static_cast<DataActionPaintBase&>(a));
            break;
        case ActionGroup:
            walk(static_cast<DataActionGroup&>(a));
            break;
        case ActionColorSelection:
            walk(static_cast<DataActionFilterColorSelection&>(a));
            break;
        case ActionProcedural:
            walk(static_cast<DataActionFilterProcedural&>(a));
            break;
        case ActionFill:
            walk(static_cast<DataActionFill&>(a));
            break;
        default:
            break; // separators, anchors, decals and the other filters hold no resource URL
        }
    }

    void emitter(DataEmitterBase& e) const
    {
        if (routineOf(e) == EmitterPhysics)
            walk(static_cast<DataEmitterPhysics&>(e));
    }

    void tweak(DataTweakBase& t) const
    {
        if (routineOf(t) == TweakResourceUrl)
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
    // A child lying where the arena keeps the objects of classes that reach no resource URL is passed over on
    // its address alone: it is not read.
    template <typename T, typename F> void each(DataPointerArray<T>& list, F&& f) const
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            T* child = list[i]; // owning lists refuse null entries
            if (!urlLess_.contains(child))
                f(*child);
        }
    }
    template <typename T, typename F> void one(DataPointer<T>& pointer, F&& f) const
    {
        T* child = pointer.get();
        if (child && !urlLess_.contains(child))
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
    const DataObjectArena::AddressRange urlLess_;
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
