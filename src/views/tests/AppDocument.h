#pragma once

// The application state over a texture-set document (its main stack edited, channels "color" and "height"),
// a controller on the project's undo stack, and the log lines of the debug streams while the fixture lives.

#include "datautils/tests/TextureSetDocument.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataController.h"
#include "dataviews/src/DataViewsMetaTypes.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/tests/RecordingDelegate.h"
#include "utils/src/SignalConnections.h"

#include <QAction>
#include <QDir>
#include <QStringList>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

namespace ViewsTest {

using Qvx::Object;
using Qvx::Primitive;

// The document's content, folded panels left out: what an undo must bring back.
inline uint64_t documentHash(const Object& document)
{
    return document.hash({ QStringLiteral("*/GUIcollapsedState") }, 1);
}

class AppDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Qvx::K7AppState::resetInstance();
        state = Qvx::K7AppState::instance();
        state->setDocument(doc.document);
        state->setEditedStack(doc.stack);
        controller.setUndoStack(undo());
        fill = doc.layers.getObjectAt("items", 0).getObject("actions").getObjectAt("items", 0);
    }
    void TearDown() override { Qvx::K7AppState::resetInstance(); }

    QUndoStack* undo() const { return state->undoStack(); }
    // An anchor point in the actions of layer `layer`, for the pickers; the views' icons resolve from now on.
    Object addAnchor(int layer)
    {
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        Object anchor = doc.context.createObject("DataActionAnchor");
        doc.layers.getObjectAt("items", layer).getObject("actions").appendObject("items", anchor);
        return anchor;
    }
    // As "Edit > Undo" does.
    void undoByAction()
    {
        std::unique_ptr<QAction> action(undo()->createUndoAction(nullptr));
        action->trigger();
    }
    // The view's requests become undo steps of the project.
    void pair(Qvx::AbstractDataView* view) { Qvx::connectSlotsByName(view, &controller); }
    QStringList logLines()
    {
        QStringList out;
        for (const Qvx::Recorded& entry : recorder_.recorder->taken())
            out << entry.channel + QLatin1Char(' ') + entry.message;
        return out;
    }

    DataUtilsTest::TextureSetDocument doc;
    Qvx::K7AppState* state = nullptr;
    Object fill;
    Qvx::DataController controller { nullptr };

private:
    Qvx::ScopedMessageHandler handler_;
    Qvx::GlobalRecorder recorder_;
};

} // namespace ViewsTest
