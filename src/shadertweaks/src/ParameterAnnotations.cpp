/*
 * Turns the annotations of a shader parameter into typed values and forces those values into their
 * permitted range. The templates in the unnamed namespace do the numeric work, and the public
 * overloads select them by type: `readDefaultValue` looks up "default" and converts it through
 * `variantToValue`, while `constrainValue` adjusts a value that has already been read. Numeric
 * conversions write their output only on success. Problems with "default", or with a lone "min" or
 * "max", go to a `ParameterErrorLog`, which gathers texts and logs them in its destructor, so its
 * lifetime decides when the error appears.
 */
#include "shadertweaks/src/ParameterAnnotations.h"

#include "shadertweaks/src/ShaderTweaksConstants.h"

#include <QVariantList>
#include <boost/format.hpp>
#include <type_traits>

namespace Qvx {

namespace {

const QString kDefault = QStringLiteral("default");
const QString kMin = QStringLiteral("min");
const QString kMax = QStringLiteral("max");

bool toScalar(const QVariant& variant, float& value)
{
    // The result goes through a local because a failed `toFloat` returns 0, which would otherwise
    // overwrite the caller's value.
    bool ok = false;
    const float v = variant.toFloat(&ok);
    if (ok)
        value = v;
    return ok;
}

bool toScalar(const QVariant& variant, int32_t& value)
{
    bool ok = false;
    const int v = variant.toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

template <typename Vector> bool toVector(const QVariant& variant, Vector& value)
{
    using Scalar = typename Vector::Scalar;
    // Components are collected in a local so that `value` stays intact when a later one fails, as
    // with [1, 2, "x"] for a Float3.
    Vector out;
    if (variant.canConvert<QVariantList>()) {
        const QVariantList list = variant.toList();
        // Lists are neither padded nor cut: two numbers for a Float3 fail here.
        if (list.size() != out.size())
            return false;
        for (int i = 0; i < list.size(); ++i) {
            Scalar component {};
            if (!toScalar(list[i], component))
                return false;
            out[i] = component;
        }
    } else {
        // A lone number is spread, so 0.5 for a Float3 gives (0.5, 0.5, 0.5). This also lets a
        // single "min" or "max" bound all components in `constrainVector`.
        Scalar component {};
        if (!toScalar(variant, component))
            return false;
        out.setConstant(component);
    }
    value = out;
    return true;
}

template <typename T> bool toValue(const QVariant& variant, T& value)
{
    // The branch must be `if constexpr`: `toVector` uses `Vector::Scalar`, which float and int32_t
    // do not have, so instantiating it for them would not compile.
    if constexpr (std::is_arithmetic_v<T>)
        return toScalar(variant, value);
    else
        return toVector(variant, value);
}

template <typename T> bool readDefault(const QVariantMap& annotations, T& value, ParameterErrorLog& log)
{
    const auto it = annotations.constFind(kDefault);
    if (it == annotations.constEnd()) {
        log.report("'default' is required");
        return false;
    }
    // Calls the public overloads rather than `toValue`, because bool and std::string have
    // conversions of their own. Those two always succeed, so only numeric types can reach the
    // report below.
    if (!variantToValue(*it, value)) {
        log.report("'default' value has an invalid type");
        return false;
    }
    return true;
}

// The max test comes first, so that min > max gives max above max and min otherwise.
template <typename S> S clamp(S value, S min, S max)
{
    // With min 5 and max 2, a value of 3 becomes 2 and a value of 1 becomes 5.
    if (value > max)
        return max;
    if (value < min)
        return min;
    return value;
}

template <typename S> void constrainScalar(S& value, const QVariantMap& annotations)
{
    const auto min = annotations.constFind(kMin);
    const auto max = annotations.constFind(kMax);
    // A single bound is not applied. Nothing is reported here; `readMinMax` is the function that
    // reports a missing partner.
    if (min == annotations.constEnd() || max == annotations.constEnd())
        return;
    if (!min->canConvert<double>() || !max->canConvert<double>())
        return;
    S low {}, high {};
    // Texts pass the `canConvert` test above by their type alone, so one such as "abc" is only
    // turned down here, and the value then stays unconstrained.
    if (!toScalar(*min, low) || !toScalar(*max, high))
        return;
    value = clamp(value, low, high);
}

template <typename Vector> void constrainVector(Vector& value, const QVariantMap& annotations)
{
    const auto min = annotations.constFind(kMin);
    const auto max = annotations.constFind(kMax);
    if (min == annotations.constEnd() || max == annotations.constEnd())
        return;
    Vector low, high;
    // `toVector` accepts both lists and single numbers, so the two bounds may take different
    // forms. If either fails, no component is changed.
    if (!toVector(*min, low) || !toVector(*max, high))
        return;
    // With min 0 and max [1, 2, 3], the value (5, -1, 2) becomes (1, 0, 2).
    for (Eigen::Index i = 0; i < value.size(); ++i)
        value[i] = clamp(value[i], low[i], high[i]);
}

void constrainCombobox(int32_t& value, const QVariantMap& annotations)
{
    const QVariant values = annotations.value(QStringLiteral("values"));
    // The type must be exactly a map; a list of values, or no "values" at all, sets the parameter
    // to 0.
    if (values.userType() != QMetaType::QVariantMap) {
        value = 0;
        return;
    }
    const QVariantMap map = values.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        bool ok = false;
        // `toInt` returns 0 on failure, so without `ok` an entry that is not a number would count
        // as a match for the value 0. The left operand runs first and sets `ok` before it is read.
        if (it->toInt(&ok) == value && ok)
            return;
    }
    // The first entry is the first in key order, not in declaration order: for {"Low": 1, "High":
    // 2} a value of 7 becomes 2. `ok` stays false for an empty map, which leads to 0.
    bool ok = false;
    const int first = map.isEmpty() ? 0 : map.first().toInt(&ok);
    value = ok ? first : 0;
}

} // namespace

ParameterErrorLog::ParameterErrorLog(const QString& identifier)
    : identifier_(identifier)
{
}

ParameterErrorLog::~ParameterErrorLog()
{
    // The two-argument `arg` fills both places in one pass, so a "%2" inside the identifier is not
    // replaced by the message.
    if (hasMessage())
        logError(kParametersParserLog, QStringLiteral("@uniform '%1' : %2").arg(identifier_, message()));
}

// The first text creates the format, and later ones are taken as its arguments while placeholders
// remain. Arguments must therefore follow their format at once, since an unrelated report made in
// between would fill the placeholder.
ParameterErrorLog& ParameterErrorLog::report(const QString& text)
{
    const std::string utf8 = text.toStdString();
    if (!format_) {
        // Missing or surplus arguments must not throw from the destructor: the message is formatted with what
        // it has, and a malformed text is kept as it stands.
        auto format = std::make_unique<boost::format>();
        format->exceptions(boost::io::all_error_bits
            & ~(boost::io::too_many_args_bit | boost::io::too_few_args_bit | boost::io::bad_format_string_bit));
        try {
            format->parse(utf8);
        } catch (const boost::io::format_error&) {
            // Here the text becomes the argument of a fixed format, so percent signs in it are
            // printed literally. Its only placeholder is then used up, and later reports go to
            // `extra_`.
            format = std::make_unique<boost::format>("%1%");
            format->exceptions(boost::io::no_error_bits);
            *format % utf8;
        }
        format_ = std::move(format);
    } else if (format_->remaining_args() > 0) {
        *format_ % utf8;
    } else {
        // A first text without placeholders, such as "'default' is required", brings every later
        // report here.
        extra_ << text;
    }
    return *this;
}

bool ParameterErrorLog::hasMessage() const
{
    return format_ != nullptr;
}

QString ParameterErrorLog::message() const
{
    if (!format_)
        return QString();
    // A placeholder still unfilled comes out empty, because `report` switched off the exception
    // for too few arguments.
    QStringList parts { QString::fromStdString(format_->str()) };
    parts += extra_;
    return parts.join(QStringLiteral("; "));
}

// The numeric overloads differ only by type.
#define QVX_NUMERIC_ANNOTATION_TYPES_(X)                                                                               \
    X(float)                                                                                                           \
    X(PaintData::Float2)                                                                                               \
    X(PaintData::Float3) X(PaintData::Float4) X(int32_t) X(PaintData::Int2) X(PaintData::Int3) X(PaintData::Int4)

// A type added to the list also needs its declarations in the header and, if it is a vector, a
// `QVX_VECTOR_CONSTRAINT_` line.
#define QVX_NUMERIC_OVERLOADS_(T)                                                                                      \
    bool variantToValue(const QVariant& variant, T& value)                                                             \
    {                                                                                                                  \
        return toValue(variant, value);                                                                                \
    }                                                                                                                  \
    bool readDefaultValue(const QVariantMap& annotations, T& value, ParameterErrorLog& log)                            \
    {                                                                                                                  \
        return readDefault(annotations, value, log);                                                                   \
    }
QVX_NUMERIC_ANNOTATION_TYPES_(QVX_NUMERIC_OVERLOADS_)
#undef QVX_NUMERIC_OVERLOADS_

#define QVX_VECTOR_CONSTRAINT_(T)                                                                                      \
    void constrainValue(T& value, const QVariantMap& annotations)                                                      \
    {                                                                                                                  \
        constrainVector(value, annotations);                                                                           \
    }
QVX_VECTOR_CONSTRAINT_(PaintData::Float2)
QVX_VECTOR_CONSTRAINT_(PaintData::Float3)
QVX_VECTOR_CONSTRAINT_(PaintData::Float4)
QVX_VECTOR_CONSTRAINT_(PaintData::Int2)
QVX_VECTOR_CONSTRAINT_(PaintData::Int3)
QVX_VECTOR_CONSTRAINT_(PaintData::Int4)
#undef QVX_VECTOR_CONSTRAINT_
#undef QVX_NUMERIC_ANNOTATION_TYPES_

bool variantToValue(const QVariant& variant, bool& value)
{
    // Nothing is rejected: a value that has no boolean reading becomes false.
    value = variant.toBool();
    return true;
}

bool variantToValue(const QVariant& variant, std::string& value)
{
    value = variant.toString().toStdString();
    return true;
}

bool readDefaultValue(const QVariantMap& annotations, bool& value, ParameterErrorLog& log)
{
    return readDefault(annotations, value, log);
}

bool readDefaultValue(const QVariantMap& annotations, std::string& value, ParameterErrorLog& log)
{
    return readDefault(annotations, value, log);
}

void constrainValue(float& value, const QVariantMap& annotations)
{
    constrainScalar(value, annotations);
}

void constrainValue(int32_t& value, const QVariantMap& annotations)
{
    // For a combobox "min" and "max" are ignored, as the "values" alone decide what is permitted.
    // The vector overloads do not look at "widget".
    if (widgetAnnotation(annotations) == QLatin1String("combobox"))
        constrainCombobox(value, annotations);
    else
        constrainScalar(value, annotations);
}

bool readMinMax(const QVariantMap& annotations, QVariant& min, QVariant& max, ParameterErrorLog* log)
{
    const bool hasMin = annotations.contains(kMin);
    const bool hasMax = annotations.contains(kMax);
    // The outputs are written only when both keys exist, and still unconverted, so the caller has
    // to check their types. Neither key present is a normal case and returns false without a
    // report.
    if (hasMin && hasMax) {
        min = annotations.value(kMin);
        max = annotations.value(kMax);
        return true;
    }
    if ((hasMin || hasMax) && log)
        log->report("'min' and 'max' are required");
    return false;
}

QString widgetAnnotation(const QVariantMap& annotations)
{
    // Lower-casing lets callers compare with lower-case literals, and the empty result lets them
    // tell a missing widget from an unknown one.
    return annotations.value(QStringLiteral("widget")).toString().toLower();
}

} // namespace Qvx
