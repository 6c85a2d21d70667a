/*
 * Serves the colour-space quick menu with two visitors over the same kind of tree: one stops at
 * the first member called colorSpace, the other fills a QMenu with a selector for each object or
 * struct it admits. A choice leaves as a signal of the view, so the document is never written from
 * here. The menu runs its own event loop, during which view and document may change; the selectors
 * therefore keep a weak view pointer and a handle of their own, tested when a choice is made.
 */
#include "views/src/AdvancedMenu.h"

#include "data/src/DataClassType.h"
#include "data/src/IDataVisitor.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"
#include "dataviews/src/AbstractDataView.h"
#include "log/src/LogManager.h"
#include "widgets/src/ColorSpaceSelector.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

namespace Qvx {

namespace {

const LogChannel kAdvancedMenuLog = QStringLiteral("AdvancedMenu");
const char* const kColorSpace = "colorSpace";

// Free functions have no class of their own to give a translation context, so it is named by hand;
// the texts of the menu are looked up under it.
QString tr(const char* text)
{
    return QCoreApplication::translate("AdvancedMenu", text);
}

// Once found is set, the begin methods return false, which prunes the rest of the walk instead of
// searching it to the end.
class AdvandedOptionsSearcher : public IDataVisitor
{
public:
    bool beginMember(const DataMemberType& member) override
    {
        if (member.name == kColorSpace) {
            found = true;
            return false;
        }
        return !found;
    }
    bool beginObject(const Object&) override { return !found; }
    bool beginStruct(const Struct&) override { return !found; }

    bool found = false;
};

// The request of one choice, made only while the handle is still alive: the document may change while the
// menu's own loop runs.
void request(const QPointer<AbstractDataView>& view, const Object& object, const Primitive& value)
{
    if (view && object.isValid())
        emit view->set_object_primitive_requested(object, QLatin1String(kColorSpace), value);
    else
        logDebugError(kAdvancedMenuLog) << "colour space choice dropped: its object is no longer in the document";
}

// Structs have a request signal of their own, hence the second overload; the type of the handle
// captured in addEntry picks between the two.
void request(const QPointer<AbstractDataView>& view, const Struct& struc, const Primitive& value)
{
    if (view && struc.isValid())
        emit view->set_struct_primitive_requested(struc, QLatin1String(kColorSpace), value);
    else
        logDebugError(kAdvancedMenuLog) << "colour space choice dropped: its struct is no longer in the document";
}

class AdvancedMenuBuilder : public IDataVisitor
{
public:
    explicit AdvancedMenuBuilder(AbstractDataView* view)
        : view_(view)
    {
        auto* title = new QWidgetAction(&menu);
        auto* label = new QLabel(tr("Color space"), &menu);
        label->setObjectName(QStringLiteral("color_space_quick_menu_title_label"));
        label->setAlignment(Qt::AlignCenter);
        title->setDefaultWidget(label);
        menu.addAction(title);
        menu.addSeparator();
    }

    bool beginObject(const Object& object) override
    {
        // Outside an inputs source an object gets its entry at once and is entered, whatever its
        // class. The inputs source itself and what lies inside it go on to the test below, which
        // refuses a data source together with its subtree.
        if (isInputsSource(object)) {
            insideInputsSource_ = true;
        } else if (!insideInputsSource_) {
            addEntry(object);
            return true;
        }
        if (object.isValid() && object.type()->inherits("DataSourceBase"))
            return false;
        addEntry(object);
        return true;
    }
    void endObject(const Object& object) override
    {
        if (isInputsSource(object))
            insideInputsSource_ = false;
    }
    bool beginStruct(const Struct& struc) override
    {
        addEntry(struc);
        return true;
    }

    QMenu menu;

private:
    static bool isInputsSource(const Object& object)
    {
        return object.isValid() && object.typeName() == "DataProceduralInputsSource";
    }

    template <typename Handle> void addEntry(const Handle& target)
    {
        // Called for whatever the walk admits, so a target without the member simply adds no row.
        if (target.isNull() || !target.findMember(kColorSpace))
            return;
        auto* selector = new ColorSpaceSelector(&menu);
        const std::string className = target.typeName();
        QString text = className == "DataBitmap"  ? tr("Bitmap")
            : className == "DataProceduralInput"  ? tr("Input")
            : className == "DataProceduralOutput" ? tr("Output")
                                                  : QString::fromStdString(className);
        // The identifier tells apart rows of the same class: an input whose identifier is "mask"
        // reads "Input mask" in an untranslated interface.
        if (target.findMember("identifier"))
            text += QLatin1Char(' ') + QString::fromStdString(target.getPrimitive("identifier").stringValue());
        selector->setText(text);
        // Set before the connection is made, so that showing the present value cannot raise an
        // edit request.
        selector->setValue(static_cast<PaintData::DataColorSpace>(target.getPrimitive(kColorSpace).enumValue().value));
        // The handle is captured by value because the target reference ends with the visit, while
        // choices arrive later, inside exec. With the selector as context object, the connection
        // ends when the selector is destroyed.
        QObject::connect(selector, &ColorSpaceSelector::valueChanged, selector,
            [view = QPointer<AbstractDataView>(view_), target](
                PaintData::DataColorSpace value) { request(view, target, Primitive(PaintData::EnumBase(value))); });
        auto* action = new QWidgetAction(&menu);
        action->setDefaultWidget(selector);
        menu.addAction(action);
    }

    AbstractDataView* view_;
    bool insideInputsSource_ = false;
};

} // namespace

bool hasAdvancedOptions(const Object& object)
{
    if (!object.isValid())
        return false;
    AdvandedOptionsSearcher searcher;
    object.accept(searcher);
    return searcher.found;
}

void showAdvancedMenu(AbstractDataView* view, const Object& object, const QPoint& position)
{
    AdvancedMenuBuilder builder(view);
    object.accept(builder);
    // QPoint counts (0, 0) as null, so that exact screen position also opens the menu at the
    // cursor.
    const QPoint at = position.isNull() ? QCursor::pos() : position;
    builder.menu.addSeparator();
    // Needs no handler: triggering a plain action is enough to end exec, after which the builder
    // takes the menu and its selectors down with it.
    builder.menu.addAction(tr("Close"));
    builder.menu.exec(at);
}

} // namespace Qvx
