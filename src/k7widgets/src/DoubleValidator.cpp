#include "k7widgets/src/DoubleValidator.h"

namespace Qvx {

DoubleValidator::DoubleValidator(int decimals)
{
    setLocale(QLocale::c());
    setDecimals(decimals);
}

void DoubleValidator::normalizeDecimalPoint(QString& text, const QLocale& locale)
{
    const QChar point = locale.decimalPoint();
    text.replace(QLatin1Char('.'), point);
    text.replace(QLatin1Char(','), point);
}

QValidator::State DoubleValidator::validate(QString& input, int& pos) const
{
    normalizeDecimalPoint(input, locale());
    return QDoubleValidator::validate(input, pos);
}

double DoubleValidator::toDouble(const QString& text) const
{
    return toDouble(text, locale());
}

double DoubleValidator::toDouble(const QString& text, const QLocale& locale)
{
    QString normalized = text;
    normalizeDecimalPoint(normalized, locale);
    bool ok = false;
    const double value = locale.toDouble(normalized, &ok);
    return ok ? value : 0.0;
}

DoubleRangeValidator::DoubleRangeValidator(double bottom, double top, int decimals)
    : DoubleValidator(decimals)
{
    setRange(bottom, top, decimals);
}

SliderDoubleValidator::SliderDoubleValidator(double bottom, double top, int decimals)
    : SliderDoubleValidator(bottom, top, decimals, bottom, top)
{
}

SliderDoubleValidator::SliderDoubleValidator(
    double bottom, double top, int decimals, double sliderMin, double sliderMax)
    : DoubleRangeValidator(bottom, top, decimals)
    , sliderMin_(sliderMin)
    , sliderMax_(sliderMax)
{
}

QValidator::State SliderDoubleValidator::validate(QString& input, int& pos) const
{
    const State state = DoubleValidator::validate(input, pos);
    return state == Intermediate ? Acceptable : state;
}

} // namespace Qvx
