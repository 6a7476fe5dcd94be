#include "DTMSpecific/tests/FullLayer.h"
#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"
#include "DeviceModel/Parameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

namespace {

// Any subclass is described through the DOM, which the text written without it must equal.
class CDomDescriptionBuilder : public CParameterDescriptionBuilder {
public:
    using CParameterDescriptionBuilder::CParameterDescriptionBuilder;
};

std::atomic<LONGLONG> g_secondsAhead{0};
LONGLONG ClockAhead() {
    return static_cast<LONGLONG>(std::time(nullptr)) + g_secondsAhead.load();
}

class ParameterDescriptions : public FullLayer {
protected:
    ParameterDescriptions() { CParameterBase::SetClock(&ClockAhead); }
    ~ParameterDescriptions() override {
        CParameterBase::SetClock(nullptr);
        g_secondsAhead = 0;
    }

    // Every description of the store, both ways, editable or not; the number compared.
    size_t CompareAll(CVirtualMemory& store, const char* stage) {
        CParameterDescriptionBuilder text(&store);
        CDomDescriptionBuilder dom(&store);
        size_t compared = 0;
        for (LONG id = 0; id <= 70000; ++id) {
            if (!store.Contains(id))
                continue;
            for (const bool editable : {true, false}) {
                const std::wstring written = text.GetParameterDescription(id, editable);
                EXPECT_EQ(dom.GetParameterDescription(id, editable), written)
                    << stage << ", id " << id << (editable ? "" : ", not editable");
                EXPECT_NE(L"<ControlData />", written) << stage << ", id " << id;
            }
            ++compared;
        }
        return compared;
    }
};

TEST_F(ParameterDescriptions, TextWithoutTheDomEqualsTheDomForEveryParameterOfBothStores) {
    StartModel();
    CVirtualMemory* offline = Store(CParameters::OFFLINE_STORE);
    CVirtualMemory* online = Store(CParameters::ONLINE_STORE);
    ASSERT_NE(offline, nullptr);
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(135u, CompareAll(*offline, "offline"));
    EXPECT_EQ(135u, CompareAll(*online, "online, fresh"));
    g_secondsAhead = 100;
    CompareAll(*online, "online, outdated");
    for (LONG id = 0; id <= 70000; ++id) {
        if (CPrimitiveParameter* parameter =
                online->Contains(id) ? dynamic_cast<CPrimitiveParameter*>(online->GetParameter(id)) : nullptr)
            parameter->SetValueValid(false);
    }
    CompareAll(*online, "online, invalid");
    for (const auto& e : log.Entries())
        EXPECT_NE(e.level, 1) << text::ToUtf8(e.location) << " " << text::ToUtf8(e.message);
}

} // namespace
