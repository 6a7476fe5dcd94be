// The device model started with the complete generated layer over a scripted HART device, with the
// shipped language file, and a scripted user that recognises method pages by their texts.
#pragma once

#include "DTMSpecific/GeneratedLayer.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/Descriptions/DescriptionServices.h"
#include "DeviceModel/HARTDeviceModel.h"
#include "DeviceModel/MethodStore.h"
#include "DeviceModel/Methods/HARTMethodBase.h"
#include "DeviceModel/OperationsEntry.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "common/LanguageSupportImpl.h"
#include "common/NamespaceManager.h"
#include "common/Paths.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/tests/TestServices.h"
#include "platform/base/Text.h"
#include "platform/com/Bstr.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr auto kFullLayerTimeout = std::chrono::seconds(20);
constexpr const wchar_t* kFullLayerCaller = L"Sorrelin.KorvanePyrel1Ctrl";

// Every notification, in order; a test thread waits for the n-th.
class CPageRecorder : public IUIManager {
public:
    void NotifyAll(LONG id, const std::wstring& data) override { Add(id, data); }
    void NotifyControl(const std::wstring&, LONG id, const std::wstring& data) override { Add(id, data); }

    // False after the time-out.
    bool Wait(size_t index, LONG& id, std::wstring& data) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, kFullLayerTimeout, [&] { return m_items.size() > index; }))
            return false;
        id = m_items[index].first;
        data = m_items[index].second;
        return true;
    }

private:
    void Add(LONG id, const std::wstring& data) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_items.emplace_back(id, data);
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<LONG, std::wstring>> m_items;
};

class CFullLayerDTMBase : public CNullDTMBase {
public:
    IUIManager* GetUIManager() override { return uiManager; }

    IUIManager* uiManager = nullptr;
};

// The language file the build puts beside the test, installed for one scope.
class CShippedLanguage {
public:
    CShippedLanguage() {
        m_language.SetLanguageFromFile(JoinPath(GetModuleDirectory(nullptr), L".\\NLS\\Language.xml"),
                                       L"1033", false);
        m_previous = services_for_test::OverrideLanguageSupport(&m_language);
    }
    ~CShippedLanguage() { services_for_test::OverrideLanguageSupport(m_previous); }
    CLanguageSupport& Get() { return m_language; }

private:
    CLanguageSupportImpl m_language;
    CLanguageSupport* m_previous = nullptr;
};

// Lets each DELAY run only once the user has seen its page, so that the method never runs ahead of
// the script.
class CDelayGate {
public:
    void Pass() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_passes;
        }
        m_changed.notify_all();
    }
    // False after the time-out.
    bool Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, kFullLayerTimeout, [this] { return m_passes > 0; }))
            return false;
        --m_passes;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_passes = 0;
};

// A DELAY whose seconds pass at once when the gate lets it: all its ticks run inside Start.
class CInstantDelayTimer : public IDelayTimer {
public:
    explicit CInstantDelayTimer(std::shared_ptr<CDelayGate> gate) : m_gate(std::move(gate)) {}
    bool Start(std::function<void()> tick) override {
        EXPECT_TRUE(m_gate->Wait()) << "the user never saw the delay page";
        for (int i = 0; i < 1000; ++i)
            tick();
        return true;
    }
    void Stop() override {}

private:
    std::shared_ptr<CDelayGate> m_gate;
};

// The model as the DTM starts it, with the generated layer handed in.
class FullLayer : public ::testing::Test {
protected:
    void StartModel() {
        dtm.uiManager = &ui;
        model.InitializeFromBaseLibrary(&dtm, &access, 1, nullptr, L"Calderis.KorvanePyrel1Ctrl",
                                        kFullLayerCaller);
    }
    CVirtualMemory* Store(LONG id) {
        return dynamic_cast<CVirtualMemory*>(model.GetParameters()->GetStore(id));
    }
    CMethodStore* Methods() { return model.GetOperations()->GetMethodStore(); }

    CShippedLanguage language;
    CRecordingLogger log;
    CPageRecorder ui;
    CDescriptionServices factory;
    CGeneratedLayer layer;
    CFullLayerDTMBase dtm;
    CScriptedHartAccess access;
    CHARTDeviceModel model{&factory, &layer};
};

// What the scripted user sees on one page.
enum class PageKind { Start, Delay, Acknowledge, Message, Select, Edit };

struct ShownPage {
    PageKind kind;
    std::wstring text;
    std::wstring xml;
};

// One page the user expects and how he answers it: OK, Cancel, an option index or an entered value.
struct UserStep {
    PageKind kind;
    std::wstring key; // "=" and a text: that text itself
    std::wstring answer;
    LONG seconds = -1; // of a delay page; -1: any
};

inline UserStep Ack(const std::wstring& key, const std::wstring& answer = L"ok") {
    return {PageKind::Acknowledge, key, answer};
}
inline UserStep Msg(const std::wstring& key, const std::wstring& answer = L"ok") {
    return {PageKind::Message, key, answer};
}
inline UserStep Wait(const std::wstring& key, LONG seconds) {
    return {PageKind::Delay, key, std::wstring(), seconds};
}
inline UserStep Pick(const std::wstring& key, int option) {
    return {PageKind::Select, key, std::to_wstring(option)};
}
inline UserStep Enter(const std::wstring& key, const std::wstring& value) {
    return {PageKind::Edit, key, value};
}
inline UserStep CancelOn(PageKind kind, const std::wstring& key) {
    return {kind, key, L"cancel"};
}
// On this delay page the user interface cancels the method, which ends the delay at its first tick.
inline UserStep CancelMethodOn(const std::wstring& key, LONG seconds) {
    return {PageKind::Delay, key, L"cancel method", seconds};
}

inline const char* KindName(PageKind kind) {
    static const char* const names[] = {"start", "delay", "acknowledge", "message", "select", "edit"};
    return names[static_cast<int>(kind)];
}

// Reads method pages of one run in order and answers them from a script.
class CScriptedUser {
public:
    // Reads from the notification after the seen ones, and counts on.
    CScriptedUser(CPageRecorder& ui, COperations& operations, CDelayGate& delays, size_t& seen)
        : m_ui(ui), m_operations(operations), m_delays(delays), m_next(seen) {}

    // Plays the script until the run ends; each deviation becomes a test failure. Pages beyond the
    // script are cancelled (delays run out by themselves).
    std::vector<ShownPage> Play(const std::vector<UserStep>& script) {
        std::vector<ShownPage> shown;
        size_t step = 0;
        LONG lastDelaySeconds = -1;
        std::wstring lastDelayText;
        for (;;) {
            LONG id = 0;
            std::wstring data;
            if (!m_ui.Wait(m_next++, id, data)) {
                ADD_FAILURE() << "the run did not end; " << shown.size() << " pages shown";
                m_operations.CancelMethod();
                return shown;
            }
            if (id == 5001)
                break;
            if (id != 5000)
                continue;
            ShownPage page = Classify(data);
            if (page.kind == PageKind::Delay) {
                const LONG seconds = DelaySeconds(page.text);
                const std::wstring message = page.text.substr(0, page.text.rfind(L"\nDelay for "));
                // The countdown of the same delay.
                if (message == lastDelayText && seconds < lastDelaySeconds) {
                    lastDelaySeconds = seconds;
                    continue;
                }
                lastDelayText = message;
                lastDelaySeconds = seconds;
                page.text = message;
                page.xml = std::to_wstring(seconds);
                // A cancel asked for on this page must be there before its first tick.
                if (step < script.size() && script[step].answer == L"cancel method")
                    m_operations.CancelMethod();
                m_delays.Pass();
            } else {
                lastDelayText.clear();
            }
            if (page.kind == PageKind::Start) {
                m_operations.SetMethodResponse(L"<Response clicked='ok'/>");
                continue;
            }
            shown.push_back(page);
            if (step >= script.size()) {
                ADD_FAILURE() << "unexpected " << KindName(page.kind) << " page: " << text::ToUtf8(page.text);
                if (page.kind != PageKind::Delay)
                    m_operations.SetMethodResponse(L"<Response clicked='cancel'/>");
                continue;
            }
            const UserStep& s = script[step++];
            const std::wstring expected = Expected(s.key);
            const bool matches = page.kind == s.kind && page.text.find(expected) != std::wstring::npos &&
                                 (s.seconds < 0 || std::to_wstring(s.seconds) == page.xml);
            EXPECT_TRUE(matches) << "step " << step << ": expected " << KindName(s.kind) << " '"
                                 << text::ToUtf8(s.key) << "' (" << s.seconds << " s), shown "
                                 << KindName(page.kind) << " '" << text::ToUtf8(page.text) << "' "
                                 << text::ToUtf8(page.xml);
            EXPECT_NE(page.text.rfind(L"##", 0), 0u) << text::ToUtf8(page.text);
            if (page.kind == PageKind::Delay)
                continue;
            if (!matches || s.answer == L"cancel") {
                m_operations.SetMethodResponse(L"<Response clicked='cancel'/>");
                continue;
            }
            m_operations.SetMethodResponse(Response(page, s));
        }
        EXPECT_EQ(step, script.size()) << "the run ended before the script";
        return shown;
    }

private:
    static std::wstring Expected(const std::wstring& key) {
        if (!key.empty() && key.front() == L'=')
            return key.substr(1);
        std::wstring text = GetText(key);
        // Embedded variables are expanded on the page; the text before them identifies it.
        return text.substr(0, text.find(L'%'));
    }
    static LONG DelaySeconds(const std::wstring& text) {
        const size_t at = text.rfind(L"\nDelay for ");
        return at == std::wstring::npos ? -1 : std::stol(text.substr(at + 11));
    }
    static CComPtr<IXMLDOMDocument2> Load(const std::wstring& xml) {
        return GetXMLLoader().LoadFromString(xml, false, GetNullNamespaceManager());
    }
    static long Count(const CComPtr<IXMLDOMDocument2>& document, const std::wstring& query) {
        CComPtr<IXMLDOMNodeList> nodes;
        CComBSTR text(query);
        long length = 0;
        if (SUCCEEDED(document->selectNodes(text, &nodes)) && nodes)
            nodes->get_length(&length);
        return length;
    }
    static std::wstring Attribute(const CComPtr<IXMLDOMDocument2>& document, const std::wstring& query,
                                  const std::wstring& name) {
        return CXMLUtilities::GetAttributeValue(document, query, name, false);
    }

    static ShownPage Classify(const std::wstring& xml) {
        CComPtr<IXMLDOMDocument2> document = Load(xml);
        ShownPage page{PageKind::Message, std::wstring(), xml};
        std::wstring texts;
        CComPtr<IXMLDOMNodeList> nodes;
        CComBSTR query(L"//@label");
        if (SUCCEEDED(document->selectNodes(query, &nodes)) && nodes) {
            long length = 0;
            nodes->get_length(&length);
            for (long i = 0; i < length; ++i) {
                CComPtr<IXMLDOMNode> node;
                nodes->get_item(i, &node);
                CComBSTR value;
                node->get_text(&value);
                if (value.m_str)
                    texts += std::wstring(value.m_str) + (i + 1 < length ? L"\n" : L"");
            }
        }
        page.text = Attribute(document, L"/MethodPage/ControlData", L"label");
        if (page.text.empty())
            page.text = texts;
        const bool hasCancel = Count(document, L"//FdtButtonControl[@tag='cancel']") != 0;
        const bool hasOk = Count(document, L"//FdtButtonControl[@tag='ok']") != 0;
        if (xml.find(GetText(L"METHOD_START_SCREEN_NOTE")) != std::wstring::npos)
            page.kind = PageKind::Start;
        else if (page.text.find(L"\nDelay for ") != std::wstring::npos)
            page.kind = PageKind::Delay;
        else if (Count(document, L"//FdtComboBoxControl") != 0)
            page.kind = PageKind::Select;
        else if (!Attribute(document, L"/MethodPage/Response/Value", L"tag").empty())
            page.kind = PageKind::Edit;
        else if (hasOk && hasCancel)
            page.kind = PageKind::Acknowledge;
        if (page.kind == PageKind::Select || page.kind == PageKind::Edit)
            page.text = texts;
        return page;
    }

    static std::wstring Response(const ShownPage& page, const UserStep& s) {
        if (page.kind != PageKind::Select && page.kind != PageKind::Edit)
            return L"<Response clicked='" + s.answer + L"'/>";
        CComPtr<IXMLDOMDocument2> document = Load(page.xml);
        const std::wstring tag = Attribute(document, L"/MethodPage/Response/Value", L"tag");
        return L"<Response clicked='ok'><Value tag='" + tag + L"' value='" + s.answer + L"'/></Response>";
    }

    CPageRecorder& m_ui;
    COperations& m_operations;
    CDelayGate& m_delays;
    size_t& m_next;
};

// The 4 bytes of a float in a HART reply, as hexadecimal text.
inline std::wstring HexFloat(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    wchar_t text[9];
    swprintf(text, 9, L"%08X", bits);
    return text;
}

inline std::wstring HexZeros(size_t bytes) {
    return std::wstring(2 * bytes, L'0');
}

// Runs one device method of the started model on a worker thread while the scripted user answers.
class DeviceMethodRun : public FullLayer {
protected:
    void SetUp() override {
        StartModel();
        for (LONG id = 20000; id <= 20023; ++id) {
            auto* method = dynamic_cast<CHARTMethodBase*>(Methods()->GetMethod(id));
            ASSERT_NE(method, nullptr);
            method->GetLibrary()->SetDelayTimerFactory(
                [gate = m_delays] { return std::make_unique<CInstantDelayTimer>(gate); });
            method->GetLibrary()->SetRetryPause([](DWORD) {});
        }
        access.exchanges.clear();
    }

    // The pages shown, after the run has ended.
    std::vector<ShownPage> Run(LONG id, const std::vector<UserStep>& script) {
        CScriptedUser user(ui, *model.GetOperations(), *m_delays, m_seen);
        std::thread worker([this, id] { model.GetOperations()->ExecuteMethod(id, kFullLayerCaller); });
        std::vector<ShownPage> shown = user.Play(script);
        worker.join();
        return shown;
    }

    std::vector<BYTE> Commands() const { return access.Commands(); }
    std::wstring Request(size_t exchange) const {
        return exchange < access.exchanges.size() ? access.exchanges[exchange].request : L"(none)";
    }
    // The requests of every exchange of a command, in order.
    std::vector<std::wstring> Requests(BYTE command) const {
        std::vector<std::wstring> requests;
        for (const auto& e : access.exchanges)
            if (e.command == command)
                requests.push_back(e.request);
        return requests;
    }

    // Command 214: both write protections as given.
    void AnswerProtection(BYTE software = 0, BYTE hardware = 0) {
        wchar_t text[5];
        swprintf(text, 5, L"%02X%02X", software, hardware);
        access.AnswerCode(0, text);
    }
    // Command 1: pressure and unit (kPa).
    void AnswerPressure(float pressure, BYTE code = 0) {
        access.AnswerCode(code, L"0C" + HexFloat(pressure));
    }
    // Command 14: the upper sensor limit.
    void AnswerSensor(float upperLimit) {
        access.AnswerCode(0, HexZeros(3) + L"0C" + HexFloat(upperLimit) + HexZeros(8));
    }
    // Command 15: transfer function and range.
    void AnswerRange(BYTE transfer, float upper, float lower) {
        wchar_t head[5];
        swprintf(head, 5, L"00%02X", transfer);
        access.AnswerCode(0, head + std::wstring(L"0C") + HexFloat(upper) + HexFloat(lower) + HexZeros(6));
    }

    // Command 2: loop current and percent of range.
    void AnswerOutput(float current, float percent) {
        access.AnswerCode(0, HexFloat(current) + HexFloat(percent));
    }

    static std::vector<UserStep> Join(std::vector<std::vector<UserStep>> parts) {
        std::vector<UserStep> all;
        for (auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    static UserStep ReturnToNormal() { return Msg(L"loop_may_be_returned_to_auto"); }

private:
    size_t m_seen = 0;
    std::shared_ptr<CDelayGate> m_delays = std::make_shared<CDelayGate>();
};
