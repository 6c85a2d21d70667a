/*
 * Lays out a button and an edit plugin side by side and turns what happens in either into the
 * owner's valueChanged. The plugin holds the seed; value() reads it back from there, so there is
 * no second copy to keep in step. A press of the button draws a number, writes it into the plugin
 * with signals blocked and emits once itself, while a change made in the plugin is truncated to
 * int and forwarded. The owner's constructor sets the plugin up before it makes the connections.
 */
#include "widgets/src/RandomSeedWidget.h"

#include "k7widgets/src/NumericHelpers.h"
#include "utils/src/SignalsBlocker.h"
#include "widgets/src/EditionButtonPlugin.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <cstdlib>

namespace Qvx {

namespace {

// The largest 32-bit int, so a field value within the range converts to int without loss. The
// modulo in onRandomize gives 0 to 2147483646.
constexpr int kMaxSeed = 2147483647;

} // namespace

class RandomSeedWidget::Impl_ : public QObject
{
public:
    explicit Impl_(RandomSeedWidget* owner)
        : owner(owner)
    {
        if (owner->objectName().isEmpty())
            owner->setObjectName(QStringLiteral("RandomSeedWidget"));
        owner->resize(633, 395);
        auto* layout = new QHBoxLayout(owner);
        layout->setObjectName(QStringLiteral("horizontalLayout"));
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        button = new QToolButton(owner);
        button->setObjectName(QStringLiteral("button"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(button->sizePolicy().hasHeightForWidth());
        button->setSizePolicy(policy);
        layout->addWidget(button);
        plugin = new EditionButtonPlugin(owner);
        plugin->setObjectName(QStringLiteral("editionPlugin"));
        layout->addWidget(plugin);
        layout->setStretch(0, 1);
        owner->setWindowTitle(RandomSeedWidget::tr("Form"));
        button->setText(RandomSeedWidget::tr("Random"));
    }

    // On the press, not the release: the seed is reported at once.
    void onRandomize()
    {
        // The C library's generator, never seeded here, so a session's seeds repeat as the user expects them to.
        const int seed = std::rand() % kMaxSeed;
        {
            // With signals on, this write could come back through onValueChanged and report the
            // seed a second time. The block ends with the scope, before the owner's listeners run.
            const SignalsBlocker blocker(plugin);
            plugin->setValue(seed);
        }
        emit owner->valueChanged(seed);
    }
    void onValueChanged(double value) { emit owner->valueChanged(truncateToInt(value)); }

    RandomSeedWidget* owner;
    QToolButton* button = nullptr;
    EditionButtonPlugin* plugin = nullptr;
};

RandomSeedWidget::RandomSeedWidget(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    // The range has to be there before the first setValue, or a large seed could be cut to a
    // smaller default.
    impl_->plugin->setRange(0, kMaxSeed);
    impl_->plugin->setSingleStep(1);
    impl_->plugin->setPrecision(0);
    impl_->plugin->setEditedWidget(impl_->button);
    // The receiver is impl_, which dies before the base class deletes the child widgets, so both
    // connections are gone by then.
    connect(impl_->plugin, &EditionButtonPlugin::valueChanged, impl_.get(), &Impl_::onValueChanged);
    connect(impl_->button, &QToolButton::pressed, impl_.get(), &Impl_::onRandomize);
}

RandomSeedWidget::~RandomSeedWidget() = default;

int RandomSeedWidget::value() const
{
    return truncateToInt(impl_->plugin->value());
}

EditionButtonPlugin* RandomSeedWidget::editionPlugin() const
{
    return impl_->plugin;
}

void RandomSeedWidget::setValue(int value)
{
    const SignalsBlocker blocker(impl_->plugin);
    impl_->plugin->setValue(value);
}

} // namespace Qvx
