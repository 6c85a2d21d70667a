#pragma once

// Pauses preview computation while a viewer repaints and for 300 ms after its last repaint, holding at most one
// count of the previews processor's pause lock. Animation frames set skipNext and leave the lock alone.
//
// Threads: the GUI thread only.
#include <QObject>
#include <QTimer>

namespace Qvx {

class PreviewsComputingLocker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHoldMs = 300;

    explicit PreviewsComputingLocker(QObject* parent = nullptr);
    // Releases the count when it holds one.
    ~PreviewsComputingLocker() override;

    // Called at each frame of the viewer.
    void onFrame();
    void setSkipNext(bool skip) { skipNext_ = skip; }
    bool skipNext() const { return skipNext_; }
    bool isLocked() const { return locked_; }

public slots:
    void onTimeout();

private:
    QTimer timer_;
    bool locked_ = false;
    bool skipNext_ = false;
};

} // namespace Qvx
