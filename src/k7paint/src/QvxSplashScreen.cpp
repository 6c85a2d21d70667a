/*
 * Shows a splash image that stays on top and is matched to the screen's pixel ratio. The
 * constructor reads that ratio from qApp, so the application object must already exist.
 */
#include "k7paint/src/QvxSplashScreen.h"

#include <QGuiApplication>

namespace Qvx {

QvxSplashScreen::QvxSplashScreen()
    : QSplashScreen(QPixmap(), Qt::WindowFlags())
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setPixmap(splashPixmap(qApp->devicePixelRatio()));
}

QvxSplashScreen::~QvxSplashScreen() = default;

QPixmap QvxSplashScreen::splashPixmap(qreal ratio)
{
    if (ratio == 1.0) {
        QPixmap pixmap(QStringLiteral("style:k7paint/images/tl_splash_600.png"));
        pixmap.setDevicePixelRatio(1.0);
        return pixmap;
    }
    QPixmap pixmap(QStringLiteral("style:k7paint/images/tl_splash.png"));
    pixmap.setDevicePixelRatio(2.0);
    // The large image is drawn for ratio 2. At ratio 1.5, a width of 1000 becomes 750 pixels,
    // still 500 logical ones.
    QPixmap scaled = pixmap.scaled(QSize(qRound(pixmap.width() * ratio / 2), qRound(pixmap.height() * ratio / 2)),
        Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

} // namespace Qvx
