#pragma once

#include <QWidget>
#include <memory>

namespace Qvx {

// Makes a widget that only shows a number (the edited widget, such as the "Random" button of a seed) editable
// by typing: the checkable "editButton" beside it swaps it for a number field; finishing the edit (Return, the
// focus leaving, Escape) swaps back and commits the typed value. Numbers read and write with a point whatever
// the user's locale, and a comma reads as a point. The edit button works only while an edited widget is set.
// GUI thread only.
class EditionButtonPlugin : public QWidget
{
    Q_OBJECT

public:
    explicit EditionButtonPlugin(QWidget* parent = nullptr);
    ~EditionButtonPlugin() override;

    // The widget the field replaces while editing; not owned. Null disables the edit button.
    void setEditedWidget(QWidget* companion);
    void setDisplayWidget(QWidget* companion) { setEditedWidget(companion); }
    double value() const;

signals:
    // Every change of the field, also while typing.
    void valueChanged(double value);
    // A finished edit, and every arrow step.
    void commitValue(double value);

public slots:
    // No signal; a change below a tenth of the last decimal is ignored.
    void setValue(double value);
    void setPrecision(int precision);
    void setRange(double min, double max);
    void setSingleStep(double step);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx
