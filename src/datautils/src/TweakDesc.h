#pragma once

// The description of the editor of one tweak: which widget edits it, how, in which group, and the optional
// conversions between the stored value and the editor's. Built by the tweak delegates, read by the generated
// tweak panels and the variant exporters.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace Qvx {

struct TweakDesc
{
    // The editor kinds; their export names are those of the enumerators.
    enum Widget : int32_t
    {
        NoWidget = 0,
        Slider = 1,
        Angle = 2,
        Color = 3,
        Togglebutton = 4,
        Combobox = 5,
        RandomSeed = 6,
        File = 7,
        FileList = 8,
        LineEdit = 9,
        Resource = 10,
        TextEdit = 11,
    };
    using Conversion = std::function<QVariant(const QVariant&)>;

    // Set as Qt properties of the same names on the editor the panel creates ("min", "max", "step", "label", ...).
    QVariantMap widgetProperties;
    // Every annotation of the declaration, as the author wrote it.
    QVariantMap properties;
    Widget widget = NoWidget;
    // The collapsible group the editor goes in (a slash-separated path); empty for none.
    QString group;
    // Applied to a value read from the document before the editor gets it, and to an editor value before it is
    // written; empty for none.
    Conversion reader;
    Conversion writer;

    // The names under which the panels know these fields.
    QVariantMap& options() { return widgetProperties; }
    const QVariantMap& options() const { return widgetProperties; }
    Conversion& toEditor() { return reader; }
    const Conversion& toEditor() const { return reader; }
    Conversion& fromEditor() { return writer; }
    const Conversion& fromEditor() const { return writer; }
};

using TweakDescPtr = std::shared_ptr<TweakDesc>;
using TweakWidgetKind = TweakDesc::Widget;

// The name under which a widget kind is written ("NoWidget" ... "TextEdit"); a null string for any other number.
QString widgetKindName(unsigned kind);

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::TweakDescPtr)
