#include "views/src/AnchorView.h"

#include "data/src/DataException.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/KindOf.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/ReferenceHoverScope.h"
#include "datautils/src/StackActionsPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/GroupWidget.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "views/src/LayerPropertiesForm.h"
#include "views/src/ViewsLogChannels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <map>
#include <set>

namespace Qvx {

namespace {

// One referencing action: names its layer (and the effect when it is not the layer's own first action).
class ReferenceWidget : public QPushButton
{
public:
    ReferenceWidget(const Object& action, QWidget* parent)
        : QPushButton(parent)
        , action_(action)
    {
        setAttribute(Qt::WA_Hover);
        setToolTip(AnchorView::tr("Click to jump to the reference"));
        updateText();
    }

    void updateText()
    {
        QVX_RUN_LOGGED(kAnchorPointViewLog, {
            const Object layer
                = findAncestor(action_, [](const Object& o) { return isKindOf<PaintData::DataLayerBase>(o); });
            const QString layerLabel
                = layer.isValid() ? QString::fromStdString(layer.getByteArray("label")) : QString();
            // The list is made again at every step of the history: the formats are looked up once.
            static const QString layerOnly = AnchorView::tr("%1");
            static const QString layerAndEffect = AnchorView::tr("%1 - %2");
            const QString made = StackActionsPresenter(action_).firstSeparator() == action_
                ? layerOnly.arg(layerLabel)
                : layerAndEffect.arg(
                    layerLabel, StackActionsPresenter::itemLabel(action_, K7AppState::instance()->editedStack()));
            if (made != text())
                setText(made);
        });
    }

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::HoverEnter:
            hover_.reset();
            if (action_.isValid())
                hover_ = std::make_unique<ReferenceHoverScope>(action_);
            break;
        case QEvent::FocusOut:
        case QEvent::Leave:
        case QEvent::HoverLeave:
            hover_.reset();
            break;
        default:
            break;
        }
        return QPushButton::event(e);
    }
    // The press jumps and is not passed on: the button never shows pressed nor emits clicked.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && action_.isValid())
            K7AppState::instance()->setEditedActionAndTarget(action_);
    }

private:
    Object action_;
    std::unique_ptr<ReferenceHoverScope> hover_;
};

// The entries, keyed by referencing action; rebuilt in place so that surviving entries keep their widget.
class ReferencesLayout : public QVBoxLayout
{
public:
    explicit ReferencesLayout(QWidget* owner)
    {
        setObjectName(QStringLiteral("referencesLayout"));
        setContentsMargins(0, 0, 0, 0);
        auto* container = new QWidget(owner);
        auto* column = new QVBoxLayout(container);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        entries_ = new QWidget(container);
        entries_->setObjectName(QStringLiteral("references_entries"));
        auto* entriesColumn = new QVBoxLayout(entries_);
        entriesColumn->setContentsMargins(0, 0, 0, 0);
        entriesColumn->setSpacing(0);
        column->addWidget(entries_);
        empty_ = new QLabel(AnchorView::tr("no references found"), container);
        empty_->setObjectName(QStringLiteral("no_references"));
        column->addWidget(empty_);
        addWidget(container);
    }

    void setAnchor(const Object& anchor)
    {
        anchor_ = anchor;
        std::set<uint64_t> seen;
        for (const Object& source : referencesList(K7AppState::instance()->editedStack())) {
            const Object reference = source.getObject("reference");
            // The uid alone tells the anchor: no handle is made for every other target.
            if (!reference.isValid() || reference.getPrimitive("source").weakRefValue().uid != anchor.uid())
                continue;
            const Object action
                = findAncestor(source, [](const Object& o) { return isKindOf<PaintData::DataActionSeparator>(o); });
            if (!action.isValid())
                continue;
            seen.insert(action.uid());
            const auto found = widgets_.find(action);
            if (found == widgets_.end()) {
                auto* widget = new ReferenceWidget(action, entries_);
                entries_->layout()->addWidget(widget);
                widgets_.emplace(action, widget);
            } else {
                found->second->updateText();
            }
        }
        for (auto it = widgets_.begin(); it != widgets_.end();) {
            if (seen.count(it->first.isValid() ? it->first.uid() : 0) == 0) {
                delete it->second;
                it = widgets_.erase(it);
            } else {
                ++it;
            }
        }
        empty_->setVisible(widgets_.empty());
    }
    void update_()
    {
        if (anchor_.isValid())
            QVX_RUN_LOGGED(kAnchorPointViewLog, setAnchor(anchor_));
    }

private:
    Object anchor_;
    std::map<Object, ReferenceWidget*> widgets_;
    QWidget* entries_ = nullptr;
    QLabel* empty_ = nullptr;
};

} // namespace

class AnchorView::Impl_ : public QObject
{
public:
    explicit Impl_(AnchorView* owner)
        : view(owner)
    {
    }

    void onAnchorNameEdited()
    {
        const Object anchor = view->data();
        QVX_RUN_LOGGED(kAnchorPointViewLog, {
            const std::string text = name->text().toUtf8().toStdString();
            if (text == anchor.getByteArray("label"))
                return;
            emit view->startMacro(AnchorView::tr("Rename anchor point"));
            emit view->set_object_primitive_requested(anchor, QStringLiteral("label"), Primitive(text));
            emit view->endMacro();
        });
    }

    AnchorView* view;
    QLineEdit* name = nullptr;
    ReferencesLayout* references = nullptr;
};

AnchorView::AnchorView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    Impl_& d = *impl_;
    QWidget* properties = buildLayerPropertiesForm(this, QStringLiteral("AnchorView"), QSize(648, 459),
        tr("Layer properties"), "anchor_label", tr("Anchor point"));
    auto* propertiesColumn = new QVBoxLayout(properties);
    propertiesColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    propertiesColumn->setSpacing(4);
    propertiesColumn->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("Anchor point name"), properties);
    label->setObjectName(QStringLiteral("anchor_name"));
    row->addWidget(label);
    d.name = new QLineEdit(properties);
    d.name->setObjectName(QStringLiteral("name_edit"));
    row->addWidget(d.name);
    propertiesColumn->addLayout(row);
    auto* group = new GroupWidget(properties);
    group->setObjectName(QStringLiteral("references"));
    group->setTitle(tr("References"));
    propertiesColumn->addWidget(group);
    d.references = new ReferencesLayout(group);
    group->contentLayout()->addLayout(d.references);

    connect(d.name, &QLineEdit::editingFinished, &d, &Impl_::onAnchorNameEdited);
    K7AppState* state = K7AppState::instance();
    const Object edited = state->editedStack();
    if (QUndoStack* undo = edited.isValid() ? state->undoStackFor(edited) : nullptr)
        connect(undo, &QUndoStack::indexChanged, &d, [&d] { d.references->update_(); });
}

AnchorView::~AnchorView() = default;

void AnchorView::updateFromData(const Object& object)
{
    Impl_& d = *impl_;
    QVX_RUN_LOGGED(kAnchorPointViewLog, {
        d.name->setText(QString::fromStdString(object.getByteArray("label")));
        d.references->setAnchor(object);
    });
}

} // namespace Qvx
