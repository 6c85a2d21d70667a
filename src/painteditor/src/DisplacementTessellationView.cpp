/*
 * Shows one displacement and tessellation record and turns user edits into requests. Data comes in
 * through updateFromData or clearData, and both go through Impl_::show, which fills the widgets
 * with their signals blocked. Edits go out as a macro start, a set request for a named member and
 * a macro end; the view never writes the record itself. The member name strings link the widgets,
 * the record and the defaults table, so they have to stay in step.
 */
#include "painteditor/src/DisplacementTessellationView.h"

#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/Style.h"
#include "log/src/LogManager.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "utils/src/SignalsBlocker.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <type_traits>

namespace Qvx {

namespace {

const LogChannel& viewChannel()
{
    static const LogChannel channel = QStringLiteral("Displacement Tessellation View");
    return channel;
}

// Enums are wrapped in EnumBase, the form in which the combo box handlers also send them. With if
// constexpr the unused branch is discarded, so Primitive needs no constructor for each enum type.
template <typename T> Primitive defaultPrimitive(T value)
{
    if constexpr (std::is_enum_v<T>)
        return Primitive(PaintData::EnumBase(int(value)));
    else
        return Primitive(value);
}

// The record's defaults, read from its own member list.
const std::map<std::string, Primitive>& defaults()
{
// Expands the field list into map entries: a field called scale becomes { "scale",
// defaultPrimitive<type>(value) }. The keys are therefore the member names as spelled in the list,
// and a field added there gets its default here without further work.
#define QVX_DEFAULT_(type, name, value, flags) { #name, defaultPrimitive<type>(value) },
    static const std::map<std::string, Primitive> values { QVX_DISPLACEMENT_TESSELLATION_FIELDS_(QVX_DEFAULT_) };
#undef QVX_DEFAULT_
    return values;
}

// The html wrapper makes Qt treat the tip as rich text, which it wraps over several lines. The
// text is not escaped, so tips may hold markup such as <p>.
QString richToolTip(const QString& text)
{
    return QStringLiteral("<html><head/><body>%1</body></html>").arg(text);
}

} // namespace

// The pointers are plain because the widgets belong to the Qt parent tree under the view.
class DisplacementTessellationView::Impl_
{
public:
    QGroupBox* enable = nullptr;
    GroupWidget* disp = nullptr;
    GroupWidget* tess = nullptr;
    QToolButton* restoreButton = nullptr;
    ComboBox* sourceChannel = nullptr;
    Slider* scale = nullptr;
    ComboBox* subdivisionMode = nullptr;
    Slider* subdivisionCount = nullptr;
    Slider* maxLength = nullptr;

    // The widgets from a record's members, without a signal.
    void show(const std::function<Primitive(const char*)>& member)
    {
        const bool enabled = member("enable").boolValue();
        const int mode = member("subdiv_mode").enumValue().value;
        // The blockers last until the end of the function. Without them, setting a widget would
        // run its edit handler and send the value just read back as a new edit. If a member read
        // throws halfway, the widgets set before it keep their new values.
        const SignalsBlocker b1(enable), b2(sourceChannel), b3(scale), b4(subdivisionMode), b5(subdivisionCount),
            b6(maxLength);
        enable->setChecked(enabled);
        // The enum value serves directly as the combo index, here and for the subdivision mode, so
        // the order of the items must follow the numbering of the enums.
        sourceChannel->setCurrentIndex(member("source_channel").enumValue().value);
        scale->setValue(member("scale").floatValue());
        subdivisionMode->setCurrentIndex(mode);
        subdivisionCount->setValue(member("subdiv_count").floatValue());
        // Only the slider that belongs to the chosen mode is usable: the count for Uniform, the
        // maximum length for EdgeLength. Both still show their stored values.
        subdivisionCount->setEnabled(mode == TessellationMode_Uniform);
        maxLength->setValue(member("max_length").floatValue());
        maxLength->setEnabled(mode == TessellationMode_EdgeLength);
        disp->setEnabled(enabled);
        tess->setEnabled(enabled);
        // The button sits outside the checkable group box, so unchecking the box does not disable
        // it; this line has to.
        restoreButton->setEnabled(enabled);
    }
};

DisplacementTessellationView::DisplacementTessellationView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    setObjectName(QStringLiteral("DisplacementTessellationView"));
    auto* vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    d.enable = new QGroupBox(tr("Enable"), this);
    d.enable->setObjectName(QStringLiteral("enable"));
    d.enable->setCheckable(true);
    vboxLayout->addWidget(d.enable, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(d.enable);
    layout->setObjectName(QStringLiteral("layout"));
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(Style::layoutSpacing());

    // Puts a label and a combo box side by side in a group. The combo is created as a child of the
    // group and moves to the row's own widget here; label and combo share the tip.
    const auto row = [](GroupWidget* group, const QString& label, ComboBox* combo, const QString& tip) {
        auto* widget = new QWidget(group);
        auto* line = new QHBoxLayout(widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto* text = new QLabel(label, widget);
        text->setToolTip(richToolTip(tip));
        combo->setParent(widget);
        combo->setToolTip(richToolTip(tip));
        line->addWidget(text);
        line->addWidget(combo);
        group->contentLayout()->addWidget(widget);
    };
    // Makes a slider with its range and adds it to the group. It is not connected yet, so setting
    // the range cannot send an edit.
    const auto slider
        = [](GroupWidget* group, const char* name, const QString& title, double min, double max, const QString& tip) {
              auto* made = new Slider(group);
              made->setObjectName(QLatin1String(name));
              made->setText(title);
              made->setMin(min);
              made->setMax(max);
              made->setToolTip(richToolTip(tip));
              group->contentLayout()->addWidget(made);
              return made;
          };

    d.disp = new GroupWidget(tr("Displacement"), d.enable);
    d.disp->setObjectName(QStringLiteral("disp"));
    layout->addWidget(d.disp, 0, Qt::AlignTop);
    d.sourceChannel = new ComboBox(d.disp);
    d.sourceChannel->setObjectName(QStringLiteral("source_channel"));
    d.sourceChannel->addItems({ tr("Height"), tr("Displacement") });
    row(d.disp, tr("Source Channel"), d.sourceChannel, tr("Channel on which the mesh deformation is based."));
    d.scale = slider(d.disp, "scale", tr("Scale"), -0.5, 0.5,
        tr("Controls the amount of deformation applied to the mesh in the project."));

    d.tess = new GroupWidget(tr("Tessellation"), d.enable);
    d.tess->setObjectName(QStringLiteral("tess"));
    layout->addWidget(d.tess, 0, Qt::AlignTop);
    d.subdivisionMode = new ComboBox(d.tess);
    d.subdivisionMode->setObjectName(QStringLiteral("subdivision_mode"));
    d.subdivisionMode->addItems({ tr("Uniform"), tr("Edge Length") });
    row(d.tess, tr("Subdivision Mode"), d.subdivisionMode,
        tr("<p>Uniform: Every polygon edge is divided into the same number of segments (Subdivision Count).</p>"
           "<p>Edge Length: Every polygon edge is divided until each segment is equal to or shorter  than the Max "
           "Length.</p>"));
    d.subdivisionCount = slider(d.tess, "subdivision_count", tr("Subdivision Count"), 1, 32,
        tr("The number of subdivisions per polygon edge."));
    d.maxLength = slider(d.tess, "max_length", tr("Max Length"), 64, 4096,
        tr("Every polygon edge is divided until each segment is equal to or shorter than this number, 1/1 being "
           "the size of the scene."));
    // The slider holds the divisor, so moving it up makes the allowed edge shorter: 64 reads "1 /
    // 64", the longest setting, and 4096 reads "1 / 4096", the shortest.
    d.maxLength->setPrefix(QStringLiteral("1 / "));

    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto* hboxLayout = new QHBoxLayout(widget);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    d.restoreButton = new QToolButton(widget);
    d.restoreButton->setObjectName(QStringLiteral("restore_button"));
    d.restoreButton->setText(tr("Restore defaults"));
    hboxLayout->addWidget(d.restoreButton, 0, Qt::AlignRight);
    vboxLayout->addWidget(widget, 0, Qt::AlignBottom);

    // Each handler below copies this lambda, since the local is gone once the constructor returns.
    // data() is read when the edit happens, so the request goes to the record shown at that
    // moment.
    const auto edit = [this](const QString& name, const char* member, const Primitive& value) {
        emit startMacro(name);
        emit set_object_primitive_requested(data(), QLatin1String(member), value);
        emit endMacro();
    };
    // The connections come after the widgets are filled. Adding the first item to an empty combo
    // box changes its index from -1 to 0, which would otherwise be sent as an edit.
    connect(d.enable, &QGroupBox::toggled, this,
        [edit](bool on) { edit(tr("Change displacement enable"), "enable", Primitive(on)); });
    connect(d.sourceChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [edit](int index) {
        edit(tr("Change displacement source channel"), "source_channel", Primitive(PaintData::EnumBase(index)));
    });
    // The slider works in double while the member is read back with floatValue(), so the value is
    // narrowed to float before it is sent.
    connect(d.scale, QOverload<double>::of(&Slider::valueChanged), this,
        [edit](double value) { edit(tr("Change displacement scale"), "scale", Primitive(float(value))); });
    connect(d.subdivisionMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [edit](int index) {
        edit(tr("Change tessellation method"), "subdiv_mode", Primitive(PaintData::EnumBase(index)));
    });
    connect(d.subdivisionCount, QOverload<double>::of(&Slider::valueChanged), this, [edit](double value) {
        edit(tr("Change tessellation subdivision count"), "subdiv_count", Primitive(float(value)));
    });
    connect(d.maxLength, QOverload<double>::of(&Slider::valueChanged), this,
        [edit](double value) { edit(tr("Change tessellation max length"), "max_length", Primitive(float(value))); });
    // On release, so that a press dragged off the button still restores.
    connect(d.restoreButton, &QToolButton::released, this, [this] {
        // One macro encloses the six requests, so the restore counts as a single named change. The
        // widgets are not touched here.
        emit startMacro(tr("Restore default"));
        for (const char* member : { "enable", "source_channel", "scale", "subdiv_mode", "subdiv_count", "max_length" })
            emit set_object_primitive_requested(data(), QLatin1String(member), defaults().at(member));
        emit endMacro();
    });
    // Fills the widgets with the defaults before a record arrives. It has to come last, because
    // show() uses every widget pointer. Called from the constructor, the virtual call resolves to
    // this class's version.
    clearData();
}

// Defined here, where Impl_ is complete, because unique_ptr needs the full type to delete it.
DisplacementTessellationView::~DisplacementTessellationView() = default;

void DisplacementTessellationView::updateFromData(const Object& object)
{
    try {
        // A null object or a record of another type is thrown to the handler below, so it is
        // logged like other data errors and the widgets keep what they showed.
        if (object.isNull())
            throw DataException("Null object access is invalid.");
        if (!object.is<DisplacementTessellationData>())
            throw DataException("Bad typed access : invalid type");
        impl_->show([&object](const char* member) { return object.getPrimitive(member); });
    } catch (const DataException& error) {
        logDebugError(viewChannel()) << "displacementtessellationview" << __LINE__ << error.what();
    }
}

void DisplacementTessellationView::clearData()
{
    // at() throws std::out_of_range for a name that is not in the field list, and that is not a
    // DataException. Renaming a field therefore means changing the strings in show() and in the
    // restore loop too.
    impl_->show([](const char* member) { return defaults().at(member); });
}

} // namespace Qvx
