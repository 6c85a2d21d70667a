#pragma once

#include "Fixtures.h"
#include "data/src/DataContext.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Fixture {

// Records every notification as "flag:member" (member empty when none).
class Recorder : public Qvx::BaseListener
{
public:
    explicit Recorder(Qvx::DataContext* context, int32_t group = 1, std::vector<std::string>* shared = nullptr)
        : BaseListener(context, group)
        , log(shared ? *shared : own)
    {
    }
    void onNotification(uint32_t flags, const Qvx::Object&, const Qvx::DataMemberType* member) override
    {
        log.push_back(std::to_string(flags) + ":" + (member ? member->name : std::string()));
        if (onCall)
            onCall(flags);
    }
    std::vector<std::string> own;
    std::vector<std::string>& log;
    std::function<void(uint32_t)> onCall;
};

// Runs `operation` and answers the DataException text, or "" when nothing was thrown.
inline std::string errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const Qvx::DataException& e) {
        return e.what();
    }
    return "";
}

class ContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerFixtures();
        root = context.createObject("FixObject");
        context.setRoot(root);
    }

    Qvx::Object newChild(int32_t count, const char* className = "FixChild")
    {
        Qvx::Object child = context.createObject(className);
        child.setPrimitive("count", Qvx::Primitive(count));
        return child;
    }

    Qvx::Struct newItem(const char* label)
    {
        Qvx::Struct item = context.createStruct("FixStruct");
        item.setPrimitive("label", Qvx::Primitive(label));
        return item;
    }

    Qvx::DataContext context;
    Qvx::Object root;
};

} // namespace Fixture
