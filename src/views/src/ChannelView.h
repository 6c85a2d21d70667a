#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

class QEvent;

namespace Qvx {

// The row of one channel of a stack (a DataChannel): its name, editable for user channels, its texture format
// and a remove button. While the name field has the focus it shows the raw user name, so that the user edits
// what is stored; each change of the text is one "Rename user channel" step, and leaving the field with a name
// another channel of the edited stack already shows empties it. Data errors of a refresh are logged on
// "Channel view". GUI thread only.
class ChannelView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit ChannelView(QWidget* parent = nullptr);
    ~ChannelView() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void on_format_activated(int index);
    void on_name_textChanged(const QString& text);
    void on_name_editingFinished();
    void on_remove_channel_clicked();

protected:
    void updateFromData(const Object& object) override;
    void clearData() override { }
    int watchMode() const override { return 1; }

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
