#pragma once

#include <QMap>
#include <QString>
#include <QWidget>
#include <memory>

namespace Qvx {

class ComboBox;

// The tiling modes of a projected image by the value its tools store in `projSamplingWrap`, untranslated (the
// selector translates them in the context "TilingSelection").
extern const QMap<int, QString> kTilingModeNames;

// A labelled combo box choosing how a projected image repeats: no tiling, horizontal, vertical or both. It knows
// nothing of the document: its owners store tilingMode() and give it back with setTilingMode. GUI thread only.
class TilingSelection : public QWidget
{
    Q_OBJECT

public:
    explicit TilingSelection(QWidget* parent = nullptr);
    ~TilingSelection() override;

    // The current mode; 0 with no current item.
    int tilingMode() const;
    // Selects the mode's row; a mode not in the table leaves no current item. Signals stay open, so a change of
    // row emits tilingChanged.
    void setTilingMode(int mode);
    ComboBox* comboBox() const;

signals:
    // Each change of the current row, by the user or by setTilingMode.
    void tilingChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
