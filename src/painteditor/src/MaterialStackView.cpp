/*
 * Builds a one-line row of icon and label and keeps it in step with two sources: the stack it is
 * given and the application's edited stack. The base view hands data to updateFromData, which
 * reads the label, kind and used state through a presenter. Selection is computed there and again
 * in onEditedStackChanged, so the row stays right whichever of the two changes first. Results that
 * affect the look go out as style properties.
 */
#include "painteditor/src/MaterialStackView.h"

#include "data/src/DataException.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/StyleProperties.h"
#include "log/src/LogManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

namespace Qvx {

namespace {

const LogChannel& stackViewChannel()
{
    static const LogChannel channel = QStringLiteral("MaterialStackView");
    return channel;
}

} // namespace

class MaterialStackView::Impl_ : public QObject
{
public:
    explicit Impl_(MaterialStackView* owner)
        : view(owner)
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("MaterialStackView"));
        view->resize(168, 31);
        view->setWindowTitle(QCoreApplication::translate("MaterialStackView", "Material stack"));
        auto* horizontalLayout = new QHBoxLayout(view);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        icon = new QLabel(view);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setMinimumSize(16, 16);
        horizontalLayout->addWidget(icon);
        name = new QLabel(view);
        name->setObjectName(QStringLiteral("name"));
        horizontalLayout->addWidget(name);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // Matches slots named on_<child>_<signal> against child object names, so it has to follow
        // the naming above.
        QMetaObject::connectSlotsByName(view);
    }

    MaterialStackView* view = nullptr;
    QLabel* icon = nullptr;
    QLabel* name = nullptr;
};

MaterialStackView::MaterialStackView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(new Impl_(this))
{
    // Gives the style a defined value before any stack has been set.
    setStyleProperty(this, "used", false);
    connect(K7AppState::instance(), &K7AppState::editedStackChanged, this, &MaterialStackView::onEditedStackChanged);
}

MaterialStackView::~MaterialStackView()
{
    // The private object has no QObject parent, so it is deleted here; the labels belong to the
    // widget and go with it.
    delete impl_;
}

void MaterialStackView::onEditedStackChanged(Object stack)
{
    // A cleared row is never the edited stack, even while no stack is edited.
    setStyleProperty(this, "selected", stack.isValid() && stack == data());
}

void MaterialStackView::updateFromData(const Object& stack)
{
    try {
        MaterialStackPresenter presenter(stack);
        if (presenter.isValid()) {
            impl_->name->setText(presenter.label());
            setStyleProperty(impl_->icon, "type",
                presenter.isMaskStack() ? QStringLiteral("mask") : QStringLiteral("paint"));
        }
        MaterialStackPresenter shown(data());
        setStyleProperty(this, "used", shown.isValid() && shown.isUsed());
        // Reads the current edited stack, because a row filled after the last editedStackChanged
        // would otherwise miss its selection.
        setStyleProperty(this, "selected", stack.isValid() && K7AppState::instance()->editedStack() == stack);
    } catch (const DataException& error) {
        // A data error ends here, and properties not yet reached keep their previous values.
        logDebugError(stackViewChannel()) << __FILE__ << __LINE__ << error.what();
    }
}

void MaterialStackView::clearData()
{
    updateFromData(Object());
}

} // namespace Qvx
