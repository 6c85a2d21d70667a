#pragma once

#include "data/src/DataValueMetaTypes.h"

#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

namespace Qvx {

// The decimal text of 2^exponent, computed in 64 bits so that exponents from 31 on show their true value;
// beyond 62, and below 0, the power is written out as "2^e".
QString pow2Text(int exponent);

// A texture-size editor: a width list, an aspect lock and a height list of powers of two. The size and the
// bounds are exponents; (-1, -1) means "not specified". A size outside the bounds is kept but shown as
// unspecified and not emitted. GUI thread only.
class SizeWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::Int2 pow2Size READ pow2Size WRITE setPow2Size NOTIFY pow2SizeChanged USER true)
    Q_PROPERTY(QSize minPow2 READ minPow2 WRITE setMinPow2)
    Q_PROPERTY(QSize maxPow2 READ maxPow2 WRITE setMaxPow2)

public:
    // Each bound applies to the width and to the height.
    SizeWidget(const int& minPow2, const int& maxPow2, QWidget* parent = nullptr,
        const PaintData::Int2& pow2Size = PaintData::Int2(-1, -1));
    explicit SizeWidget(QWidget* parent = nullptr, const QSize& minPow2 = QSize(-1, -1),
        const QSize& maxPow2 = QSize(-1, -1), const PaintData::Int2& pow2Size = PaintData::Int2(-1, -1));
    ~SizeWidget() override;

    PaintData::Int2 pow2Size() const;
    QSize minPow2() const;
    QSize maxPow2() const;

public slots:
    void setPow2Size(Qvx::PaintData::Int2 size);
    void setMinPow2(QSize minPow2);
    void setMinPow2(int minPow2) { setMinPow2(QSize(minPow2, minPow2)); }
    void setMaxPow2(QSize maxPow2);
    void setMaxPow2(int maxPow2) { setMaxPow2(QSize(maxPow2, maxPow2)); }

signals:
    void pow2SizeChanged(Qvx::PaintData::Int2 size);

protected slots:
    void on_width_activated(int index);
    void on_height_activated(int index);
    void on_linked_width_height_clicked(bool checked);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
