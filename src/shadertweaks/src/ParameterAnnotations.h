#pragma once

// Reading the annotation map of a declared shader parameter as the parameter's own type: the default value,
// its constraint by "min"/"max" or by a combobox's "values", and the "min"/"max" pair; and the error report of
// one declaration, into which these readers and the tweak visitors write.

#include "data/src/DataType.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <boost/format/format_fwd.hpp>
#include <memory>
#include <string>

namespace Qvx {

// The problems found in one declaration. The first report is a format text with Boost.Format placeholders
// ("Unhandled type '%1%'"); each later report binds the next placeholder, or, when none is left, is joined to
// the message with "; ". On destruction a non-empty report is logged as one error on "Parameters parser":
// "@uniform '<identifier>' : <message>". A log without reports writes nothing.
class ParameterErrorLog
{
public:
    explicit ParameterErrorLog(const QString& identifier);
    ~ParameterErrorLog();
    ParameterErrorLog(const ParameterErrorLog&) = delete;
    ParameterErrorLog& operator=(const ParameterErrorLog&) = delete;

    ParameterErrorLog& report(const QString& text);
    ParameterErrorLog& report(const char* text) { return report(QString::fromUtf8(text)); }
    ParameterErrorLog& operator<<(const QString& text) { return report(text); }

    const QString& identifier() const { return identifier_; }
    bool hasMessage() const;
    // The message as it would be logged now; empty without reports.
    QString message() const;

private:
    QString identifier_;
    std::unique_ptr<boost::format> format_;
    QStringList extra_;
};

// A variant as the type: Int and Float through toInt/toFloat; vectors from a list of exactly N convertible
// numbers or from one number copied to every component; Bool and ByteArray (UTF-8) always succeed.
bool variantToValue(const QVariant& variant, float& value);
bool variantToValue(const QVariant& variant, PaintData::Float2& value);
bool variantToValue(const QVariant& variant, PaintData::Float3& value);
bool variantToValue(const QVariant& variant, PaintData::Float4& value);
bool variantToValue(const QVariant& variant, int32_t& value);
bool variantToValue(const QVariant& variant, PaintData::Int2& value);
bool variantToValue(const QVariant& variant, PaintData::Int3& value);
bool variantToValue(const QVariant& variant, PaintData::Int4& value);
bool variantToValue(const QVariant& variant, bool& value);
bool variantToValue(const QVariant& variant, std::string& value);

// "default" read as the type; reports "'default' is required" or "'default' value has an invalid type".
bool readDefaultValue(const QVariantMap& annotations, float& value, ParameterErrorLog& log);
bool readDefaultValue(const QVariantMap& annotations, PaintData::Float2& value, ParameterErrorLog& log);
bool readDefaultValue(const QVariantMap& annotations, PaintData::Float3& value, ParameterErrorLog& log);
bool readDefaultValue(const QVariantMap& annotations, PaintData::Float4& value, ParameterErrorLog& log);
bool readDefaultValue(const QVariantMap& annotations, int32_t& value, ParameterErrorLog& log);
bool readDefaultValue(const QVariantMap& annotations, PaintData::Int2& value, ParameterErrorLog& log);
bool readDefaultValue(const QVariantMap& annotations, PaintData::Int3& value, ParameterErrorLog& log);
bool readDefaultValue(const QVariantMap& annotations, PaintData::Int4& value, ParameterErrorLog& log);
bool readDefaultValue(const QVariantMap& annotations, bool& value, ParameterErrorLog& log);
bool readDefaultValue(const QVariantMap& annotations, std::string& value, ParameterErrorLog& log);

// Clamps into "min"/"max" when both convert (the max test first, per component for vectors); an int whose
// "widget" is "combobox" (any case) must instead be one of the "values", else takes the value of the first
// key, else 0. Bool and ByteArray values are never constrained. Never reports.
void constrainValue(float& value, const QVariantMap& annotations);
void constrainValue(PaintData::Float2& value, const QVariantMap& annotations);
void constrainValue(PaintData::Float3& value, const QVariantMap& annotations);
void constrainValue(PaintData::Float4& value, const QVariantMap& annotations);
void constrainValue(int32_t& value, const QVariantMap& annotations);
void constrainValue(PaintData::Int2& value, const QVariantMap& annotations);
void constrainValue(PaintData::Int3& value, const QVariantMap& annotations);
void constrainValue(PaintData::Int4& value, const QVariantMap& annotations);
inline void constrainValue(bool&, const QVariantMap&) { }
inline void constrainValue(std::string&, const QVariantMap&) { }

// The raw "min" and "max": true when both are present; exactly one present reports "'min' and 'max' are
// required" into `log` when one is given.
bool readMinMax(const QVariantMap& annotations, QVariant& min, QVariant& max, ParameterErrorLog* log = nullptr);

// The lower-cased "widget" annotation; empty when absent.
QString widgetAnnotation(const QVariantMap& annotations);

} // namespace Qvx
