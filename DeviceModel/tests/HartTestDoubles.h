// Doubles for the HART command layer's neighbours: a scripted HART access object, the DTM base's
// notification and status, user dialogs; and a fixture with an online store in a registry.
#pragma once

#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/HARTCommunicationService.h"
#include "DeviceModel/HartAccessInterfaces.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DeviceModelTestDoubles.h"
#include "common/BaseException.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Answers each exchange with the next scripted reply. Without one it behaves like a lost response
// whose wait timed out: CBaseException 568, at once, so no test waits for a real time-out.
class CScriptedHartAccess : public IHartAccess {
public:
    struct Reply {
        std::wstring data;
        CHARTStatus status;
    };
    struct Exchange {
        BYTE command;
        std::wstring request;
    };

    CScriptedHartAccess& Answer(const std::wstring& data, CHARTStatus status = CHARTStatus()) {
        replies.push_back({data, status});
        return *this;
    }
    CScriptedHartAccess& AnswerCode(BYTE code, const std::wstring& data = std::wstring(),
                                    BYTE deviceStatus = 0) {
        return Answer(data, CHARTStatus(deviceStatus, STATUS_RESPONSE_CODE, code));
    }

    bool ObtainOwnership(DWORD timeoutMs) override {
        ownershipTimeouts.push_back(timeoutMs);
        if (!ownershipAvailable)
            return false;
        EXPECT_FALSE(held) << "ownership taken twice";
        held = true;
        return true;
    }
    void ReleaseOwnership() override {
        EXPECT_TRUE(held) << "ownership released without being held";
        held = false;
    }
    bool IsConnected() override { return connected; }
    void Reconnect() override {
        ++reconnects;
        if (!reconnectSucceeds)
            throw CBaseException(L"IHartAccess::Reconnect", ERR_NO_CONNECTION, std::wstring());
        connected = true;
    }
    std::wstring DataExchange(BYTE command, const std::wstring& request, CHARTStatus& status) override {
        EXPECT_TRUE(held) << "exchange without the ownership";
        exchanges.push_back({command, request});
        if (onExchange)
            onExchange(command);
        if (replies.empty()) {
            if (!defaultReply)
                throw CBaseException(L"IHartAccess::DataExchange", ERR_NO_RESPONSE, L"WAIT_TIMEOUT");
            status = defaultReply->status;
            return defaultReply->data;
        }
        Reply reply = replies.front();
        replies.pop_front();
        status = reply.status;
        return reply.data;
    }

    std::vector<BYTE> Commands() const {
        std::vector<BYTE> commands;
        for (const auto& e : exchanges)
            commands.push_back(e.command);
        return commands;
    }

    std::deque<Reply> replies;
    std::optional<Reply> defaultReply;
    std::vector<Exchange> exchanges;
    std::vector<DWORD> ownershipTimeouts;
    std::function<void(BYTE)> onExchange;
    bool ownershipAvailable = true;
    bool held = false;
    bool connected = true;
    bool reconnectSucceeds = true;
    int reconnects = 0;
};

class CRecordingDTMBase : public CNullDTMNotification, public CNullDTMStatus {
public:
    void SignalError(const std::wstring& text) override { errors.push_back(text); }
    void SetModifiedInDevice(bool modified) override { modifiedInDevice.push_back(modified); }

    std::vector<std::wstring> errors;
    std::vector<bool> modifiedInDevice;
};

class CRecordingUserDialog : public IUserDialog {
public:
    struct Shown {
        LONG type;
        std::wstring title;
        std::wstring text;
        LONG buttons;
        LONG defaultButton;
    };
    LONG ShowDialog(LONG type, const std::wstring& title, const std::wstring& text, LONG buttons,
                    LONG defaultButton) override {
        if (onShow)
            onShow();
        shown.push_back({type, title, text, buttons, defaultButton});
        return 4;
    }
    std::vector<Shown> shown;
    std::function<void()> onShow;
};

// An online store (2) in a registry, with device_status (id 0) declared, the HART service over the
// scripted access object and instant busy pauses.
class HartFixture : public ::testing::Test {
protected:
    static constexpr const wchar_t* Key = L"Sorrelin.KorvanePyrel1Ctrl";

    HartFixture() {
        texts.AddText(L"COMMUNICATION_SERVICE_ERROR_COMM_SYNC", L"Communication failed");
        texts.AddText(L"COMMUNICATION_HART_RETRIES_EXCEEDED", L"Command %d/%d: device stays busy");
        texts.AddText(L"HART_COMMUNICATION_SERVICE_RESPONSE_CODE_MESSAGE", L"Command %d/%d answered %d: %s");
        texts.AddText(L"RESPONSE_CODE", L"Response code");
        texts.AddText(L"COMMUNICATION_SERVICE_ERROR_READING_PARAM", L"Cannot read %s");
        texts.AddText(L"ERROR_WRITING_PARAM", L"Cannot write %s");
        texts.AddText(L"COMMUNICATION_SERVICE_PARAM_NOT_EXIST", L"Parameter %d does not exist");
        texts.AddText(L"DEVICE_COMMUNICATION_ERROR", L"Device communication error");
        texts.AddText(L"COMMAND_SELECTOR_NO_COMMAND_READ", L"No read command");
        texts.AddText(L"COMMAND_SELECTOR_NO_COMMAND_WRITE", L"No write command");
        registry.AddStore(&store, CParameters::ONLINE_STORE);
        registry.SelectStore(CParameters::ONLINE_STORE);
        store.SetUIManager(&ui);
        store.AddNotificationKey(Key);
        Declare<CUInt8Parameter>(0);
        service.SetHartAccess(&access);
        service.SetRetryPause([this](DWORD ms) { pauses.push_back(ms); });
    }

    template <class P> P* Declare(LONG id) {
        auto* parameter = new P(&store, id, L"p" + std::to_wstring(id));
        store.Add(parameter, id);
        parameter->SetLabel(L"label_" + std::to_wstring(id));
        texts.AddText(L"label_" + std::to_wstring(id), L"Label " + std::to_wstring(id));
        return parameter;
    }
    CPrimitiveParameter* Parameter(LONG id) { return store.GetPrimitiveParameter(id); }

    // A command with code 0 (type 0) defined command-wide.
    CHARTCommand* AddCommand(LONG number) {
        auto command = std::make_unique<CHARTCommand>(number);
        CHARTCommand* raw = command.get();
        service.GetCommandAssembler()->AddCommand(std::move(command), number);
        raw->AddResponseCode(std::make_unique<CHARTResponseCode>(0, 0, L"success", L""));
        return raw;
    }
    CHARTTransaction* Transaction0(CHARTCommand* command) {
        return static_cast<CHARTTransaction*>(command->GetTransaction(0));
    }
    CCommandSelector& Selector() { return *service.GetCommandSelector(); }

    // The notifications sent to all controls (id, data), in order.
    std::vector<std::pair<LONG, std::wstring>> Broadcasts(LONG id) const {
        std::vector<std::pair<LONG, std::wstring>> found;
        for (const auto& n : ui.notifications)
            if (n.key == L"*" && n.id == id)
                found.emplace_back(n.id, n.data);
        return found;
    }
    size_t CountStoreEvents(LONG event, LONG parameterId) const {
        size_t count = 0;
        for (const auto& n : ui.notifications)
            count += (n.key == Key && n.id == event && n.data == std::to_wstring(parameterId)) ? 1 : 0;
        return count;
    }
    // Device-model entries carry the model's category.
    std::vector<LogEntry> ModelEntries(const std::wstring& message) { return log.Entries(message); }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CRecordingUIManager ui;
    CRecordingDTMBase dtm;
    CRecordingUserDialog dialog;
    CScriptedHartAccess access;
    CParameters registry;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    CHARTCommunicationService service{registry, &services, &dtm, &dialog, &ui};
    std::vector<DWORD> pauses;
};
