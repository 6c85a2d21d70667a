#pragma once

#include <QDoubleValidator>

namespace Qvx {

// A double validator for typed numbers that reads the same whatever the user's locale: it works in the C locale
// and takes both "." and "," as the decimal point (the text is rewritten with the point). GUI thread only.
class DoubleValidator : public QDoubleValidator
{
public:
    explicit DoubleValidator(int decimals);

    State validate(QString& input, int& pos) const override;

    // The text as validate would leave it, read with the validator's locale (or the one given); 0 when it is
    // not a number.
    double toDouble(const QString& text) const;
    static double toDouble(const QString& text, const QLocale& locale);
    double parse(const QString& text) const { return toDouble(text); }

protected:
    // Every "." and then every "," becomes the locale's decimal point.
    static void normalizeDecimalPoint(QString& text, const QLocale& locale);
};

// The same with a range.
class DoubleRangeValidator : public DoubleValidator
{
public:
    DoubleRangeValidator(double bottom, double top, int decimals);
};

// The validator of the slider's editor: input that is merely intermediate (out of range, empty, a lone sign)
// confirms as typed, since the slider clamps or widens its range itself. It also carries the slider's own range,
// within which the Up and Down keys step.
class SliderDoubleValidator : public DoubleRangeValidator
{
public:
    SliderDoubleValidator(double bottom, double top, int decimals);
    SliderDoubleValidator(double bottom, double top, int decimals, double sliderMin, double sliderMax);

    State validate(QString& input, int& pos) const override;

    double sliderMin() const { return sliderMin_; }
    double sliderMax() const { return sliderMax_; }
    void setSliderMin(double value) { sliderMin_ = value; }
    void setSliderMax(double value) { sliderMax_ = value; }

private:
    double sliderMin_;
    double sliderMax_;
};

} // namespace Qvx
