#pragma once

#include <QWidget>
#include <memory>

namespace Qvx {

class EditionButtonPlugin;

// An integer random seed: a wide "Random" button draws a new seed on the press and reports it at once; the
// edit button beside it swaps the button for a number field (0..2147483647) that reports every keystroke.
// GUI thread only.
class RandomSeedWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit RandomSeedWidget(QWidget* parent = nullptr);
    ~RandomSeedWidget() override;

    int value() const;
    EditionButtonPlugin* editionPlugin() const;

public slots:
    // No signal.
    void setValue(int value);

signals:
    void valueChanged(int value);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
