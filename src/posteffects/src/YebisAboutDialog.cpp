/*
 * Builds a fixed-size credit dialog from top to bottom in one vertical layout, with small helpers
 * for images, aligned rows and gaps. Images come from the module's compiled-in resources, and link
 * targets from the application settings.
 */
#include "posteffects/src/YebisAboutDialog.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

static void initPostEffectsAboutResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace.
    Q_INIT_RESOURCE(posteffects);
}

namespace Qvx {

namespace {

// A width of 0 keeps the image's own size. An image that fails to load is not scaled and leaves an
// empty label.
QLabel* imageLabel(const QString& path, int width, QWidget* parent)
{
    QImage image(path);
    if (width > 0 && !image.isNull())
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(image));
    return label;
}

// The leading stretch alone pushes the widget to the right edge; a second one after it centres the
// widget.
QHBoxLayout* row(QWidget* widget, bool centred)
{
    auto* layout = new QHBoxLayout;
    layout->addStretch();
    layout->addWidget(widget);
    if (centred)
        layout->addStretch();
    return layout;
}

QLabel* spacer(int height, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedHeight(height);
    return label;
}

} // namespace

YebisAboutDialog::YebisAboutDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // Must precede the first ":/" path, since resources linked from a static library are not
    // registered by themselves.
    initPostEffectsAboutResources();
    setWindowTitle(tr("About Yebis"));
    setFixedSize(630, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 35);

    layout->addLayout(row(imageLabel(QStringLiteral(":/posteffects/images/logo_yebis_460px.png"), 0, this), true));
    layout->addWidget(spacer(60, this));

    const QSettings settings;
    // Escaping keeps a quote or ampersand in the setting from breaking the href attribute it is
    // put into. The four-argument arg() below substitutes in one pass, so a "%20" in an address is
    // not taken for a marker.
    const QString product = settings.value(QStringLiteral("PostEffects/productUrl")).toString().toHtmlEscaped();
    const QString vendor = settings.value(QStringLiteral("PostEffects/vendorUrl")).toString().toHtmlEscaped();
    // Filled lowest marker first, so a translation that moves the markers keeps the links on its words.
    const QString text
        = tr("%1YEBIS 2%2 is the advanced optical simulation middleware developed by %3Silicon Studio Corporation%4.")
              .arg(QStringLiteral("<p style=\"font-size:12px\"><a href=\"%1\">").arg(product), QStringLiteral("</a>"),
                  QStringLiteral("<a href=\"%1\">").arg(vendor), QStringLiteral("</a>"))
        + QStringLiteral("<br>") + tr("YEBIS 2 is used for the post processing in Tavrel Limnex.")
        + QStringLiteral("<br>") + tr("YEBIS 2 is a trademark of Silicon Studio Corporation.");
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("yebisAboutText"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    layout->addWidget(label);
    layout->addWidget(spacer(10, this));
    layout->addLayout(
        row(imageLabel(QStringLiteral(":/posteffects/images/logo_silicon_studio.png"), 190, this), false));
    // Takes up the spare height, which keeps the button at the bottom.
    layout->addStretch(1);

    auto* ok = new QPushButton(tr("Ok"), this);
    ok->setObjectName(QStringLiteral("yebisAboutOk"));
    // Closing a QDialog this way rejects it, so exec() returns Rejected even for Ok.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    layout->addLayout(row(ok, true));
}

} // namespace Qvx
