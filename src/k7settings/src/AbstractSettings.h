#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QWidget>

namespace Qvx {

// One page of the preferences dialog: it names itself, builds its widget once, loads its values from the
// settings store and saves them back, and says whether its current values may be saved. The dialog owns the
// page widget once it was added; the page object belongs to whoever made it. GUI thread only.
class AbstractSettings : public QObject
{
    Q_OBJECT

public:
    AbstractSettings();
    ~AbstractSettings() override;

    // The page widget, built by createWidget() on the first call.
    QWidget* widget();

signals:
    void validStateChanged();

public slots:
    // The translated display name, the text of the page's list item.
    virtual QString title() const = 0;
    // The untranslated name: the settings group that holds the page's keys.
    virtual QString name() const = 0;
    virtual QIcon icon() const = 0;
    virtual QIcon warningIcon() const = 0;
    // False while the page holds values that may not be saved.
    virtual bool isValid() const = 0;
    // `settings` is already inside the page's group.
    virtual void load(QSettings& settings) = 0;
    // True when every change takes effect at once; false when one needs the application to restart.
    virtual bool save(QSettings& settings) = 0;
    virtual QWidget* createWidget() = 0;

private:
    QPointer<QWidget> widget_;
    bool built_ = false;
};

} // namespace Qvx
