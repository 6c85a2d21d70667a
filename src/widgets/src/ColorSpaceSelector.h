#pragma once

// moc cannot read the enumerations' macro tables; it only needs the name.
#ifndef Q_MOC_RUN
#include "paintdata/src/DataEnums.h"
#endif

#include <QMetaType>
#include <QWidget>
#include <memory>

Q_DECLARE_METATYPE(Qvx::PaintData::DataColorSpace)

class QAction;

namespace Qvx {

// A caption and a small button showing the short code of a document colour space ("auto", "lin", "srgb",
// ...); the button drops down every colour space with a tool tip saying what it means. Only a menu choice
// other than the current value emits. GUI thread only.
class ColorSpaceSelector : public QWidget
{
    Q_OBJECT

public:
    explicit ColorSpaceSelector(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~ColorSpaceSelector() override;

    PaintData::DataColorSpace value() const;
    // Shows `value` without emitting; a value no entry has shows an empty button.
    void setValue(PaintData::DataColorSpace value);
    void setText(const QString& text);

signals:
    void valueChanged(Qvx::PaintData::DataColorSpace value);

private slots:
    void onActionTriggered(QAction* action);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Registers Qvx::PaintData::DataColorSpace with the meta-type system under that name; any number of calls.
void registerColorSpaceType();

} // namespace Qvx
