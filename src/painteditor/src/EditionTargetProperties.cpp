/*
 * Shows one panel at a time for the current edition target and lets that panel's window title feed
 * the title of the whole stack. The constructor builds the stack, offers it to the main window as
 * a dock, registers the fallback page and then listens to editionTargetChanged. Each change picks
 * a panel by target kind, brings it to the front and moves the single title connection to it. The
 * layer panel listens to the same signal on its own, loading the layer into its view and setting
 * the title that the stack picks up.
 */
#include "painteditor/src/EditionTargetProperties.h"

#include "data/src/DataTypeRegistry.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/LayerPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataViewFactory.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "painteditor/src/EditionTargetPropertiesImpl.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace Qvx {

EditionTargetProperties::Impl_::~Impl_()
{
    disconnect(titleConnection);
    // The page may still sit in the stack: deleting it takes it out.
    delete emptyPage.data();
}

void EditionTargetProperties::Impl_::setTargetWidget(QWidget* panel, int kind)
{
    if (!content || !panel)
        return;
    // removeWidget takes the old panel out of the stack without deleting it, and the stack stays
    // its parent. Registering the same panel twice therefore removes it and adds it back, leaving
    // one page.
    const auto previous = panels.constFind(kind);
    if (previous != panels.cend() && previous.value())
        content->removeWidget(previous.value());
    panels[kind] = panel;
    content->addWidget(panel);
}

void EditionTargetProperties::Impl_::onEditionTargetChanged(const Object& target)
{
    if (!content)
        return;
    const EditionTargetPresenter presenter(target);
    const int kind = presenter.isValid() ? presenter.targetKind() : EditionTargetPresenter::OtherTarget;
    // Every kind the presenter reports is registered at start-up; an unknown one falls back to the empty page.
    QWidget* panel = panels.value(kind, panels.value(EditionTargetPresenter::OtherTarget));
    if (!panel)
        return;
    content->setCurrentWidget(panel);
    // setCurrentWidget shows the page it brings forward, so hiding it when no document is open has
    // to come after.
    panel->setVisible(K7AppState::instance()->document().isValid());
    // Only the front panel may drive the title; without this, a panel that was in front earlier
    // would still rename the stack.
    disconnect(titleConnection);
    titleConnection = connect(panel, &QWidget::windowTitleChanged, this, &Impl_::updateTitle);
    // The signal reports later changes only, so the title the panel already has is applied by
    // hand.
    updateTitle(panel->windowTitle());
}

void EditionTargetProperties::Impl_::updateTitle(const QString& panelTitle)
{
    if (!content)
        return;
    QString title = tr("Properties");
    if (!panelTitle.isEmpty())
        title += tr(" - %1").arg(panelTitle);
    content->setWindowTitle(title);
}

EditionTargetProperties::EditionTargetProperties()
    : impl_(new Impl_)
{
    auto* content = new QStackedWidget();
    impl_->content = content;
    content->setObjectName(QStringLiteral("Tool"));
    content->setWindowTitle(QStringLiteral("Properties"));

    if (K7GuiApplication_* gui = K7GuiApplication_::instance()) {
        const QIcon icon(QStringLiteral("style:ImagesGUI/dock_tool.svg"));
        impl_->dock = gui->addDockWidget(Qt::RightDockWidgetArea, content, K7MainWindow::EDITION_MODE, icon, 0);
    }
    impl_->updateTitle(QString());

    impl_->emptyPage = new QWidget();
    auto* layout = new QVBoxLayout(impl_->emptyPage);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QObject::tr("No properties found"));
    label->setObjectName(QStringLiteral("layer-no-properties"));
    layout->addWidget(label);
    layout->addStretch(0);
    impl_->setTargetWidget(impl_->emptyPage, EditionTargetPresenter::OtherTarget);

    connect(K7AppState::instance(), &K7AppState::editionTargetChanged, impl_, &Impl_::onEditionTargetChanged);
}

EditionTargetProperties::~EditionTargetProperties()
{
    // Both values are read through impl_, so they are taken before it is deleted. Deleting it
    // first also takes the fallback page out while the stack still exists.
    QStackedWidget* content = impl_->content;
    const bool docked = !impl_->dock.isNull();
    delete impl_;
    // Without a dock nobody else owns the content.
    if (!docked)
        delete content;
}

void EditionTargetProperties::setTargetWidget(QWidget* panel, int kind)
{
    impl_->setTargetWidget(panel, kind);
}

QStackedWidget* EditionTargetProperties::content() const
{
    return impl_->content;
}

QDockWidget* EditionTargetProperties::dock() const
{
    return impl_->dock;
}

LayerPropertiesEditor::LayerPropertiesEditor(QWidget* parent)
    : QWidget(parent)
{
    const DataClassType* layerClass = DataTypeRegistry::instance().findClass("DataLayerBase");
    view_ = DataViewFactory::instance().createForClass(layerClass, nullptr);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(K7AppState::instance(), &K7AppState::editionTargetChanged, this,
        [this](const Object& target) { onEditionTargetChanged(target); });
}

LayerPropertiesEditor::~LayerPropertiesEditor()
{
    // Deleted here, the view leaves its parent's child list, so QWidget's destructor does not
    // delete it a second time.
    delete view_;
}

AbstractDataView* LayerPropertiesEditor::view() const
{
    return view_;
}

void LayerPropertiesEditor::onEditionTargetChanged(const Object& target)
{
    const EditionTargetPresenter presenter(target);
    if (presenter.isValid() && presenter.targetKind() == EditionTargetPresenter::LayerTarget) {
        view_->setData(target);
        view_->show();
        // Emits windowTitleChanged when the label differs from the current title; with this panel
        // in front, a layer labelled Base turns the stack's title into "Properties - Base".
        setWindowTitle(LayerPresenter(target).label());
    } else {
        view_->setData(Object());
        view_->hide();
        setWindowTitle(QString());
    }
}

} // namespace Qvx
