/*
 * Shows product name, version, build and revision, a few links and a credits page that can be
 * unfolded. The constructor builds the widgets by hand, fills them from the build information and
 * finally connects the two push button handlers by object name. Links in the labels open by
 * themselves, while those in the credits pass through onCreditsLinkClicked(), because they may be
 * relative to the licence folder.
 */
#include "k7paint/src/AboutDialog.h"

#include "k7applicationstate/src/ProductName.h"
#include "k7paint/src/ProjectFormParts.h"
#include "platform/src/BuildInfo.h"
#include "platform/src/OpenUrl.h"
#include "utils/src/FilePaths.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// Added to the dialog's height when the credits open and taken off when they close, so the two
// cancel out.
constexpr int kCreditsHeight = 200;

// The sites behind the links, below the maker's domain; the source history is a build setting.
QString makerHost()
{
    // The domain is read from the application object, so it must be set before the dialog is
    // constructed.
    return QStringLiteral("www.") + QCoreApplication::organizationDomain();
}

QString link(const QString& address, const QString& text)
{
    // The scheme is put in front here, so the address comes without one; an empty text shows the
    // address itself. Both values go into one arg() call, so a percent sign and digit in the
    // address is not taken for a place marker.
    return QStringLiteral("<a href=\"https://%1\">%2</a>").arg(address, text.isEmpty() ? address : text);
}

} // namespace

// Plain pointers, since the widgets are children of the dialog and deleted with it.
struct AboutDialog::Impl_
{
    QLabel* appIcon = nullptr;
    QLabel* appName = nullptr;
    QLabel* appVersion = nullptr;
    QLabel* buildNumber = nullptr;
    QTextBrowser* credits = nullptr;
    QLabel* quarvex = nullptr;
};

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
    , impl_(std::make_unique<Impl_>())
{
    // The variable's presence is what counts; even an empty value turns this on.
    const bool enhanced = qEnvironmentVariableIsSet("QVX_LIMNEX_ENHANCED_ABOUT");
    const QString version = Platform::BuildInfo::softwareVersion();
    const QString suffix = Platform::BuildInfo::softwareVersionName();
    const QString revision = Platform::BuildInfo::sourcesVersion();
    const int build = Platform::BuildInfo::buildNumber();

    setObjectName(QStringLiteral("AboutDialog"));
    resize(500, 300);
    setMinimumSize(500, 300);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setSizeGripEnabled(false);
    Impl_* d = impl_.get();
    auto* top = named(new QVBoxLayout(this), "verticalLayout_2");
    auto* header = named(new QHBoxLayout, "horizontalLayout_2");
    header->setSpacing(6);
    d->appIcon = named(new QLabel(this), "appIcon");
    header->addWidget(d->appIcon);
    auto* texts = named(new QVBoxLayout, "verticalLayout");
    // Together with the spacer added at the end, and equal stretch for both, this keeps the texts
    // vertically centred beside the icon.
    texts->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    d->appName = named(new QLabel(this), "appName");
    d->appVersion = named(new QLabel(this), "appVersion");
    d->buildNumber = named(new QLabel(this), "buildNumber");
    for (QLabel* label : { d->appName, d->appVersion, d->buildNumber }) {
        label->setIndent(0);
        texts->addWidget(label);
    }
    auto* copyRow = named(new QHBoxLayout, "horizontalLayout_3");
    copyRow->addWidget(named(new QPushButton(tr("Copy to clipboard"), this), "copyVersionButton"));
    copyRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Item 1 is the spacer: it takes the spare width, so the button keeps its natural size at the
    // left.
    copyRow->setStretch(1, 1);
    texts->addLayout(copyRow);
    texts->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    texts->setStretch(0, 1);
    texts->setStretch(texts->count() - 1, 1);
    header->addLayout(texts, 1);
    top->addLayout(header);
    top->addWidget(named(new QPushButton(tr("Credits"), this), "creditsButton"));
    d->credits = named(new QTextBrowser(this), "credits");
    // Otherwise the browser would follow a click itself and replace the credits page. With this
    // off it just emits anchorClicked.
    d->credits->setOpenLinks(false);
    d->credits->setOpenExternalLinks(false);
    top->addWidget(d->credits);
    d->quarvex = named(new QLabel(this), "quarvex");
    d->quarvex->setOpenExternalLinks(true);
    top->addWidget(d->quarvex);
    auto* buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this), "buttonBox");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);

    setWindowTitle(productDisplayName());
    d->appName->setText(productDisplayName());
    d->appIcon->setPixmap(QApplication::windowIcon().pixmap(128, 128));
    d->appVersion->setText(
        tr("Version %1").arg(version) + (suffix.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(suffix)));
    d->buildNumber->setOpenExternalLinks(true);
    // The label can show rich text, so a revision that is not made into a link is escaped to
    // appear literally.
    const QString shownRevision
        = enhanced ? link(QStringLiteral(LIMNEX_SOURCE_HISTORY_URL).arg(revision), revision) : revision.toHtmlEscaped();
    d->buildNumber->setText(tr("Build %1 - %2").arg(build).arg(shownRevision));
    d->quarvex->setText(QStringLiteral("%1<br><br>%2<br><br><i>%3</i> - %4")
                            .arg(link(makerHost() + QStringLiteral("/release-notes"), tr("Release notes")),
                                tr("Please report bugs or send ideas for improvements."),
                                QStringLiteral("Tavrel by Brisca"), link(makerHost(), QString())));

    connect(d->credits, &QTextBrowser::anchorClicked, this, &AboutDialog::onCreditsLinkClicked);
    QFile page(QDir(licensesFolder()).filePath(QStringLiteral("credits.html")));
    // If the page cannot be opened, the credits stay empty and the dialog works as usual.
    if (page.open(QIODevice::ReadOnly | QIODevice::Text))
        d->credits->setHtml(QString::fromUtf8(page.readAll()));
    d->credits->hide();
    // Connects on_copyVersionButton_pressed() and on_creditsButton_pressed() to the children with
    // those object names. It must follow their creation, and renaming a button or slot breaks the
    // link without a compile error.
    QMetaObject::connectSlotsByName(this);
}

AboutDialog::~AboutDialog() = default;

// An installed "licenses" folder wins if it exists as a directory; otherwise the path fixed at
// build time is used.
QString AboutDialog::licensesFolder()
{
    const QString installed = resourcesFilePath(QStringLiteral("licenses"));
    return QFileInfo(installed).isDir() ? installed : QStringLiteral(LIMNEX_LICENSES_FOLDER);
}

void AboutDialog::on_copyVersionButton_pressed()
{
    // Plain text with fixed English wording, whatever the interface language, and without the
    // version name or link shown in the dialog.
    QApplication::clipboard()->setText(QStringLiteral("%1, version %2\nBuild %3 - %4")
                                           .arg(productDisplayName(), Platform::BuildInfo::softwareVersion())
                                           .arg(Platform::BuildInfo::buildNumber())
                                           .arg(Platform::BuildInfo::sourcesVersion()));
}

void AboutDialog::on_creditsButton_pressed()
{
    QRect frame = geometry();
    if (impl_->credits->isHidden()) {
        // Grown before the credits appear, so they find their room ready: a height of 300 becomes
        // 500, and closing brings it back to 300.
        frame.setBottom(frame.bottom() + kCreditsHeight);
        setGeometry(frame);
        impl_->credits->show();
    } else {
        // Hidden before shrinking, because a visible credits view counts towards the layout's
        // minimum height and could stop the window from getting smaller.
        impl_->credits->hide();
        frame.setBottom(frame.bottom() - kCreditsHeight);
        setGeometry(frame);
    }
}

void AboutDialog::onCreditsLinkClicked(const QUrl& link)
{
    // The credits link to the licence files beside them.
    const QUrl base = QUrl::fromLocalFile(QDir(licensesFolder()).absolutePath() + QLatin1Char('/'));
    // The slash at the end of the base matters: without it, resolving would replace the folder's
    // own name and look beside the folder instead of in it. Absolute links pass unchanged.
    Platform::openUrl(link.isRelative() ? base.resolved(link) : link);
}

} // namespace Qvx
