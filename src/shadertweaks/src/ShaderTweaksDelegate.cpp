/*
 * Builds a lookup from parameter identifier to a `TweakDesc`, which says what widget a parameter
 * gets and with which properties. Each `createTweaksDelegate` creates an empty delegate and passes
 * `createTweaks` a visitor that writes into it. The visit methods choose the widget from the
 * annotations and finish in `registerDesc`, which stores the description. A declaration with an
 * unusable widget is reported and not stored, so `findTweakValue` later returns a null pointer for
 * it.
 */
#include "shadertweaks/src/ShaderTweaksDelegate.h"

#include "data/src/DataException.h"
#include "data/src/DataValueMetaTypes.h"
#include "datautils/src/EnumValues.h"
#include "datautils/src/KindOf.h"
#include "paintdata/src/DataTweaks.h"
#include "shadertweaks/src/ParameterAnnotations.h"
#include "shadertweaks/src/TweaksCreation.h"

#include <algorithm>
#include <map>

namespace Qvx {

using namespace PaintData;

namespace {

class TweaksDelegate_ : public ITweaksDelegate
{
public:
    TweakDescPtr findTweakValue(const Object& tweak) const override
    {
        // A null object or one of another type is a caller's error and throws, whereas an unknown
        // identifier is an expected result and gives a null pointer that the caller must test. The
        // kind check has to come before the `as` access below.
        if (tweak.isNull())
            throw DataException("Null object access is invalid.");
        if (!isKindOf<DataTweakBase>(tweak))
            throw DataException("Bad typed access : invalid type");
        const auto it = descs_.find(tweak.as<DataTweakBase>()->identifier);
        return it == descs_.end() ? TweakDescPtr() : it->second;
    }

    // Registering an identifier again replaces the earlier description.
    void setTweakDesc(const std::string& identifier, const TweakDescPtr& desc) { descs_[identifier] = desc; }

private:
    std::map<std::string, TweakDescPtr> descs_;
};

const QString kStep = QStringLiteral("step");

bool toScalar(const QVariant& v, float& out)
{
    return variantToValue(v, out);
}
bool toScalar(const QVariant& v, int32_t& out)
{
    return variantToValue(v, out);
}

// The kinds the variant conversion turns into a number: numbers, booleans and texts.
bool isScalarKind(const QVariant& v)
{
    switch (v.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    default:
        // Lists, maps and null values end here, which lets `range` report them instead of treating
        // them like a text that is no number.
        return false;
    }
}

// Turns each visited declaration into a description in the delegate. Returning from a visit method
// without reaching `registerDesc` is how a declaration is dropped.
class ShaderTweaksDescVisitor : public TweaksCreationVisitor
{
public:
    explicit ShaderTweaksDescVisitor(TweaksDelegate_* delegate)
        : delegate_(delegate)
    {
    }

    void visitFloat(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        numeric<float, float>(id, a, log, false);
    }
    void visitFloat2(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        numeric<Float2, float>(id, a, log, false);
    }
    void visitFloat3(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        numeric<Float3, float>(id, a, log, true);
    }
    void visitFloat4(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        numeric<Float4, float>(id, a, log, true);
    }
    void visitInt(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        // An int without a widget may become a slider, "combobox" needs its "values", and any
        // other name drops the parameter. The name is already lower-cased, so "Dial" is reported
        // as "Unknown widget 'dial'".
        const QString widget = widgetAnnotation(a);
        if (widget == QLatin1String("combobox")) {
            combobox(id, a, log);
            return;
        }
        if (!widget.isEmpty()) {
            log.report("Unknown widget '%1%'").report(widget);
            return;
        }
        numeric<int32_t, int32_t>(id, a, log, false);
    }
    void visitInt2(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        numeric<Int2, int32_t>(id, a, log, false);
    }
    void visitInt3(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        numeric<Int3, int32_t>(id, a, log, false);
    }
    void visitInt4(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        numeric<Int4, int32_t>(id, a, log, false);
    }
    void visitBool(const QString& id, const QVariantMap& a, ParameterErrorLog&) override
    {
        // No widget is set, so the description keeps the default of `TweakDesc`.
        registerDesc(id, a, std::make_shared<TweakDesc>());
    }
    void visitResourceUrl(const QString& id, const QVariantMap& a, ParameterErrorLog&) override
    {
        // The first entry doubles as the fallback, so the order matters: a missing or unknown
        // "usage" silently gives "TEXTURE".
        static const QStringList accepted = { QStringLiteral("TEXTURE"), QStringLiteral("ENVIRONMENT"),
            QStringLiteral("LUT"), QStringLiteral("MATERIAL") };
        QString filter = accepted.first();
        // Spaces and case are evened out before the comparison, so " environment " selects
        // "ENVIRONMENT".
        const QString usage = a.value(QStringLiteral("usage")).toString().trimmed().toUpper();
        if (accepted.contains(usage))
            filter = usage;
        auto desc = std::make_shared<TweakDesc>();
        desc->widgetProperties.insert(QStringLiteral("resourcesFilterName"), filter);
        desc->widget = TweakDesc::Resource;
        registerDesc(id, a, desc);
    }

private:
    // `colorAllowed`: vec3 and vec4 honour the "color" widget; any other widget name drops them.
    template <typename T, typename Scalar>
    void numeric(const QString& id, const QVariantMap& a, ParameterErrorLog& log, bool colorAllowed)
    {
        auto desc = std::make_shared<TweakDesc>();
        if (colorAllowed) {
            // Only callers passing `colorAllowed` get this check; for the other numeric types that
            // arrive here a "widget" annotation has no effect.
            const QString widget = widgetAnnotation(a);
            if (widget == QLatin1String("color")) {
                desc->widget = TweakDesc::Color;
                desc->widgetProperties.insert(QStringLiteral("linearMode"), true);
                // The return below skips `range`, so a colour gets no "min", "max" or "step" and
                // faults in them go unreported.
                registerDesc(id, a, desc);
                return;
            }
            if (!widget.isEmpty()) {
                log.report("Unknown widget '%1%'").report(widget);
                return;
            }
        }
        // The result of `range` is not needed: when the bounds are missing or invalid, the
        // parameter is still registered, only without a slider.
        range<T, Scalar>(a, log, *desc);
        registerDesc(id, a, desc);
    }

    template <typename T, typename Scalar> void range(const QVariantMap& a, ParameterErrorLog& log, TweakDesc& desc)
    {
        QVariant rawMin, rawMax;
        // Without both bounds there is no slider, and "step" is not even looked at.
        if (!readMinMax(a, rawMin, rawMax, &log))
            return;
        T min {}, max {};
        // Both bounds are converted before anything is stored, so a bad "max" does not leave a
        // lone "min" in the properties.
        if (!variantToValue(rawMin, min)) {
            log.report("'min' value has an invalid type");
            return;
        }
        if (!variantToValue(rawMax, max)) {
            log.report("'max' value has an invalid type");
            return;
        }
        // The bounds are stored in the parameter's own type, while "step" is one scalar for all
        // components. An Int3 with min 0, max [4, 8, 16] and step 2 stores (0, 0, 0), (4, 8, 16)
        // and the int 2.
        desc.widgetProperties.insert(QStringLiteral("min"), QVariant::fromValue(min));
        desc.widgetProperties.insert(QStringLiteral("max"), QVariant::fromValue(max));
        const auto step = a.constFind(kStep);
        if (step != a.constEnd()) {
            Scalar value {};
            if (isScalarKind(*step)) {
                // A text that is no number steps by 0.
                if (!toScalar(*step, value))
                    value = Scalar {};
                desc.widgetProperties.insert(kStep, QVariant::fromValue(value));
            } else {
                // A bad step is reported but does not cost the slider, which is set below with its
                // bounds and no "step" property.
                log.report("'step' value has an invalid type");
            }
        }
        desc.widget = TweakDesc::Slider;
    }

    void combobox(const QString& id, const QVariantMap& a, ParameterErrorLog& log)
    {
        // `toMap` gives an empty map when "values" is missing or is no map, so one test covers all
        // these cases.
        const QVariantMap values = a.value(QStringLiteral("values")).toMap();
        if (values.isEmpty()) {
            log.report("'values' are required for 'combobox' widget");
            return;
        }
        EnumValues pairs;
        // An entry whose value is not a number is kept with the value 0.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            pairs.append({ it.key(), it->toInt() });
        // The map delivers entries by key, and sorting puts them in order of value: {"High": 2,
        // "Low": 0, "Mid": 1} becomes Low, Mid, High. Being stable, the sort leaves entries of
        // equal value in key order.
        std::stable_sort(
            pairs.begin(), pairs.end(), [](const EnumValue& x, const EnumValue& y) { return x.value < y.value; });
        auto desc = std::make_shared<TweakDesc>();
        desc->widgetProperties.insert(QStringLiteral("enumValues"), QVariant::fromValue(pairs));
        desc->widget = TweakDesc::Combobox;
        registerDesc(id, a, desc);
    }

    void registerDesc(const QString& id, const QVariantMap& a, const TweakDescPtr& desc)
    {
        const auto group = a.constFind(QStringLiteral("group"));
        // Without a "group" annotation the description keeps its default group.
        if (group != a.constEnd())
            desc->group = group->toString();
        // The complete annotations are kept as well, including those that no widget property is
        // made from.
        desc->properties = a;
        // These four are set for every registered parameter, so readers of `widgetProperties` find
        // them without a check: "visible" defaults to true, the others to an empty text.
        desc->widgetProperties.insert(QStringLiteral("label"), a.value(QStringLiteral("label"), QString()));
        desc->widgetProperties.insert(QStringLiteral("visible"), a.value(QStringLiteral("visible"), true));
        desc->widgetProperties.insert(QStringLiteral("description"), a.value(QStringLiteral("description"), QString()));
        desc->widgetProperties.insert(QStringLiteral("statustip"), a.value(QStringLiteral("statustip"), QString()));
        // The key is the UTF-8 form of the identifier, and `findTweakValue` compares it exactly
        // with the one in the tweak.
        delegate_->setTweakDesc(id.toStdString(), desc);
    }

    // Not owned: the delegate must live as long as visits can occur, which both factory functions
    // ensure by holding it in a `unique_ptr` declared before the visitor.
    TweaksDelegate_* delegate_;
};

} // namespace

std::unique_ptr<ITweaksDelegate> createTweaksDelegate(ResourceShader* shader)
{
    auto delegate = std::make_unique<TweaksDelegate_>();
    ShaderTweaksDescVisitor visitor(delegate.get());
    // All descriptions are written during this call; afterwards the visitor is discarded and only
    // the filled delegate is returned.
    createTweaks(shader, Object(), &visitor, nullptr);
    return delegate;
}

std::unique_ptr<ITweaksDelegate> createTweaksDelegate(const QList<ParameterDesc>& descs)
{
    auto delegate = std::make_unique<TweaksDelegate_>();
    ShaderTweaksDescVisitor visitor(delegate.get());
    // Follows the same path as the overload above, starting from a list of parameter descriptions,
    // so no `ResourceShader` is needed.
    createTweaks(descs, Object(), &visitor, nullptr);
    return delegate;
}

} // namespace Qvx
