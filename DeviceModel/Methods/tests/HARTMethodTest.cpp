#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/BuiltInAbortException.h"
#include "DeviceModel/MethodExceptions.h"
#include "DeviceModel/Methods/tests/MethodTestSupport.h"
#include "DeviceModel/tests/HartTestDoubles.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {
constexpr LONG PAGE = CBuiltInLibraryBase::NOTIFY_METHOD_PAGE;
} // namespace

// HART methods whose built-ins talk to the scripted device; commands 1, 35 and 48 are declared.
class HARTMethods : public MethodFixture {
protected:
    HARTMethods() {
        texts.AddText(L"ERROR_TEXT_516", L"Unknown error");
        texts.AddText(L"DISPLAY_RESPONSE_STATUS", L"Response");
        texts.AddText(L"RC_TOO_LARGE", L"Value too large");
        online.Add(new CUInt8Parameter(&online, 0, L"device_status"), 0);
        service.SetHartAccess(&access);
        service.SetRetryPause([](DWORD) {});
        for (LONG number : {1, 35, 48}) {
            auto command = std::make_unique<CHARTCommand>(number);
            command->AddResponseCode(std::make_unique<CHARTResponseCode>(0, 0, L"success", L""));
            if (number == 35)
                command->AddResponseCode(std::make_unique<CHARTResponseCode>(3, 1, L"RC_TOO_LARGE", L""));
            service.GetCommandAssembler()->AddCommand(std::move(command), number);
        }
        environment.m_pCommunication = &service;
    }

    // Runs the body as method 1 and reports the code of the HART abort that left it, if any.
    std::optional<LONG> RunCatchingAbort(std::function<void(CLambdaMethod&)> body) {
        std::optional<LONG> code;
        AddMethod(1, [&](CLambdaMethod& self) {
            try {
                body(self);
            } catch (const CBuiltInAbortException& e) {
                code = e.m_code;
                abortText = e.m_text;
                throw;
            }
        });
        Start(1, L"");
        EXPECT_TRUE(WaitForEnd());
        return code;
    }

    CRecordingDTMBase dtm;
    CRecordingUserDialog dialog;
    CRecordingUIManager serviceUi;
    CScriptedHartAccess access;
    CHARTCommunicationService service{registry, &services, &dtm, &dialog, &serviceUi};
    std::wstring abortText;
};

TEST_F(HARTMethods, AbortsReachTheBodyAndRunTheAbortList) {
    CLambdaMethod* cleanup = AddMethod(2, nullptr);
    const struct {
        const char* name;
        CHARTStatus reply;
        bool hartService;
        bool deviceConnected;
        bool moreStatus;
        LONG code;
        const wchar_t* text;
    } cases[] = {
        {"device status 0x80", CHARTStatus(0x80, STATUS_RESPONSE_CODE, 0), true, true, false, 5,
         L"Unknown error"},
        {"communication status", CHARTStatus(0, STATUS_COMMUNICATION, 0x10), true, true, false, 5,
         L"Unknown error"},
        {"no HART service", CHARTStatus(), false, true, false, 1, L"Wrong communication protocol selected"},
        {"wrong device", CHARTStatus(), true, false, true, 4, L"Wrong device or no device available"},
    };
    int cleanups = 0;
    for (const auto& c : cases) {
        access.replies.clear();
        access.exchanges.clear();
        access.Answer(L"", c.reply);
        environment.m_pCommunication = c.hartService ? &service : nullptr;
        identification.connected = c.deviceConnected;
        std::array<BYTE, 3> status{};
        const std::optional<LONG> code = RunCatchingAbort([&](CLambdaMethod& self) {
            self.AddAbortMethod(cleanup);
            if (c.moreStatus)
                self.Library().GetMoreStatus(status.data(), nullptr);
            else
                self.Library().Send(CCommandIdentifier(1, 0), status.data());
        });
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(abortText, c.text) << c.name;
        EXPECT_EQ(cleanup->runs, ++cleanups) << c.name;
        if (!c.hartService || !c.deviceConnected) {
            EXPECT_TRUE(access.exchanges.empty()) << c.name;
        }
    }
}

TEST_F(HARTMethods, ClearedMasksStayClearedForTheNextRun) {
    access.defaultReply = CScriptedHartAccess::Reply{L"", CHARTStatus(0x80, STATUS_RESPONSE_CODE, 0x40)};
    int run = 0;
    int sent = 0;
    std::array<BYTE, 3> status{};
    AddMethod(1, [&](CLambdaMethod& self) {
        if (++run == 1) {
            self.GetMasks()->IgnoreAllDeviceStatus();
            self.GetMasks()->IgnoreAllResponseCodes();
        }
        self.Library().Send(CCommandIdentifier(1, 0), status.data());
        ++sent;
    });
    for (int i = 0; i < 2; ++i) {
        Start(1, L"");
        ASSERT_TRUE(WaitForEnd());
    }
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(status, (std::array<BYTE, 3>{0x40, 0x40, 0x80}));
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{1, 1}));
}

TEST_F(HARTMethods, StatusPagesWaitForOKOrACancel) {
    auto* bits = new CBitEnum8Parameter(&online, 5, L"status");
    online.Add(bits, 5);
    bits->AddPossibleValue(0x01, L"BIT_1", L"");
    texts.AddText(L"BIT_1", L"one");
    int shown = 0;
    bool cancelled = false;
    AddMethod(1, [&](CLambdaMethod& self) {
        self.Library().DisplayResponseStatus(35, 3);
        ++shown;
        try {
            self.Library().DisplayXmtrStatus(5, 0x01);
        } catch (const cancel_exception&) {
            cancelled = true;
        }
    });
    Start(1);
    const std::wstring response = AnswerPage(1, Clicked(L"ok"));
    const std::wstring xmtr = ui.WaitFor(PAGE, 2);
    operations.CancelMethod();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(cancelled);
    const struct {
        const std::wstring& page;
        const wchar_t* message;
    } cases[] = {{response, L"Response: Value too large"}, {xmtr, L"one\r\n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PageAttribute(c.page, L"//FdtCaptionControl", L"label"), L"Zero trim");
        EXPECT_EQ(PageAttribute(c.page, L"//FdtStaticTextControl", L"controlId"), L"2");
        EXPECT_EQ(PageAttribute(c.page, L"//FdtStaticTextControl/OverwriteSize", L"controlWidth"), L"400");
        EXPECT_EQ(PageAttribute(c.page, L"//FdtStaticTextControl/OverwriteSize", L"controlHeight"), L"100");
        EXPECT_EQ(PageCount(c.page, L"//FdtButtonControl"), 1);
        EXPECT_EQ(PageAttribute(c.page, L"//FdtButtonControl[@tag='ok']", L"controlId"), L"3");
        EXPECT_EQ(PageAttribute(c.page, L"//FdtButtonControl[@tag='ok']", L"groupType"), L"1");
        EXPECT_EQ(PageAttribute(c.page, L"/MethodPage/ControlData", L"label"), c.message);
        EXPECT_EQ(PageAttribute(c.page, L"/MethodPage/Response", L"clicked"), L"ok");
    }
}

TEST_F(HARTMethods, XmtrStatusOfAnUnknownParameterFailsTheRun) {
    CLambdaMethod* cleanup = AddMethod(2, nullptr);
    AddMethod(1, [cleanup](CLambdaMethod& self) {
        self.AddAbortMethod(cleanup);
        self.Library().DisplayXmtrStatus(99, 1);
    });
    Start(1, L"");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(cleanup->runs, 1);
    EXPECT_TRUE(ui.Of(PAGE).empty());
    EXPECT_EQ(Logged(L"The method method1 failed.").size(), 1u);
}
