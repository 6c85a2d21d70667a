/*
 * An InstalledFakePanels puts lambdas into the shared PanelFactories instance; when a view under
 * test asks for a panel, the lambda builds a fake, notes its address in the struct and hands it
 * over. The test then reads that pointer to see what the view passed in, or calls the fake to send
 * something back. The struct has to be alive before the view asks for its first panel and until it
 * has asked for its last. Apart from the input views, the noted pointers are plain ones and do not
 * show whether the fake still exists.
 */
#pragma once

// Fakes of the panels that modules above install through PanelFactories: data views that record what they were given
// and emit requests on demand, a tweaks panel, a dynamic-stroke panel, image-input panels and a tweaks delegate that
// count what they are asked.

#include "data/src/Object.h"
#include "views/src/IDynamicStrokeView.h"
#include "views/src/IProceduralInputView.h"
#include "views/src/ITavrelTweaksDelegate.h"
#include "views/src/ITweaksView.h"
#include "views/src/PanelFactories.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace ViewsTest {

class FakeDataView : public Qvx::AbstractDataView
{
    Q_OBJECT

public:
    using AbstractDataView::AbstractDataView;

    // Sends a request as a real panel would.
    void request(const char* member, const Qvx::Primitive& value)
    {
        // The request names the object the view holds at that moment, so the view needs its data
        // first; the fake writes nothing itself.
        emit set_object_primitive_requested(data(), QString::fromLatin1(member), value);
    }

    int loads = 0;

protected:
    void updateFromData(const Qvx::Object&) override { ++loads; }
    void clearData() override { }
    int watchMode() const override { return 0; }
};

class FakeTweaksView : public Qvx::ITweaksView
{
    Q_OBJECT

public:
    using ITweaksView::ITweaksView;

    void setDataPath(const QString& member) override { path = member; }
    // Validity is tested first, so the array size is not asked of an invalid object. With two
    // entries under the path the answer is false, with none it is true.
    bool isEmpty() const override { return !data().isValid() || data().arraySize(path.toStdString()) == 0; }
    void setDelegate(Qvx::ITweaksDelegate* given) override { delegate = given; }
    void setTweakEnabled(const QString& tweakId, bool enabled) override { enabledTweaks[tweakId] = enabled; }

    QString path;
    Qvx::ITweaksDelegate* delegate = nullptr;
    QMap<QString, bool> enabledTweaks;

protected:
    void updateFromData(const Qvx::Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 3; }
};

class FakeDynamicStrokeView : public Qvx::IDynamicStrokeView
{
    Q_OBJECT

public:
    using IDynamicStrokeView::IDynamicStrokeView;

    bool hasDynamicInputs() const override { return dynamicInputs; }
    bool isRandomSeedWired() const override { return wired; }
    // The state is stored before the signal goes out, so a slot calling isRandomSeedWired() reads
    // the new value. The signal is sent even when the value stays the same.
    void switchRandomSeedWire(bool on)
    {
        wired = on;
        emit strokeWireChanged();
    }

    bool dynamicInputs = true;
    bool wired = false;

protected:
    void updateFromData(const Qvx::Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 3; }
};

class FakeInputView : public Qvx::IProceduralInputView
{
    Q_OBJECT

public:
    using IProceduralInputView::IProceduralInputView;

    void setTweaksDelegate(Qvx::ITweaksDelegate* given) override { delegate = given; }
    // Each call overwrites all three records; one without a colour empties defaultColour instead
    // of keeping the earlier one.
    void setInput(const QString& given, bool colourImage, std::optional<Qvx::PaintData::Float3> colour) override
    {
        label = given;
        colour_ = colourImage;
        defaultColour = colour;
    }

    Qvx::ITweaksDelegate* delegate = nullptr;
    QString label;
    bool colour_ = false;
    std::optional<Qvx::PaintData::Float3> defaultColour;

protected:
    void updateFromData(const Qvx::Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 3; }
};

class FakeTweaksDelegate : public Qvx::ITavrelTweaksDelegate
{
    Q_OBJECT

public:
    Qvx::TweakDescPtr findTweakValue(const Qvx::Object&) const override { return {}; }
    void refresh(const Qvx::Object&) override { ++refreshes; }
    Qvx::TweakDescPtr tweakDesc(const std::string&) const override { return {}; }
    void updateInputVisibility(const TavrelAir::InputDescBase&) override { ++visibilityUpdates; }

    int refreshes = 0;
    int visibilityUpdates = 0;
};

// Installs every fake while it lives, and keeps the last one of each kind made.
struct InstalledFakePanels
{
    // The lambdas capture this struct's address. Copying is deleted because a copy's destructor
    // would reset the shared factories while the first struct still relies on them.
    InstalledFakePanels()
    {
        Qvx::PanelFactories& f = Qvx::PanelFactories::instance();
        f.materialParametersView = [this](QWidget* parent) { return material = new FakeDataView(parent); };
        f.monoChannelParametersView = [this](QWidget* parent) { return grey = new FakeDataView(parent); };
        f.tavrelAttributesView = [this](QWidget* parent) { return attributes = new FakeDataView(parent); };
        f.tweaksView = [this](QWidget* parent, bool) { return tweaks = new FakeTweaksView(parent); };
        f.proceduralInputView = [this](QWidget* parent) {
            auto* made = new FakeInputView(parent);
            inputs.emplace_back(made);
            return made;
        };
        // Ownership passes to the caller, and the struct keeps a plain pointer to the newest one:
        // after two calls delegatesMade is 2 and delegate points at the second.
        f.tavrelTweaksDelegate = [this](const Qvx::ResourceTavrel&, const Qvx::Object&) {
            auto made = std::make_unique<FakeTweaksDelegate>();
            delegate = made.get();
            ++delegatesMade;
            return std::unique_ptr<Qvx::ITavrelTweaksDelegate>(std::move(made));
        };
    }
    // Lambdas left in the shared instance would write through a dead address the next time a view
    // asked for a panel.
    ~InstalledFakePanels() { Qvx::PanelFactories::instance().reset(); }
    InstalledFakePanels(const InstalledFakePanels&) = delete;
    InstalledFakePanels& operator=(const InstalledFakePanels&) = delete;

    FakeDataView* material = nullptr;
    FakeDataView* grey = nullptr;
    FakeDataView* attributes = nullptr;
    FakeTweaksView* tweaks = nullptr;
    // Null once the procedural view deleted them.
    std::vector<QPointer<FakeInputView>> inputs;
    FakeTweaksDelegate* delegate = nullptr;
    int delegatesMade = 0;
};

} // namespace ViewsTest
