/*
 * Puts itself into the K7AppState singleton on construction and sets null there on destruction, so
 * code under test that asks the application state for a shader fetcher gets this one, whose shader
 * queries all give empty answers.
 */
#pragma once

// A shader fetcher with fixed definitions that records what it is asked to import; registered with the
// application state for the life of the object.

#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/ResourceShaderFetcher.h"

#include <QVariantList>

namespace ExportTest {

class FakeShaderFetcher : public Qvx::ResourceShaderFetcher
{
public:
    explicit FakeShaderFetcher(QVariantMap definitions = {})
        : definitions_(std::move(definitions))
    {
        Qvx::K7AppState::instance()->setResourceShaderFetcher(this);
    }
    // Sets null, not whatever fetcher was there before, so two of these must not overlap: the end
    // of either one leaves none registered.
    ~FakeShaderFetcher() override { Qvx::K7AppState::instance()->setResourceShaderFetcher(nullptr); }

    QString shaderLabel(int) const override { return {}; }
    QString shaderUrl(int) const override { return {}; }
    QObject* tweaksDelegate(int) const override { return nullptr; }
    QUndoStack* shaderUndoStack(int) const override { return nullptr; }
    Qvx::Object shaderData(int) const override { return {}; }
    uint64_t shaderCount() const override { return 0; }
    // Appends the variant as one element, an invalid one included, so the size of the list is the
    // number of calls.
    void importDefinitions(const QVariant& definitions) override { imported << definitions; }
    QVariant definitions() const override { return definitions_; }
    void setShaderParametersWidget(QWidget*) override { }
    void setShaderResource(int, QObject*) override { }
    void setEnvironmentResource(QObject*) override { }
    QUrl environmentUrl() const override { return {}; }

    QVariantList imported;

private:
    QVariantMap definitions_;
};

} // namespace ExportTest
