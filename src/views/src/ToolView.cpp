/*
 * Shows a tool's settings as bookmarked pages and decides which pages fit the current tool. New or
 * cleared data goes through Impl_::refresh, which first hands each page its object and then
 * updates previews, titles and the choice between stencil and projection. Between refreshes,
 * PreviewsManager_ reports finished previews, and onPreviewGenerated replaces the icons of the
 * pages whose source they belong to.
 */
#include "views/src/ToolView.h"

#include "data/src/DataException.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/UniformValue.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/BookmarkTabs.h"
#include "previews/src/PreviewsManager.h"
#include "utils/src/SignalConnections.h"
#include "views/src/BrushParametersView.h"
#include "views/src/MaskParametersView.h"
#include "views/src/PhysicsParametersView.h"
#include "views/src/ProjectionParametersView.h"
#include "views/src/SourcesView.h"
#include "views/src/StencilParametersView.h"
#include "views/src/ViewsLogChannels.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Qvx {

// A QObject so that it can be the receiver of the previews connection, which then ends with it.
class ToolView::Impl_ : public QObject
{
public:
    explicit Impl_(ToolView* owner)
        : view(owner)
    {
    }
    ~Impl_() override
    {
        // Before the widget tree, in reverse order of declaration.
        delete brush;
        // The pages are deleted while the tabs still exist. A deleted child leaves its parent's
        // list, so the widget tree does not delete it a second time.
        delete projection;
        delete stencil;
        delete alpha;
        delete sources;
        delete physics;
    }

    // The three pages whose bookmark shows the preview of a slot's source, in this order.
    struct Previewed
    {
        QWidget* page;
        UniformValue slot;
    };
    // Built anew on each call from the page pointers, so it is of use only once the constructor
    // has created the pages. Both bookmarks and onPreviewGenerated go through this list, which
    // keeps them on the same slots.
    std::vector<Previewed> previewed() const
    {
        return { { sources, UniformValue::channelDefault(1) }, { alpha, transparentSourceKey },
            { stencil, stencilSourceKey } };
    }

    // Gives each page the object it edits. A page that does not apply gets an empty Object as well
    // as being hidden, so it does not hold on to the previous tool.
    void pages(const Object& tool)
    {
        const ToolPresenter presenter(tool);
        for (AbstractDataView* page : std::initializer_list<AbstractDataView*> { brush, alpha, stencil, projection })
            page->setData(tool);
        const bool physical = presenter.emitterType() == ToolPresenter::PhysicsEmitter;
        // The physics page edits the emitter and not the tool, and only when that emitter is a
        // physics one.
        physics->setData(physical ? presenter.stampsEmitter() : Object());
        tabs->setPageVisible(physics, physical);
        const int type = presenter.toolType();
        // Types 0 to 4 have a material page: type 4 shows it, while 5 or a negative type hides it
        // and empties it.
        const bool brushTool = type >= 0 && type <= 4;
        sources->setData(brushTool ? tool : Object());
        tabs->setPageVisible(sources, brushTool);
    }

    void bookmarks(const Object& tool)
    {
        const ToolPresenter presenter(tool);
        // Cleared first, so a slot that has lost its source does not keep the icon of the previous
        // tool.
        tabs->clearPagePreviews();
        for (const Previewed& entry : previewed()) {
            // An invalid tool gives an empty source for each entry, which leaves the page without
            // a preview and marks it as not previewable.
            const Object source = presenter.isValid() ? presenter.source(entry.slot) : Object();
            if (source.isValid())
                tabs->setPagePreview(entry.page, sourcePreviewIcon(entry.slot, source));
            tabs->setPagePreviewable(entry.page, source.isValid());
        }
        const bool projecting = presenter.toolType() == ToolPresenter::Projection;
        // Stencil and projection exclude each other: exactly one of the two bookmarks is visible
        // after this.
        tabs->setPageVisible(stencil, !projecting);
        tabs->setPageVisible(projection, projecting);
        // Without a valid tool the material page keeps the icon and title it had.
        if (!presenter.isValid())
            return;
        const EditionTargetPresenter target(K7AppState::instance()->editionTarget());
        // The same page serves both targets: in a mask it is titled "Grayscale", otherwise, also
        // without a valid target, "Material".
        const bool mask = target.isValid() && target.isInMask();
        tabs->setPageIcon(sources,
            QIcon(mask ? QStringLiteral("style:views/icons/grayscale.svg")
                       : QStringLiteral("style:views/icons/material.svg")));
        tabs->setPageTitle(sources, mask ? ToolView::tr("Grayscale") : ToolView::tr("Material"));
    }

    void refresh(const Object& tool)
    {
        // Pages come first, so a failure while reading sources for the bookmarks comes too late to
        // keep them from getting the tool.
        pages(tool);
        QVX_RUN_LOGGED(kToolViewLog, bookmarks(tool));
    }

    // Called for previews of any resource, so most keys may concern no page here. The sources are
    // read from the view's current data, so a preview finished for an earlier tool is ignored
    // unless the current one uses the same source.
    void onPreviewGenerated(const PreviewsKey& key, const Previews& previews)
    {
        const ToolPresenter presenter(view->data());
        if (!presenter.isValid())
            return;
        QVX_RUN_LOGGED(kToolViewLog, {
            for (const Previewed& entry : previewed()) {
                // The loop does not stop at a match, because two slots may use the same source and
                // both icons then need the preview.
                const Object source = presenter.source(entry.slot);
                if (source.isValid() && key.refersTo(source))
                    tabs->setPagePreview(entry.page, previewIcon(entry.slot, source, previews));
            }
        });
    }

    ToolView* view;
    PhysicsParametersView* physics = nullptr;
    SourcesView* sources = nullptr;
    MaskParametersView* alpha = nullptr;
    StencilParametersView* stencil = nullptr;
    ProjectionParametersView* projection = nullptr;
    BrushParametersView* brush = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* previewZone = nullptr;
    BookmarkTabs* tabs = nullptr;
};

ToolView::ToolView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    setObjectName(QStringLiteral("ToolView"));
    resize(258, 444);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setMinimumSize(256, 200);
    setWindowTitle(tr("Form"));
    impl_->verticalLayout_2 = new QVBoxLayout(this);
    impl_->verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    impl_->verticalLayout_2->setSpacing(0);
    impl_->verticalLayout_2->setContentsMargins(0, 4, 0, 0);
    impl_->previewZone = new QHBoxLayout();
    impl_->previewZone->setObjectName(QStringLiteral("previewZone"));
    impl_->previewZone->setSpacing(4);
    int left, top, right, bottom;
    impl_->previewZone->getContentsMargins(&left, &top, &right, &bottom);
    // Keeps the margins the layout reports and changes only the bottom one.
    impl_->previewZone->setContentsMargins(left, top, right, 4);
    impl_->verticalLayout_2->addLayout(impl_->previewZone);
    impl_->tabs = new BookmarkTabs(this);
    impl_->tabs->setObjectName(QStringLiteral("tabs"));
    impl_->verticalLayout_2->addWidget(impl_->tabs);

    // Created without a parent; addPage below puts them into the tabs. They all have to exist
    // before the first refresh, which uses them without a null check.
    impl_->brush = new BrushParametersView();
    impl_->alpha = new MaskParametersView();
    impl_->physics = new PhysicsParametersView();
    impl_->stencil = new StencilParametersView();
    impl_->projection = new ProjectionParametersView();
    impl_->sources = new SourcesView();

    BookmarkTabs* tabs = impl_->tabs;
    tabs->addPage(
        impl_->brush, QStringLiteral("brush"), tr("Brush"), QIcon(QStringLiteral("style:views/icons/stroke.svg")));
    // The material follows the brush: its channels are what a stroke changes most, after the brush's size and
    // flow, and the alpha, stencil and emitter are set once per brush.
    tabs->addPage(impl_->sources, QStringLiteral("material"), QString(), QIcon());
    tabs->addPage(
        impl_->alpha, QStringLiteral("alpha"), tr("Alpha"), QIcon(QStringLiteral("style:views/icons/alpha.svg")));
    tabs->addPage(impl_->physics, QStringLiteral("physics"), tr("Physics"),
        QIcon(QStringLiteral("style:views/icons/physics.svg")));
    tabs->addPage(impl_->stencil, QStringLiteral("stencil"), tr("Stencil"),
        QIcon(QStringLiteral("style:views/icons/stencil.svg")));
    tabs->addPage(impl_->projection, QStringLiteral("projection"), tr("Projection"),
        QIcon(QStringLiteral("style:views/icons/projection.svg")));

    for (QObject* page : std::initializer_list<QObject*> {
             impl_->brush, impl_->alpha, impl_->physics, impl_->stencil, impl_->projection, impl_->sources })
        connectSignalsByName(page, this);
    // Both stay hidden until a refresh finds a tool they apply to.
    tabs->setPageVisible(impl_->physics, false);
    tabs->setPageVisible(impl_->sources, false);
    // Without a manager the view still works, but icons change only on a refresh.
    if (PreviewsManager_* manager = PreviewsManager_::instance())
        connect(manager, &PreviewsManager_::previewsUpdated, impl_.get(), &Impl_::onPreviewGenerated);
}

ToolView::~ToolView() = default;

void ToolView::updateFromData(const Object& object)
{
    impl_->refresh(object);
}

void ToolView::clearData()
{
    // Takes the same path as an update, so whatever data() holds now decides: an invalid object
    // empties the pages and clears the previews.
    impl_->refresh(data());
}

} // namespace Qvx
