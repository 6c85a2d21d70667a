#pragma once

#include <QPixmap>
#include <QSplashScreen>

namespace Qvx {

// The start-up splash: one image kept above other windows, never any text. It covers 600 x 600
// device-independent pixels at every device pixel ratio. GUI thread only.
class QvxSplashScreen : public QSplashScreen
{
public:
    QvxSplashScreen();
    ~QvxSplashScreen() override;

    // The splash image for a device pixel ratio: the 600-pixel image at exactly 1, else the 1200-pixel
    // one scaled to 600 x ratio pixels.
    static QPixmap splashPixmap(qreal devicePixelRatio);
};

} // namespace Qvx
