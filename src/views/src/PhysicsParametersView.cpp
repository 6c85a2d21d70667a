/*
 * Shows a physics emitter object as a form and turns the user's edits into request signals; the
 * object is not written here. A refresh enters at updateFromData, which calls Impl_::show once per
 * script to set the zone text and give the tweaks panel a newly built PhysicsTweaksDelegate. A
 * script picked in a zone enters at Impl_::choose, which sends its requests between startMacro and
 * endMacro. Both scripts run through the same code, told apart by a Script record whose widgets
 * are null until the constructor has built them.
 */
#include "views/src/PhysicsParametersView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/ResourceLookup.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "datautils/src/TweakDesc.h"
#include "dataviews/src/PrimitiveVariant.h"
#include "k7widgets/src/Slider.h"
#include "log/src/LogManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceLockGuard.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/TweaksView.h"
#include "views/src/ViewsLogChannels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace Qvx {

namespace {

// One of the emitter's two scripts: its members, its zone and its tweaks panel.
struct Script
{
    // Both member names point at string literals, so the record owns nothing and the pointers stay
    // valid for the life of the program.
    const char* urlMember;
    const char* tweaksMember;
    QString noneText;
    QString stepName;
    ResourceDropZone* zone = nullptr;
    TweaksView* params = nullptr;
};

// Resolves the URL stored in `urlMember`. The result is null for an invalid emitter, when no
// lookup is installed, without a context, or when the URL is empty. Nothing is caught here: both
// callers wrap the call so that a failed read is logged.
AbstractResource* scriptOf(const Object& emitter, const char* urlMember)
{
    if (!emitter.isValid())
        return nullptr;
    const IResourceLookup* lookup = resourceLookup();
    DataContext* context = emitter.context();
    if (!lookup || !context)
        return nullptr;
    const std::string url = emitter.getByteArray(urlMember);
    if (url.empty())
        return nullptr;
    return lookup->findResourceByUrl(QString::fromStdString(url), context->userData(), 1);
}

// An empty list stands both for no script and for a hook that is not installed, so callers need no
// check of their own.
std::vector<ParticleAttribute> attributesOf(AbstractResource* script)
{
    const auto& read = resourceReplacementHooks().particleAttributes;
    if (!script || !read)
        return {};
    // Stays locked until the list has been built, because the guard is released when the function
    // returns.
    const ResourceLockGuard lock(ResourceLockGuard::Read, script);
    return read(script);
}

} // namespace

struct PhysicsParametersView::Impl_
{
    Slider* dtSlider = nullptr;
    // The delegates are owned here while the tweaks panels work with raw pointers to them, so a
    // delegate may be replaced only together with a setDelegate call, as show does.
    std::unique_ptr<PhysicsTweaksDelegate> emitterDelegate;
    std::unique_ptr<PhysicsTweaksDelegate> receiverDelegate;
    Script emitter { "urlEmitter", "tweaksEmitter", PhysicsParametersView::tr("No emitter set"),
        PhysicsParametersView::tr("Emitter changed") };
    Script receiver { "urlReceiver", "tweaksReceiver", PhysicsParametersView::tr("No receiver set"),
        PhysicsParametersView::tr("Receiver changed") };
    PhysicsParametersView* view = nullptr;

    // Refreshes one script's zone and panel. `delegate` has to be the slot that belongs to
    // `script`, since the old delegate in it is replaced.
    void show(Script& script, std::unique_ptr<PhysicsTweaksDelegate>& delegate, const Object& object)
    {
        AbstractResource* resource = nullptr;
        // A failed lookup is logged and leaves `resource` null, so the zone falls back to
        // `noneText` and the rest of the form is still refreshed.
        QVX_RUN_LOGGED(kParticleParametersViewLog, resource = scriptOf(object, script.urlMember));
        QString text = script.noneText;
        if (resource) {
            text = resource->isOutdated() ? PhysicsParametersView::tr("%1 (Outdated)").arg(resource->label())
                                          : resource->label();
        }
        script.zone->setText(text);
        script.zone->setToolTip(text);
        // The panel drops its pointer to the old delegate before that one goes.
        std::unique_ptr<PhysicsTweaksDelegate> previous = std::move(delegate);
        // A null resource gets a delegate too, one without descriptions, so the panel does not
        // keep the previous script's. The old delegate lives in `previous` until the end of the
        // function, after the panel has been switched. setData comes last so that the new
        // descriptions are in place when the panel receives the object.
        delegate = std::make_unique<PhysicsTweaksDelegate>(resource);
        script.params->setDelegate(delegate.get());
        script.params->setData(object);
    }

    // One step that points the script member at `chosen` and rewrites its tweaks (see the class comment).
    void choose(Script& script, AbstractResource* chosen)
    {
        const Object emitter = view->data();
        if (!chosen || !emitter.isValid())
            return;
        AbstractResource* current = nullptr;
        // Stops on a failed lookup instead of going on with a null `current`: that would read as
        // having no old script, and the stored tweak values would be replaced by defaults.
        if (!runLoggingFailure(
                kParticleParametersViewLog, __FILE__, __LINE__, [&] { current = scriptOf(emitter, script.urlMember); }))
            return;
        // The same script: no step at all, not even an empty one.
        if (current == chosen)
            return;
        // Stays empty when there is no current script; then no stored tweak is kept and the new
        // script's attributes all count as new.
        QSet<QString> oldNames;
        for (const ParticleAttribute& attribute : attributesOf(current))
            oldNames.insert(attribute.name);
        // Read before the macro opens, so a failure while reading the script cannot leave a step
        // without its end.
        const std::vector<ParticleAttribute> attributes = attributesOf(chosen);

        // The start and end of the macro stand outside the logged block. A failure inside is
        // logged there and control still reaches endMacro, so the step is closed with whatever had
        // been requested by then.
        emit view->startMacro(script.stepName);
        QVX_RUN_LOGGED(kParticleParametersViewLog, {
            const QString member = QLatin1String(script.tweaksMember);
            emit view->set_object_primitive_requested(emitter, QLatin1String(script.urlMember),
                Primitive(chosen->resourceUrl().absolute().toString().toUtf8().toStdString()));
            QSet<QString> newNames;
            for (const ParticleAttribute& attribute : attributes)
                newNames.insert(attribute.name);
            std::vector<Object> collected;
            const std::size_t count = emitter.arraySize(script.tweaksMember);
            for (std::size_t i = 0; i < count; ++i) {
                // The tweaks to keep are gathered before the removals empty the array, and `count`
                // is taken once up front because the array may shrink while the removal loop runs.
                const Object tweak = emitter.getObjectAt(script.tweaksMember, int32_t(i));
                const QString name = QString::fromStdString(tweak.getByteArray("identifier"));
                // With old attributes Size and Speed and new ones Size and Mass, Size is kept with
                // its value, Speed is dropped, and Mass is created by the loop further down.
                if (newNames.contains(name) && oldNames.contains(name))
                    collected.push_back(tweak);
            }
            for (std::size_t i = 0; i < count; ++i)
                emit view->remove_object_requested(emitter, member, -1);
            QSet<QString> added;
            for (const ParticleAttribute& attribute : attributes) {
                // `added` guards against a script that lists one name twice: the second entry is
                // skipped, so the name gets a single new tweak.
                if (oldNames.contains(attribute.name) || added.contains(attribute.name))
                    continue;
                added.insert(attribute.name);
                // Attributes of a kind without a tweak class have nothing to hold their value.
                const Object tweak = createParticleTweak(emitter.context(), attribute);
                if (tweak.isValid())
                    collected.push_back(tweak);
            }
            std::stable_sort(collected.begin(), collected.end(), [](const Object& a, const Object& b) {
                // Compares the identifiers byte by byte, so upper case sorts before lower case:
                // "Zeta" comes before "alpha". Equal identifiers stay in the order they were
                // collected.
                return a.getByteArray("identifier") < b.getByteArray("identifier");
            });
            for (const Object& tweak : collected)
                emit view->add_object_requested(emitter, member, -1, tweak);
        });
        emit view->endMacro();
    }
};

PhysicsParametersView::PhysicsParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    // choose reads the object and emits through this pointer, so it is set before the zones are
    // connected.
    impl_->view = this;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PhysicsParametersView"));
    resize(778, 708);
    setWindowTitle(tr("Form"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(4);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(4, 0, 0, 0);
    column->setSpacing(10);

    auto* dtRow = new QWidget(frame);
    dtRow->setObjectName(QStringLiteral("dt_slider_widget"));
    auto* dtLayout = new QHBoxLayout(dtRow);
    dtLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    dtLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("dt"), dtRow);
    label->setObjectName(QStringLiteral("label"));
    dtLayout->addWidget(label);
    impl_->dtSlider = new Slider(dtRow);
    impl_->dtSlider->setObjectName(QStringLiteral("dt_slider"));
    impl_->dtSlider->setMax(0.1);
    impl_->dtSlider->setStep(0.001);
    dtLayout->addWidget(impl_->dtSlider, 1);
    column->addWidget(dtRow);

    // Builds the zone and panel of one script and stores them in `script`. It captures the
    // constructor's locals by reference, so it must not be kept beyond the constructor.
    const auto scriptRows = [&](Script& script, const char* zoneName, const QString& title, const char* filter,
                                const char* layoutName, const char* paramsName) {
        script.zone = ResourceDropZone::create(frame);
        script.zone->setObjectName(QLatin1String(zoneName));
        script.zone->setTitle(title);
        script.zone->setResourcesFilterName(QLatin1String(filter));
        column->addWidget(script.zone);
        auto* row = new QHBoxLayout();
        row->setObjectName(QLatin1String(layoutName));
        row->setSpacing(4);
        // Only the left margin is replaced; the other three keep the values the layout reports.
        int left, top, right, bottom;
        row->getContentsMargins(&left, &top, &right, &bottom);
        row->setContentsMargins(4, top, right, bottom);
        script.params = new TweaksView(frame);
        script.params->setObjectName(QLatin1String(paramsName));
        // show hands the panel the whole emitter object, and this path tells the panel which array
        // member holds its tweaks.
        script.params->setDataPath(QLatin1String(script.tweaksMember));
        row->addWidget(script.params);
        column->addLayout(row);
        connectSignalsByName(script.params, this);
    };
    scriptRows(impl_->emitter, "emitter", tr("Emitter"), "Emitters picker", "horizontalLayout", "emitter_params");
    scriptRows(
        impl_->receiver, "receiver", tr("Receiver"), "Receivers picker", "horizontalLayout_3", "receiver_params");
    connect(impl_->emitter.zone, &ResourceDropZone::resourceSelected, this,
        [this](AbstractResource* resource) { impl_->choose(impl_->emitter, resource); });
    connect(impl_->receiver.zone, &ResourceDropZone::resourceSelected, this,
        [this](AbstractResource* resource) { impl_->choose(impl_->receiver, resource); });
    // Connected by hand. The slot's name also fits Qt's on_name_signal pattern for the slider's
    // object name, so adding connectSlotsByName for this view would make each change arrive twice.
    connect(impl_->dtSlider, qOverload<double>(&Slider::valueChanged), this,
        &PhysicsParametersView::on_dt_slider_valueChanged);
}

PhysicsParametersView::~PhysicsParametersView()
{
    impl_->receiverDelegate.reset();
    impl_->emitterDelegate.reset();
}

// Narrows the slider's double to float, the type updateFromData reads back from the same member.
// Changes made while no valid object is shown are dropped.
void PhysicsParametersView::on_dt_slider_valueChanged(double value)
{
    if (data().isValid())
        emit set_object_primitive_requested(data(), QStringLiteral("deltaTime"), Primitive(float(value)));
}

void PhysicsParametersView::updateFromData(const Object& object)
{
    // One failure ends the whole block: if showing the emitter fails, the receiver and the time
    // step keep their old contents. The slider is blocked because setting it would otherwise emit
    // valueChanged and send the value just read back as an edit.
    QVX_RUN_LOGGED(kParticleParametersViewLog, {
        setEnabled(true);
        impl_->show(impl_->emitter, impl_->emitterDelegate, object);
        impl_->show(impl_->receiver, impl_->receiverDelegate, object);
        const SignalsBlocker blocker(impl_->dtSlider);
        impl_->dtSlider->setValue(object.getPrimitive("deltaTime").floatValue());
    });
}

// Only disables the form. The widgets keep their last contents until updateFromData fills them and
// enables the form again.
void PhysicsParametersView::clearData()
{
    setEnabled(false);
}

// Works on a snapshot: attributes that change in the script later do not appear here until show
// builds another delegate.
PhysicsTweaksDelegate::PhysicsTweaksDelegate(AbstractResource* script)
    : attributes_(attributesOf(script))
{
    for (const ParticleAttribute& attribute : attributes_) {
        auto desc = std::make_shared<TweakDesc>();
        QVariantMap& options = desc->options();
        options["label"] = attribute.name;
        options["description"] = QString();
        options["statustip"] = QString();
        const int both = ParticleAttribute::HasMinimum | ParticleAttribute::HasMaximum;
        // Both bits must be set. With HasMinimum alone the masked value differs from `both`, and
        // the attribute gets NoWidget.
        desc->widget = (attribute.rangeFlags & both) == both ? TweakDesc::Slider : TweakDesc::NoWidget;
        // Outside 0 to 7 the three values become invalid variants and primitiveToVariant is not
        // called. Inside that range the minimum and maximum are filled in whatever the range flags
        // say.
        const bool typed = attribute.type >= 0 && attribute.type <= 7;
        options["defaultValue"] = typed ? primitiveToVariant(attribute.defaultValue) : QVariant();
        options["min"] = typed ? primitiveToVariant(attribute.minimum) : QVariant();
        options["max"] = typed ? primitiveToVariant(attribute.maximum) : QVariant();
        // Keyed by the UTF-8 bytes of the name, which findTweakValue compares with the tweak's
        // identifier. If a name occurs twice, the later attribute wins.
        descriptions_[attribute.name.toStdString()] = desc;
    }
}

PhysicsTweaksDelegate::~PhysicsTweaksDelegate() = default;

// Answers null both for an identifier the script does not have and for a tweak whose identifier
// cannot be read; the second case is also logged.
TweakDescPtr PhysicsTweaksDelegate::findTweakValue(const Object& tweak) const
{
    TweakDescPtr found;
    QVX_RUN_LOGGED(kParticleParametersViewLog, {
        const auto it = descriptions_.find(tweak.getByteArray("identifier"));
        if (it != descriptions_.end())
            found = it->second;
    });
    return found;
}

} // namespace Qvx
