#pragma once

class QBoxLayout;
class QLabel;
class QString;
class QWidget;

namespace Qvx {

class ComboBox;
class PrimitiveView;

// The rows the source panels (a tool's slot, a procedural's image input) show under their selector: the value
// row of a uniform source and the output row of a procedural one. GUI thread only.

struct SourceValueRow
{
    QWidget* colorProperty = nullptr;
    PrimitiveView* colorView = nullptr;
};
// "colorProperty" holding the stretched "colorView", appended to `layout`.
SourceValueRow addSourceValueRow(QWidget* parent, QBoxLayout* layout);

struct SourceOutputRow
{
    QWidget* outputProperty = nullptr;
    QLabel* label = nullptr;
    ComboBox* outputSelector = nullptr;
};
// "outputProperty" holding the label "Output selection" named `labelName` and the stretched "outputSelector_",
// appended to `layout`.
SourceOutputRow addSourceOutputRow(QWidget* parent, QBoxLayout* layout, const QString& labelName);

} // namespace Qvx
