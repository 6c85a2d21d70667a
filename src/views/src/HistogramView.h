#pragma once

#include "views/src/Histogram.h"

#include <QFrame>
#include <QSharedPointer>
#include <memory>

namespace Qvx {

class HistogramDisplayOptions;

// A 70-pixel strip that draws value ticks over the displayed range of its options and the selected components
// of a shared histogram. Several components add up (red, green and blue making white). What it draws is cached
// in two images, the ticks and the components, rebuilt only when a setter, the options or the size made them
// stale; ordinary repaints only blit them. GUI thread only.
class HistogramView : public QFrame
{
    Q_OBJECT

public:
    enum Flag
    {
        // Reserve a 14-pixel strip at the bottom and label the ticks.
        ShowLabels = 1,
        // Scale each drawn component by its own display maximum rather than by a common one.
        ScalePerComponent = 2,
    };

    explicit HistogramView(QWidget* parent = nullptr);
    ~HistogramView() override;

    // The view shares what it draws: a histogram its producer dropped stays drawn until another is given. Null
    // draws the ticks alone.
    void setHistogram(QSharedPointer<const Histogram> histogram);
    QSharedPointer<const Histogram> histogram() const;
    // A default set of options is made by the constructor.
    void setDisplayOptions(QSharedPointer<HistogramDisplayOptions> options);
    QSharedPointer<HistogramDisplayOptions> displayOptions() const;
    void setFlags(int flags);
    int flags() const;
    // Pixels left free on each side.
    void setHorizontalMargin(int margin);
    int horizontalMargin() const;

public slots:
    void resetCache();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
