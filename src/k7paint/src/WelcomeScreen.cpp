/*
 * Builds the welcome dialog in code and decides when it is shown. The plug-in hears that the
 * application has started, queues one more call and then runs the dialog modally, unless the
 * stored setting forbids it; the forced path skips that check. The dialog's buttons reach their
 * slots through object names, and most of them open a web page. When the dialog closes, the
 * plug-in reads its check box and stores the answer.
 */
#include "k7paint/src/WelcomeScreen.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/ProductName.h"
#include "k7paint/src/K7PaintConstants.h"
#include "k7paint/src/ProjectFormParts.h"
#include "k7paint/src/ProjectManagement.h"
#include "platform/src/OpenUrl.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

struct WelcomeScreen::Impl_
{
    // Guarded, because the dialog does not own it; the pointer turns null if the object is deleted
    // first.
    QPointer<ProjectManagement> projectManagement;
    QPixmap banner;
    QLabel* bannerLabel = nullptr;
    QCheckBox* dontDisplayAgain = nullptr;

    void scaleBanner()
    {
        // Scaling starts from the full-size picture, since repeated scaling of a scaled one would
        // blur it. A picture that failed to load leaves the label empty.
        if (!banner.isNull())
            bannerLabel->setPixmap(banner.scaledToHeight(bannerLabel->height(), Qt::SmoothTransformation));
    }
};

WelcomeScreen::WelcomeScreen(QWidget* parent, ProjectManagement* projectManagement, bool dontDisplayAgain)
    : QDialog(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_* d = impl_.get();
    d->projectManagement = projectManagement;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WelcomeScreen"));
    auto* top = named(new QHBoxLayout(this), "horizontalLayout");
    top->setSpacing(2);
    top->setContentsMargins(2, 2, 2, 2);
    d->bannerLabel = named(new QLabel(this), "banner");
    top->addWidget(d->bannerLabel);
    auto* right = named(new QVBoxLayout, "verticalLayout");
    auto* frame = named(new QFrame(this), "frame");
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    auto* grid = named(new QGridLayout(frame), "gridLayout");
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The name is more than a label: "tutorials" ties the button to on_tutorials_clicked(), so a
    // button and its slot must be renamed together. QT_TR_NOOP marks the text for translation, and
    // tr() looks it up when the button is made.
    const struct
    {
        const char* name;
        const char* text;
        const char* icon;
        int row;
        int column;
    } buttons[] = {
        { "tutorials", QT_TR_NOOP("Tutorials"), "welcome-tutorials", 0, 0 },
        { "doc", QT_TR_NOOP("Online Documentation"), "welcome-doc", 0, 1 },
        { "samples", QT_TR_NOOP("Start Painting"), "welcome-samples", 0, 2 },
        { "website", QT_TR_NOOP("Website"), "welcome-website", 1, 0 },
        { "forums", QT_TR_NOOP("Forums"), "welcome-forums", 1, 1 },
        { "moreSamples", QT_TR_NOOP("Tavrel Share"), "welcome-share", 1, 2 },
    };
    for (const auto& b : buttons) {
        auto* button = named(new QToolButton(frame), b.name);
        button->setText(tr(b.text));
        button->setIcon(QIcon(QStringLiteral("style:k7paint/icons/%1.svg").arg(QLatin1String(b.icon))));
        button->setIconSize(QSize(100, 100));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        grid->addWidget(button, b.row, b.column);
    }
    right->addWidget(frame, 1);
    auto* bottom = named(new QHBoxLayout, "horizontalLayout_2");
    bottom->setContentsMargins(6, 6, 6, 6);
    d->dontDisplayAgain = named(new QCheckBox(tr("Do not display again"), this), "dontDisplayAgain");
    bottom->addWidget(d->dontDisplayAgain);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* close = named(new QPushButton(tr("Close"), this), "pushButton");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    right->addLayout(bottom);
    top->addLayout(right, 1);

    setWindowTitle(tr("Welcome to %1").arg(productDisplayName()));
    d->banner = QPixmap(QStringLiteral("style:k7paint/images/welcome.png"));
    // The label has not been laid out yet, so this uses its initial height; the event filter
    // installed next corrects the size once the layout resizes the label.
    d->scaleBanner();
    d->bannerLabel->installEventFilter(this);
    d->dontDisplayAgain->setChecked(dontDisplayAgain);
    // Has to follow the creation and naming of the buttons, because it searches the children that
    // exist now. Close has no matching slot name and is connected by hand above.
    QMetaObject::connectSlotsByName(this);
}

WelcomeScreen::~WelcomeScreen() = default;

bool WelcomeScreen::dontDisplayAgain() const
{
    return impl_->dontDisplayAgain->isChecked();
}

bool WelcomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The base class still gets the event, so the label handles its resize as usual.
    if (watched == impl_->bannerLabel && event->type() == QEvent::Resize)
        impl_->scaleBanner();
    return QDialog::eventFilter(watched, event);
}

void WelcomeScreen::on_tutorials_clicked()
{
    // Of the constant just the path is passed on; siteLink() gets the site's name separately.
    Platform::openUrl(siteLink(QStringLiteral("tutorials"), kWelcomeTutorialsUrl.path()));
}

void WelcomeScreen::on_website_clicked()
{
    Platform::openUrl(siteLink(QStringLiteral("www"), kWelcomeWebsiteUrl.path()));
}

void WelcomeScreen::on_doc_clicked()
{
    Platform::openUrl(siteLink(QStringLiteral("docs"), kWelcomeDocUrl.path()));
}

void WelcomeScreen::on_forums_clicked()
{
    Platform::openUrl(siteLink(QStringLiteral("forum"), kWelcomeForumsUrl.path()));
}

void WelcomeScreen::on_samples_clicked()
{
    // Closes the dialog before the project is opened, so it does not stay in front. exec() returns
    // only after this slot has finished, hence the check box is stored after onOpenSamples()
    // returns.
    accept();
    if (impl_->projectManagement)
        impl_->projectManagement->onOpenSamples();
}

void WelcomeScreen::on_moreSamples_clicked()
{
    Platform::openUrl(siteLink(QStringLiteral("share"), kShareSamplesUrl));
}

WelcomeScreenPlugin::WelcomeScreenPlugin(ProjectManagement* projectManagement, bool autoShow)
    : projectManagement_(projectManagement)
    , autoShow_(autoShow)
{
    // The core application must exist by now, or there is no sender to connect to. The queued
    // connection lets the emitter finish before the slot runs.
    connect(K7CoreApplication_::instance(), &K7CoreApplication_::applicationStarted, this,
        &WelcomeScreenPlugin::onApplicationStarted, Qt::QueuedConnection);
}

WelcomeScreenPlugin::~WelcomeScreenPlugin() = default;

QString WelcomeScreenPlugin::dontDisplayKey()
{
    return QStringLiteral("WelcomeScreen/dontDisplay");
}

// With autoShow_ false the start shows nothing, while the forced display still works. The call
// below goes by name, so displayWelcomeScreenChecked() has to stay a slot or be made invokable.
void WelcomeScreenPlugin::onApplicationStarted()
{
    // One more turn: the main window is up and the start-up checks are over.
    if (autoShow_)
        QMetaObject::invokeMethod(this, "displayWelcomeScreenChecked", Qt::QueuedConnection);
}

void WelcomeScreenPlugin::displayWelcomeScreen()
{
    showWelcomeScreen(true);
}

void WelcomeScreenPlugin::displayWelcomeScreenChecked()
{
    showWelcomeScreen(false);
}

void WelcomeScreenPlugin::showWelcomeScreen(bool force)
{
    // A missing key reads as false, so a first start shows the screen.
    const bool dontDisplay = QSettings().value(dontDisplayKey(), false).toBool();
    if (dontDisplay && !force)
        return;
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    // The stored choice presets the check box. If it is true and the user opens the screen from
    // the menu and clears the box, false is written and the next start shows the screen again.
    WelcomeScreen screen(gui ? gui->mainWidget() : nullptr, projectManagement_.data(), dontDisplay);
    screen.exec();
    // However it was closed.
    QSettings().setValue(dontDisplayKey(), screen.dontDisplayAgain());
}

} // namespace Qvx
