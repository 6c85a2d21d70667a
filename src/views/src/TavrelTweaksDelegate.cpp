/*
 * Turns the inputs of a copied graph into TweakDesc objects that tell an editor how to show them,
 * and keeps their "visible" option in step with the stored tweak values. Construction reads the
 * tweaks first, then copies the graph, then describes its inputs, since describing an input
 * already evaluates its visibility expression. Later, setTweaks swaps in new values and
 * updateVisibility evaluates one input's expression again; the first changes no description by
 * itself. Expressions reach the stored values through VisibleIfFunctor, which hands them over as
 * floats.
 */
#include "views/src/TavrelTweaksDelegate.h"

#include "data/src/DataException.h"
#include "data/src/DataValueMetaTypes.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7settings/src/PackageText.h"
#include "k7widgets/src/EnumComboBox.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/InputDescNumerical.h"
#include "tavrelair/src/InputDescString.h"
#include "tavrelair/src/VisibleIf.h"
#include "views/src/ViewsLogChannels.h"

#include <QCoreApplication>
#include <map>
#include <set>

namespace Qvx {

namespace {

using PaintData::DataType;
using TweakMap = std::map<std::string, Object>;

QString packageText(const TavrelAir::string& text)
{
    return translatePackageText(QString::fromUtf8(text.data(), int(text.size())));
}

// The component count of a stored tweak value, as an expression may read it.
int components(DataType type)
{
    // Has to agree with componentOf: resolve checks an index against this count before componentOf
    // uses it on the vector. A count of 3 for a two-component type would let index 2 through.
    // Types that are not listed count as one component, even those componentOf has no number for.
    switch (type) {
    case PaintData::DataType_Float2:
    case PaintData::DataType_Int2:
        return 2;
    case PaintData::DataType_Float3:
    case PaintData::DataType_Int3:
        return 3;
    case PaintData::DataType_Float4:
    case PaintData::DataType_Int4:
        return 4;
    default:
        return 1;
    }
}

// Needs i below components(value.type()), because the vector cases index with it directly; the
// scalar cases ignore it. Integers lose precision above 2^24 on the way to float: 16777217 reads
// as 16777216. A type without a case reads as 0.
float componentOf(const Primitive& value, int i)
{
    switch (value.type()) {
    case PaintData::DataType_Float:
        return value.floatValue();
    case PaintData::DataType_Float2:
        return value.float2Value()[i];
    case PaintData::DataType_Float3:
        return value.float3Value()[i];
    case PaintData::DataType_Float4:
        return value.float4Value()[i];
    case PaintData::DataType_Int:
        return float(value.intValue());
    case PaintData::DataType_Int2:
        return float(value.int2Value()[i]);
    case PaintData::DataType_Int3:
        return float(value.int3Value()[i]);
    case PaintData::DataType_Int4:
        return float(value.int4Value()[i]);
    case PaintData::DataType_Enum:
        return float(value.enumValue().value);
    case PaintData::DataType_Bool:
        return value.boolValue() ? 1.f : 0.f;
    case PaintData::DataType_UInt:
        return float(value.uint32Value());
    case PaintData::DataType_UInt64:
        return float(value.uint64Value());
    default:
        return 0.f;
    }
}

// Reads the procedural's tweak values, by identifier.
class VisibleIfFunctor : public TavrelAir::VisibleIfFunctor
{
public:
    explicit VisibleIfFunctor(const TweakMap* tweaks)
        : tweaks_(tweaks)
    {
    }

    // A tweak that is in the map but holds an invalid Object counts as absent.
    bool exists(const TavrelAir::string& name) const override
    {
        const auto found = tweaks_->find(std::string(name.c_str()));
        return found != tweaks_->end() && found->second.isValid();
    }

    // The name has to be in the map, since at() throws std::out_of_range for a missing one. An
    // index past the value's last component sets error and yields 0: on a Float2, component 1 is
    // read, while component 2 fails the test 2 >= 2.
    TavrelAir::ExpressionToken resolve(const TavrelAir::string& name, int component, bool& error) const override
    {
        error = false;
        try {
            const Primitive value = tweaks_->at(std::string(name.c_str())).getPrimitive("value");
            error = component >= components(value.type());
            return TavrelAir::ExpressionToken::floating(error ? 0.f : componentOf(value, component),
                TavrelAir::ExpressionToken::firstComponentCode + component);
        } catch (const DataException& exception) {
            // error is still false when a read throws, so an unreadable value enters the
            // expression as a plain false and does not mark it as erroneous.
            logCaught(kTavrelTweaksDelegateLog, __FILE__, __LINE__, exception);
            return TavrelAir::ExpressionToken::boolean(false);
        }
    }

private:
    // Not owned; the map must outlive the functor. visible() builds one on the stack for a single
    // evaluation, so the pointer is never kept across a setTweaks.
    const TweakMap* tweaks_;
};

// Copies the first count components into a zeroed Vector, so count may exceed the size of neither
// side. The element type converts on assignment.
template <class Vector, class Source> QVariant documentVector(const Source& value, int count)
{
    Vector out = Vector::Zero();
    for (int i = 0; i < count; ++i)
        out[i] = value[i];
    return QVariant::fromValue(out);
}

// "defaultValue", "min" and "max" of a vector input, as the document's vector of its size.
template <class Float2, class Float3, class Float4, class T>
void setVectorRange(TweakDesc& desc, const TavrelAir::InputDescNumerical<T>& input)
{
    // The count is a compile-time constant, so each T instantiates one branch below:
    // Math::Vector3<int> has count 3 and ends up as PaintData::Int3. Anything but 2 or 3 takes the
    // four-component branch, so T must have two to four components.
    constexpr int count = TavrelAir::ValueTraits<T>::componentCount;
    const auto variant = [](const T& value) {
        if constexpr (count == 2)
            return documentVector<Float2>(value, 2);
        else if constexpr (count == 3)
            return documentVector<Float3>(value, 3);
        else
            return documentVector<Float4>(value, 4);
    };
    desc.options()["defaultValue"] = variant(input.defaultValue);
    desc.options()["min"] = variant(input.minValue);
    desc.options()["max"] = variant(input.maxValue);
    QStringList labels;
    for (const TavrelAir::string& label : input.sliderLabels)
        labels << packageText(label);
    desc.options()["subLabels"] = labels;
}

// An unchecked downcast: T has to be the value type that input.type announces, or the fields are
// read through the wrong class. Each case of describeByType pairs the two.
template <class T> const TavrelAir::InputDescNumerical<T>& numerical(const TavrelAir::InputDescBase& input)
{
    return static_cast<const TavrelAir::InputDescNumerical<T>&>(input);
}

// Fills in the range, default and converters that depend on the input's value type. The Float case
// reads desc.widget, so describe must have chosen the editor before calling this.
void describeByType(TweakDesc& desc, const TavrelAir::InputDescBase& input)
{
    using namespace TavrelAir;
    using M = Math::Vector2<float>;
    QVariantMap& options = desc.options();
    switch (input.type) {
    case TavrelAir::Float: {
        const auto& in = numerical<float>(input);
        // Angles are stored in turns and ranged in degrees, so a maximum of 0.5 becomes 180. Other
        // floats keep their stored scale.
        const float scale = desc.widget == TweakDesc::Angle ? 360.f : 1.f;
        options["defaultValue"] = in.defaultValue * scale;
        options["min"] = in.minValue * scale;
        options["max"] = in.maxValue * scale;
        if (desc.widget == TweakDesc::Angle) {
            // Angles turn the other way on screen: a stored quarter turn shows as -90.
            desc.toEditor() = [](const QVariant& value) { return QVariant(value.toFloat() * -360.f); };
            // The exact inverse of toEditor, sign included: -90 in the editor is stored as 0.25.
            // Change both together, or a value shifts each time it is edited.
            desc.fromEditor() = [](const QVariant& value) { return QVariant(value.toFloat() / -360.f); };
        }
        break;
    }
    case TavrelAir::Float2:
        setVectorRange<PaintData::Float2, PaintData::Float3, PaintData::Float4>(desc, numerical<M>(input));
        break;
    case TavrelAir::Float3:
        setVectorRange<PaintData::Float2, PaintData::Float3, PaintData::Float4>(
            desc, numerical<Math::Vector3<float>>(input));
        break;
    case TavrelAir::Float4:
        setVectorRange<PaintData::Float2, PaintData::Float3, PaintData::Float4>(
            desc, numerical<Math::Vector4<float>>(input));
        break;
    case TavrelAir::Integer: {
        const auto& in = numerical<int>(input);
        options["defaultValue"] = in.defaultValue;
        options["min"] = in.minValue;
        options["max"] = in.maxValue;
        // Pairs of shown text and stored value, in the order of the graph. An input without combo
        // items gets an empty list, not a missing option.
        EnumValues entries;
        for (const ComboBoxItem<int>& item : in.comboItems)
            entries << qMakePair(QString::fromUtf8(item.text.data(), int(item.text.size())), item.value);
        options["enumValues"] = QVariant::fromValue(entries);
        break;
    }
    case TavrelAir::Integer2:
        setVectorRange<PaintData::Int2, PaintData::Int3, PaintData::Int4>(desc, numerical<Math::Vector2<int>>(input));
        break;
    case TavrelAir::Integer3:
        setVectorRange<PaintData::Int2, PaintData::Int3, PaintData::Int4>(desc, numerical<Math::Vector3<int>>(input));
        break;
    case TavrelAir::Integer4:
        setVectorRange<PaintData::Int2, PaintData::Int3, PaintData::Int4>(desc, numerical<Math::Vector4<int>>(input));
        break;
    case TavrelAir::String: {
        const auto& in = static_cast<const InputDescString&>(input);
        // Replaces whatever editor describe took from the input: a string is edited as text in any
        // case.
        desc.widget = TweakDesc::TextEdit;
        options["defaultValue"] = QString::fromUtf8(in.defaultValue.data(), int(in.defaultValue.size()));
        desc.toEditor() = [](const QVariant& value) {
            // The document holds UTF-8 bytes and the editor a QString. A value that cannot become
            // bytes, such as an unset one, shows as empty text.
            return value.canConvert<QByteArray>() ? QVariant(QString::fromUtf8(value.toByteArray()))
                                                  : QVariant(QString());
        };
        desc.fromEditor() = [](const QVariant& value) { return QVariant(value.toString().toUtf8()); };
        break;
    }
    default: // images and fonts
        break;
    }
}

} // namespace

struct TavrelTweaksDelegate::Impl_
{
    TavrelAir::GraphDesc graph;
    std::map<std::string, TweakDescPtr> descriptions;
    TweakMap tweaks;
    // Inputs whose unreadable expression was logged already.
    std::set<std::string> reported;

    // Evaluates the input's expression against the tweaks as they are at this call, so a setTweaks
    // before it is taken into account.
    bool visible(const TavrelAir::InputDescBase& input)
    {
        const VisibleIfFunctor source(&tweaks);
        TavrelAir::VisibleIf::ExpressionError error;
        const bool shown = TavrelAir::VisibleIf::isVisible(input.guiVisibleIf.c_str(), source, &error);
        const std::string identifier(input.identifier.c_str());
        // insert().second is true only the first time an identifier goes in, so a broken
        // expression is logged once per delegate and not on each refresh.
        if (error.isSet() && reported.insert(identifier).second)
            logError(kTavrelTweaksDelegateLog,
                QStringLiteral("Visibility of input '%1' cannot be read (%2); the input is shown")
                    .arg(QString::fromStdString(identifier), QString::fromStdString(error.describe())));
        return shown;
    }

    void describe(const TavrelAir::InputDescBase& input, bool hasStampIndex)
    {
        const std::string identifier(input.identifier.c_str());
        // Creates the map entry or replaces an earlier one. It is a reference into the map, so the
        // reset further down acts on the stored pointer.
        TweakDescPtr& entry = descriptions[identifier];
        entry = std::make_shared<TweakDesc>();
        TweakDesc& desc = *entry;
        QVariantMap& options = desc.options();
        options["label"] = packageText(input.label);
        options["description"] = packageText(input.guiDescription);
        options["statustip"] = QString();
        desc.group = packageText(input.guiGroup);
        options["visible"] = visible(input);
        // The cast relies on both enumerations numbering the editors from slider to combo box
        // alike. A value outside that range leaves the description's initial editor.
        if (input.guiWidget >= TavrelAir::WidgetSlider && input.guiWidget <= TavrelAir::WidgetComboBox)
            desc.widget = static_cast<TweakDesc::Widget>(input.guiWidget);
        if (identifier == "$randomseed") {
            options["label"] = QCoreApplication::translate("TavrelTweaksDelegate", "Seed");
            desc.widget = TweakDesc::RandomSeed;
        } else if (identifier == "$time" || identifier == "$outputsize" || identifier == "stampIndex"
            || (identifier == "stampCycleCount" && hasStampIndex)) {
            // The application drives these, or the dynamic-stroke block edits them.
            entry.reset();
            return;
        }
        options["linearMode"] = false;
        describeByType(desc, input);
    }
};

TavrelTweaksDelegate::TavrelTweaksDelegate(const ResourceTavrel& graph, const Object& procedural)
    : impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    // Before the descriptions, because describe evaluates visibility from these values; with an
    // empty map, expressions would find no tweak at all.
    setTweaks(procedural);
    {
        // Locking changes no content of the resource.
        const ResourceLockGuard guard(ResourceLockGuard::Read, const_cast<ResourceTavrel*>(&graph));
        // Without the lock no input is described, and tweakDesc answers null for every identifier.
        if (!guard.isLocked())
            return;
        d.graph = graph.graphDesc();
    }
    // A pass of its own, because "stampCycleCount" may come before "stampIndex" in the list and is
    // left out only when both exist.
    bool hasStampIndex = false;
    for (const auto& input : d.graph.inputs)
        hasStampIndex = hasStampIndex || (input && input->identifier == "stampIndex");
    for (const auto& input : d.graph.inputs)
        if (input)
            d.describe(*input, hasStampIndex);
}

TavrelTweaksDelegate::~TavrelTweaksDelegate() = default;

void TavrelTweaksDelegate::setTweaks(const Object& procedural)
{
    // Built aside and moved in at the end, even after an exception, so values of the previous
    // procedural never mix with the new ones. An invalid procedural leaves the map empty.
    TweakMap next;
    try {
        if (procedural.isValid()) {
            const int32_t count = procedural.arraySize("tweaks");
            for (int32_t i = 0; i < count; ++i) {
                const Object tweak = procedural.getObjectAt("tweaks", i);
                next[tweak.getByteArray("identifier")] = tweak;
            }
        }
    } catch (const DataException& error) {
        logCaught(kTavrelTweaksDelegateLog, __FILE__, __LINE__, error);
    }
    impl_->tweaks = std::move(next);
}

void TavrelTweaksDelegate::updateVisibility(const TavrelAir::InputDescBase& input)
{
    // Null for inputs that are edited or driven elsewhere; they have no "visible" option to
    // maintain.
    const TweakDescPtr desc = tweakDesc(std::string(input.identifier.c_str()));
    if (!desc)
        return;
    const bool shown = impl_->visible(input);
    const QVariant stored = desc->options().value(QStringLiteral("visible"), true);
    if (stored.toBool() == shown)
        return;
    // Written before the signal, so a slot that reads the description already finds the new state.
    // The pointer is shared, so other holders of the description see it too.
    desc->options()["visible"] = shown;
    emit tweakUpdated(QString::fromLocal8Bit(input.identifier.c_str()), desc);
}

TweakDescPtr TavrelTweaksDelegate::tweakDesc(const std::string& identifier) const
{
    // Uses find rather than operator[], which would add a null entry for each unknown identifier.
    const auto found = impl_->descriptions.find(identifier);
    return found == impl_->descriptions.end() ? TweakDescPtr() : found->second;
}

TweakDescPtr TavrelTweaksDelegate::findTweakValue(const Object& tweak) const
{
    try {
        return tweakDesc(tweak.getByteArray("identifier"));
    } catch (const DataException& error) {
        logCaught(kTavrelTweaksDelegateLog, __FILE__, __LINE__, error);
        return {};
    }
}

} // namespace Qvx
