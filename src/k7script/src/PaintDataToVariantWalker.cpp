#include "k7script/src/PaintDataToVariantWalker.h"

#include "datautils/src/VariantHelpers.h"
#include "k7script/src/PaintDataVariantNames.h"
#include "paintdata/src/PaintDataClassList.h"

#include <type_traits>

namespace Qvx {

using namespace PaintData;
using Walker = PaintDataToVariantWalker;

namespace {

template <typename... T> struct TypeList
{
};

// The member list of one class: its reflected base (void for a root) and one descriptor per field it adds, in
// declaration order, each with its key literal and its member pointer. Generated from the same field lists that
// declare the members and their reflection table, so the three cannot drift apart.
template <typename T> struct Members;

template <> struct Members<DataContentBase>
{
    using Base = void;
    using Fields = TypeList<>;
};

#define QVX_WALK_FIELD_(Type, name, flags)                                                                             \
    struct name##_                                                                                                     \
    {                                                                                                                  \
        static QString key() { return QStringLiteral(#name); }                                                         \
        static constexpr auto member = &Self::name;                                                                    \
    };
#define QVX_WALK_FIELD_ENTRY_(Type, name, flags) , name##_
#define QVX_WALK_CLASS_(Class, BaseClass, FIELDS)                                                                      \
    template <> struct Members<Class>                                                                                  \
    {                                                                                                                  \
        static_assert(std::is_base_of_v<BaseClass, Class>);                                                            \
        using Self = Class;                                                                                            \
        using Base = BaseClass;                                                                                        \
        FIELDS(QVX_WALK_FIELD_)                                                                                        \
        using Fields = TypeList<void FIELDS(QVX_WALK_FIELD_ENTRY_)>;                                                   \
    };
// The typed tweaks each add `value`.
#define QVX_WALK_TWEAK_VALUE_(F) F(ignored, value, 0)
#define QVX_WALK_TWEAK_CLASS_(Class, Type, flags) QVX_WALK_CLASS_(Class, DataTweakBase, QVX_WALK_TWEAK_VALUE_)

QVX_PAINTDATA_CLASS_FIELDS_(QVX_WALK_CLASS_)
QVX_DATA_TWEAKS_(QVX_WALK_TWEAK_CLASS_)

// The dispatch lists of the polymorphic families: the object step writes an object with the keys of the first
// entry that is exactly its class, and with the declared class's keys when none is. Every other declared class
// has an empty list. A class stands before each of its bases.
template <typename Declared> struct Dispatch
{
    using List = TypeList<>;
};
template <> struct Dispatch<DataLayerBase>
{
    using List = TypeList<DataLayerInstance, DataLayerGroup, DataLayerColor, DataLayerPaintBase>;
};
template <> struct Dispatch<DataActionBase>
{
    using List = TypeList<DataActionSmudge, DataActionPaintProj, DataActionPaint, DataActionPaintBase, DataActionGroup,
        DataActionFilterColorSelection, DataActionFilterProcedural, DataActionFilterLevels, DataActionFilterCompareOp,
        DataActionFilterBase, DataActionFill, DataActionEraser, DataActionDecal, DataActionClone, DataActionBrushBase,
        DataActionAnchor, DataActionSeparator>;
};
template <> struct Dispatch<DataSourceBase>
{
    using List = TypeList<DataSourceUniformJitter, DataSourceUniform, DataSourceReference, DataSourceProcedural,
        DataSourceBitmap>;
};
template <> struct Dispatch<DataTweakBase>
{
    using List = TypeList<DataTweakResourceUrl, DataTweakByteArray, DataTweakFloat4, DataTweakFloat3, DataTweakFloat2,
        DataTweakFloat, DataTweakInt4, DataTweakInt3, DataTweakInt2, DataTweakInt, DataTweakBool>;
};
template <> struct Dispatch<DataEmitterBase>
{
    using List = TypeList<DataEmitterStroke, DataEmitterPhysics>;
};
template <> struct Dispatch<DataDecalHitBase>
{
    using List = TypeList<DataDecalHitRect, DataDecalHitPunctual>;
};

enum class Holder
{
    Value,
    Pointer,
    PointerArray,
    Array,
    WeakRef,
};

// How a member holds what it holds; every other type is a value.
template <typename V> constexpr Holder holderOf = Holder::Value;
template <typename T> constexpr Holder holderOf<DataPointer<T>> = Holder::Pointer;
template <typename T> constexpr Holder holderOf<DataPointerArray<T>> = Holder::PointerArray;
template <typename T> constexpr Holder holderOf<DataArray<T>> = Holder::Array;
template <typename T> constexpr Holder holderOf<DataWeakRef<T>> = Holder::WeakRef;

template <typename T> void walkMembers(const T& object, Walker& walker);

template <typename C> void walkAs(const C& object, Walker& walker)
{
    walker.beginObject();
    walkMembers<C>(object, walker);
    walker.endNode();
}

template <typename C, typename Declared>
bool walkIfExactly(const Declared& object, const ClassDescriptor* runtimeClass, Walker& walker)
{
    if (runtimeClass != C::staticDescriptor())
        return false;
    walkAs<C>(static_cast<const C&>(object), walker);
    return true;
}

template <typename Declared, typename... Classes>
void walkObjectIn(const Declared& object, Walker& walker, TypeList<Classes...>)
{
    if constexpr (sizeof...(Classes) > 0) {
        // Taken once; the entries are compared by identity in list order, the first match wins.
        const ClassDescriptor* runtimeClass = object.descriptor();
        if ((walkIfExactly<Classes>(object, runtimeClass, walker) || ...))
            return;
    }
    walkAs<Declared>(object, walker);
}

// Writes exactly one map into the top node.
template <typename Declared> void walkObject(const Declared& object, Walker& walker)
{
    walkObjectIn(object, walker, typename Dispatch<Declared>::List {});
}

template <typename T> void walkStruct(const T& value, Walker& walker)
{
    walkObject<T>(value, walker);
}

// A null object leaves no key behind.
template <typename T> void walkPointer(const DataPointer<T>& pointer, Walker& walker)
{
    if (const T* object = pointer.get())
        walkObject<T>(*object, walker);
}

template <typename T> void walkArray(const DataArray<T>& array, Walker& walker)
{
    walker.beginArray(static_cast<int>(array.size()));
    for (const T& element : array)
        walkObject<T>(element, walker);
    walker.endNode();
}

template <typename T> void walkPointerArray(const DataPointerArray<T>& array, Walker& walker)
{
    walker.beginArray(static_cast<int>(array.size()));
    for (const T* element : array) {
        // The arrays refuse null children; should one get in all the same, a null item keeps the indices of
        // the list paired with those of the array.
        if (element)
            walkObject<T>(*element, walker);
        else
            walker.store(QVariant());
    }
    walker.endNode();
}

// The painted strokes are the one member without a step: scripts never receive them.
template <typename V> constexpr bool isSkipped = std::is_same_v<V, DataPointerArray<DataStroke>>;

template <typename V> void storeValue(const V& value, Walker& walker)
{
    constexpr Holder holder = holderOf<V>;
    if constexpr (holder == Holder::Pointer) {
        walkPointer(value, walker);
    } else if constexpr (holder == Holder::PointerArray) {
        walkPointerArray(value, walker);
    } else if constexpr (holder == Holder::Array) {
        walkArray(value, walker);
    } else if constexpr (holder == Holder::WeakRef) {
        walker.store(QVariant(static_cast<qulonglong>(value.uid)));
    } else if constexpr (std::is_base_of_v<DataContentBase, V>) {
        walkStruct(value, walker);
    } else if constexpr (std::is_same_v<V, std::uint32_t>) {
        walker.storeUInt(value);
    } else if constexpr (std::is_enum_v<V>) {
        walker.store(QVariant(enumToString(value)));
    } else if constexpr (std::is_same_v<V, ByteArray>) {
        walker.store(byteArrayToVariant(value));
    } else if constexpr (std::is_same_v<V, Matrix3> || std::is_same_v<V, Matrix4>) {
        walker.store(matrixToVariant(value));
    } else if constexpr (std::is_base_of_v<Eigen::MatrixBase<V>, V>) {
        walker.store(vectorToVariant(value));
    } else if constexpr (std::is_same_v<V, std::uint64_t>) {
        walker.store(QVariant(static_cast<qulonglong>(value)));
    } else {
        static_assert(std::is_same_v<V, bool> || std::is_same_v<V, std::int32_t> || std::is_same_v<V, float>,
            "no variant form for this member type");
        walker.store(QVariant(value));
    }
}

template <typename Field, typename T> void walkField(const T& object, Walker& walker)
{
    if constexpr (!std::is_void_v<Field>) {
        using Value = std::remove_cv_t<std::remove_reference_t<decltype(object.*Field::member)>>;
        if constexpr (!isSkipped<Value>) {
            walker.pushKey(Field::key());
            storeValue(object.*Field::member, walker);
            walker.popKey();
        }
    }
}

template <typename T, typename... Fields> void walkFields(const T& object, Walker& walker, TypeList<Fields...>)
{
    (walkField<Fields>(object, walker), ...);
}

// The base's members first, up to the root class.
template <typename T> void walkMembers(const T& object, Walker& walker)
{
    using Base = typename Members<T>::Base;
    if constexpr (!std::is_void_v<Base>)
        walkMembers<Base>(object, walker);
    walkFields(object, walker, typename Members<T>::Fields {});
}

} // namespace

PaintDataToVariantWalker::PaintDataToVariantWalker()
{
    beginObject();
    pushKey(QStringLiteral("root"));
}

PaintDataToVariantWalker::~PaintDataToVariantWalker() = default;

void PaintDataToVariantWalker::store(const QVariant& value)
{
    Node& top = nodeStack_.back();
    if (auto* map = std::get_if<QVariantMap>(&top))
        map->insert(currentKey(), value);
    else
        std::get<QVariantList>(top).append(value);
}

void PaintDataToVariantWalker::endNode()
{
    // The container goes into the variant by implicit sharing and the node is dropped: no element is copied.
    QVariant value = std::visit([](auto& container) { return QVariant(std::move(container)); }, nodeStack_.back());
    nodeStack_.pop_back();
    store(value);
}

void PaintDataToVariantWalker::storeUInt(uint32_t value)
{
    const QString& key = currentKey();
    if (key == QLatin1String("channelTypes"))
        store(flagsToStringList<DataChannelType>(value));
    else if (key == QLatin1String("strokeWires"))
        store(flagsToStringList<DataProceduralWire>(value));
    else if (key == QLatin1String("tags"))
        store(flagsToStringList<DataActionTag>(value));
    else
        store(QVariant(static_cast<uint>(value)));
}

QVariant PaintDataToVariantWalker::result() const
{
    return std::get<QVariantMap>(nodeStack_.back()).value(QStringLiteral("root"));
}

template <typename T> void PaintDataToVariantWalker::walk(const T& object)
{
    walkObject<T>(object, *this);
}

template <typename T> QVariant PaintDataToVariantWalker::toVariant(const T& object)
{
    PaintDataToVariantWalker walker;
    walker.walk(object);
    return walker.result();
}

#define QVX_WALK_INSTANTIATE_(Class, ...)                                                                              \
    template QVariant PaintDataToVariantWalker::toVariant<Class>(const Class&);                                        \
    template void PaintDataToVariantWalker::walk<Class>(const Class&);
#define QVX_WALK_INSTANTIATE_TWEAK_(Class, Type, flags) QVX_WALK_INSTANTIATE_(Class)

QVX_PAINTDATA_CLASS_FIELDS_(QVX_WALK_INSTANTIATE_)
QVX_DATA_TWEAKS_(QVX_WALK_INSTANTIATE_TWEAK_)

} // namespace Qvx
