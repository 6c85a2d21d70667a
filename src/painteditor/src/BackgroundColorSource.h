#pragma once

#include <QColor>
#include <QObject>

namespace Qvx {

// Where the viewport background finds its two gradient colours: the general settings once they are built,
// until then this class itself, which answers their defaults. GUI thread only.
class BackgroundColorSource : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundColorSource(QObject* parent = nullptr);
    ~BackgroundColorSource() override;

    // Both (36, 36, 37) by default.
    virtual QColor topBackgroundColor() const;
    virtual QColor bottomBackgroundColor() const;

    // The source a background made without one takes (start-up installs the general settings' colours); null
    // gives each background the defaults. The installer keeps it alive longer than the backgrounds.
    static BackgroundColorSource* installed();
    static void install(BackgroundColorSource* source);

signals:
    void backgroundColorChanged();
};

} // namespace Qvx
