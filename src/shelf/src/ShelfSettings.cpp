/*
 * Builds the page that edits the shelf locations and brings the shelf agent in line with them.
 * Loading and saving first make sure the page widget exists, since the editor inside it holds the
 * locations, then call apply(), which compares the editor's list with the agent's registered
 * shelves. Opening and closing a project switches the editor between locked and editable. That
 * state is kept apart from the widget, which may be built later.
 */
#include "shelf/src/ShelfSettings.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7settings/src/SettingsManager.h"
#include "shelfagent/src/IShelfAgent.h"
#include "shelf/src/ShelfPathsWidget.h"
#include "shelf/src/ShelfResources.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Qvx {

namespace {
constexpr int kUserShelfKind = 1;
} // namespace

struct ShelfSettings_::Impl_
{
    // Becomes null by itself when the page's widget tree is deleted, so every use checks it first.
    QPointer<ShelfPathsWidget> paths;
    // Remembered here because a project can open before the editor exists; createWidget() passes
    // it on.
    bool editable = true;
};

ShelfSettings_::ShelfSettings_()
    : impl_(std::make_unique<Impl_>())
{
    initShelfResources();
}

ShelfSettings_::~ShelfSettings_() = default;

ShelfSettings_* ShelfSettings_::instance()
{
    static std::unique_ptr<ShelfSettings_> page = std::make_unique<ShelfSettings_>();
    return page.get();
}

void ShelfSettings_::registerWithPreferences()
{
    SettingsManager_* dialog = SettingsManager_::instance();
    static bool registered = false;
    if (!dialog || registered)
        return;
    // Set only once a dialog was found, so a call made too early can be repeated later.
    registered = true;
    ShelfSettings_* page = instance();
    if (K7CoreApplication_* core = K7CoreApplication_::existingInstance()) {
        // The signals report later changes only, so a project that is already open has to be taken
        // into account here.
        page->setLocationsEditable(!core->project());
        connect(core, &K7CoreApplication_::projectOpened, page, [page] { page->setLocationsEditable(false); });
        connect(core, &K7CoreApplication_::projectAboutToClose, page, [page] { page->setLocationsEditable(true); });
    }
    dialog->addSettings(page);
}

QString ShelfSettings_::title() const
{
    return QCoreApplication::translate("ShelfSettings", "Shelf");
}

QString ShelfSettings_::name() const
{
    return QStringLiteral("Shelf");
}

QIcon ShelfSettings_::icon() const
{
    return QIcon(QStringLiteral("style:shelf/icons/shelf.svg"));
}

QIcon ShelfSettings_::warningIcon() const
{
    return QIcon(QStringLiteral("style:shelf/icons/shelf_warning.svg"));
}

bool ShelfSettings_::isValid() const
{
    return true;
}

void ShelfSettings_::load(QSettings& settings)
{
    // Called for its effect: the editor exists only after createWidget() has run.
    widget();
    if (!impl_->paths)
        return;
    impl_->paths->load(settings);
    apply(false);
}

bool ShelfSettings_::save(QSettings& settings)
{
    widget();
    if (impl_->paths) {
        impl_->paths->save(settings);
        apply(true);
    }
    return true;
}

QWidget* ShelfSettings_::createWidget()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("ShelfSettings"));
    page->resize(555, 561);
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    const QMargins margins = contentsLayout->contentsMargins();
    contentsLayout->setContentsMargins(0, margins.top(), 0, margins.bottom());
    auto* group = new QGroupBox(QCoreApplication::translate("ShelfSettings", "Shelf Locations"), contents);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    impl_->paths = new ShelfPathsWidget(group);
    impl_->paths->setObjectName(QStringLiteral("shelfPaths"));
    impl_->paths->setLocationsEditable(impl_->editable);
    groupLayout->addWidget(impl_->paths);
    contentsLayout->addWidget(group);
    contentsLayout->addStretch(1);
    scroll->setWidget(contents);
    layout->addWidget(scroll);
    return page;
}

void ShelfSettings_::setLocationsEditable(bool editable)
{
    impl_->editable = editable;
    if (impl_->paths)
        impl_->paths->setLocationsEditable(editable);
}

ShelfPathsWidget* ShelfSettings_::pathsWidget() const
{
    return impl_->paths;
}

void ShelfSettings_::apply(bool crawl)
{
    IShelfAgent* agent = shelfAgent();
    if (!agent || !impl_->paths)
        return;
    const auto [locations, defaultName] = impl_->paths->shelfLocations();
    // Removal comes first. A shelf "a" moved from /x to /y differs in its path, so it is removed
    // here, is then absent from the names read again below, and is added with /y. Both paths are
    // made absolute before they are compared.
    for (const QString& shelf : agent->userShelfNames(kUserShelfKind)) {
        const std::optional<ShelfInfo> info = agent->shelfInfo(shelf);
        const auto configured = locations.constFind(shelf);
        if (configured == locations.cend() || !info || configured->absolutePath() != QDir(info->path).absolutePath())
            agent->removeShelf(shelf);
    }
    // Asked again after the removals; the earlier list would still hold the moved shelves, which
    // would then not be added back.
    const QStringList registered = agent->userShelfNames(kUserShelfKind);
    for (auto it = locations.cbegin(); it != locations.cend(); ++it)
        if (!registered.contains(it.key()))
            agent->addShelf(it.key(), it.value().absolutePath(), crawl);
    // A default that is switched off, or whose registration failed, is not among the agent's
    // names, and the writable shelf then stays as it was.
    if (agent->userShelfNames(kUserShelfKind).contains(defaultName))
        agent->setWritableShelf(defaultName);
}

} // namespace Qvx
