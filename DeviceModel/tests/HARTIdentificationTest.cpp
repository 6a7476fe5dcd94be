#include "DeviceModel/HARTIdentificationService.h"
#include "DeviceModel/tests/HartTestDoubles.h"

class Identification : public ::testing::Test {
protected:
    Identification() { service.SetExpectedDeviceType(0x26, 0xE3, 0x07); }
    size_t Errors() {
        size_t count = 0;
        for (const auto& e : log.Entries())
            count += e.level == LOG_LEVEL_ERROR ? 1 : 0;
        return count;
    }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CScriptedHartAccess access;
    CHARTIdentificationService service{&access};
};

TEST_F(Identification, ComparesManufacturerTypeAndRevision) {
    struct Case {
        const wchar_t* reply;
        bool expected;
        size_t errors;
    };
    for (const Case& c : {Case{L"FE26E3050507020103", true, 0}, Case{L"0026E300FF07", true, 0},
                          Case{L"FE26E3050502", false, 0}, Case{L"FE27E3050507", false, 0},
                          Case{L"FE26E4050507", false, 0}, Case{L"", false, 0}, Case{L"FE26E30505", false, 1},
                          Case{L"FE27E30505", false, 1}, Case{L"FE11", false, 1}}) {
        access = CScriptedHartAccess();
        access.AnswerCode(0, c.reply);
        const size_t before = Errors();
        EXPECT_EQ(service.IsExpectedDeviceTypeConnected(), c.expected) << c.reply;
        EXPECT_EQ(Errors() - before, c.errors) << c.reply;
        ASSERT_EQ(access.exchanges.size(), 1u);
        EXPECT_EQ(access.exchanges[0].command, 0);
        EXPECT_EQ(access.exchanges[0].request, L"");
        EXPECT_FALSE(access.held);
    }
}

TEST_F(Identification, FailuresAnswerFalse) {
    access.ownershipAvailable = false;
    EXPECT_FALSE(service.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(access.ownershipTimeouts, std::vector<DWORD>{10000});
    EXPECT_EQ(Errors(), 1u);

    access = CScriptedHartAccess();
    access.connected = false;
    access.AnswerCode(0, L"FE26E3050507");
    EXPECT_TRUE(service.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(access.reconnects, 1);

    access = CScriptedHartAccess();
    access.connected = false;
    access.reconnectSucceeds = false;
    EXPECT_FALSE(service.IsExpectedDeviceTypeConnected());
    EXPECT_TRUE(access.exchanges.empty());
    EXPECT_FALSE(access.held);
    EXPECT_EQ(Errors(), 2u);

    CHARTIdentificationService detached(nullptr);
    EXPECT_FALSE(detached.IsExpectedDeviceTypeConnected());
}
