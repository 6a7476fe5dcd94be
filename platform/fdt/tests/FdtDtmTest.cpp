// Another DTM's parameter interface crosses apartments; the built-in channel dictionary holds a
// DTM's channel objects by position and by id.
#include "platform/fdt/FdtDtm.h"

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Proxy.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = 20000;

std::wstring Text(BSTR value) {
    return value ? std::wstring(value) : std::wstring();
}

class COtherDtm : public CComObjectBase<COtherDtm, IDtmParameter> {
public:
    HRESULT GetParameters(BSTR path, BSTR* xml) override {
        thread = GetCurrentThreadId();
        calls.push_back(L"Get " + Text(path));
        *xml = SysAllocString(L"<FDT/>");
        return S_OK;
    }
    HRESULT SetParameters(BSTR path, BSTR xml, VARIANT_BOOL* result) override {
        thread = GetCurrentThreadId();
        calls.push_back(L"Set " + Text(path) + L" " + Text(xml));
        *result = VARIANT_FALSE;
        return S_FALSE;
    }
    std::vector<std::wstring> calls;
    DWORD thread = 0;
};

// A single-threaded apartment owning one COtherDtm, registered in the global interface table.
class COtherApartment {
public:
    COtherApartment() {
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this] {
            m_threadId = GetCurrentThreadId();
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            {
                CComPtr<COtherDtm> dtm = MakeComObject<COtherDtm>();
                m_dtm = dtm;
                com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(static_cast<IDtmParameter*>(dtm.p),
                                                                          IID_IDtmParameter, &m_cookie);
                SetEvent(m_ready);
                MSG msg;
                while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                    DispatchMessageW(&msg);
                com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(m_cookie);
            }
            CoUninitialize();
        });
        EXPECT_EQ(WaitForSingleObject(m_ready, kTimeoutMs), WAIT_OBJECT_0);
    }
    ~COtherApartment() {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_ready);
    }
    DWORD Cookie() const { return m_cookie; }
    DWORD ThreadId() const { return m_threadId; }
    COtherDtm& Dtm() { return *m_dtm; }

private:
    HANDLE m_ready = nullptr;
    std::thread m_thread;
    DWORD m_threadId = 0;
    DWORD m_cookie = 0;
    COtherDtm* m_dtm = nullptr;
};

// A small channel object; counts its own destruction.
class CTestChannel : public CComObjectBase<CTestChannel, IFdtChannel> {
public:
    CTestChannel(std::wstring path, int* destroyed = nullptr)
        : m_path(std::move(path)), m_destroyed(destroyed) {}
    ~CTestChannel() override {
        if (m_destroyed)
            ++*m_destroyed;
    }
    HRESULT GetChannelPath(BSTR* path) override { return CComBSTR(m_path).CopyTo(path); }
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

private:
    std::wstring m_path;
    int* m_destroyed;
};

CComPtr<IChannelCollection> NewDictionary() {
    CComPtr<IChannelCollection> dictionary;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_ChannelCollection, nullptr, CLSCTX_ALL, IID_IChannelCollection,
                                     reinterpret_cast<void**>(&dictionary)));
    return dictionary;
}

// The channel path of the item under the key, or "E" with the result.
std::wstring PathAt(IChannelCollection* dictionary, const CComVariant& key) {
    CComPtr<IUnknown> item;
    HRESULT hr = dictionary->get_Item(key, &item);
    if (FAILED(hr))
        return item ? L"failed with an item" : L"E" + std::to_wstring(hr);
    CComPtr<IFdtChannel> channel;
    if (FAILED(item->QueryInterface(&channel)))
        return L"no channel";
    CComBSTR path;
    channel->GetChannelPath(&path);
    return path.str();
}

} // namespace

TEST(FdtDtm, ParameterCallsRunOnTheOtherDtmsThread) {
    COtherApartment other;
    CComPtr<IDtmParameter> parameters;
    ASSERT_EQ(S_OK, com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(
                        other.Cookie(), IID_IDtmParameter, reinterpret_cast<void**>(&parameters)));
    ASSERT_TRUE(com::IsProxy(parameters));
    CComBSTR path(L"FDT"), text;
    EXPECT_EQ(S_OK, parameters->GetParameters(path, &text));
    EXPECT_EQ(L"<FDT/>", text.str());
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(S_FALSE, parameters->SetParameters(path, CComBSTR(L"<x/>"), &result));
    EXPECT_EQ(VARIANT_FALSE, result);
    EXPECT_EQ(other.ThreadId(), other.Dtm().thread);
    EXPECT_EQ((std::vector<std::wstring>{L"Get FDT", L"Set FDT <x/>"}), other.Dtm().calls);
}

TEST(FdtDtm, DictionaryItemsByPositionAndById) {
    CComPtr<IChannelCollection> dictionary = NewDictionary();
    ASSERT_TRUE(dictionary);
    LONG count = -1;
    EXPECT_EQ(S_OK, dictionary->get_Count(&count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(S_OK, dictionary->Add(CComBSTR(L"a"), MakeComObject<CTestChannel>(L"dtm/a")));
    EXPECT_EQ(S_OK, dictionary->Add(CComBSTR(L"b"), MakeComObject<CTestChannel>(L"dtm/b")));
    EXPECT_EQ(E_INVALIDARG, dictionary->Add(CComBSTR(L"a"), MakeComObject<CTestChannel>(L"dtm/other")));
    EXPECT_EQ(E_POINTER, dictionary->Add(CComBSTR(L"c"), nullptr));
    EXPECT_EQ(S_OK, dictionary->get_Count(&count));
    EXPECT_EQ(2, count);

    const std::wstring notFound = L"E" + std::to_wstring(E_INVALIDARG);
    const struct {
        CComVariant key;
        std::wstring path;
    } cases[] = {
        {CComVariant(1), L"dtm/a"},    {CComVariant(2), L"dtm/b"},   {CComVariant(0), notFound},
        {CComVariant(3), notFound},    {CComVariant(-1), notFound},  {CComVariant(L"b"), L"dtm/b"},
        {CComVariant(L"B"), notFound}, {CComVariant(L""), notFound}, {CComVariant(2.0), notFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.path, PathAt(dictionary, c.key)) << c.key.vt;
    CComVariant shortPosition;
    shortPosition.vt = VT_I2;
    shortPosition.iVal = 2;
    EXPECT_EQ(L"dtm/b", PathAt(dictionary, shortPosition));
}

TEST(FdtDtm, RemoveAllReleasesTheChannels) {
    int destroyed = 0;
    CComPtr<IChannelCollection> dictionary = NewDictionary();
    ASSERT_TRUE(dictionary);
    dictionary->Add(CComBSTR(L"a"), MakeComObject<CTestChannel>(L"a", &destroyed));
    dictionary->Add(CComBSTR(L"b"), MakeComObject<CTestChannel>(L"b", &destroyed));
    EXPECT_EQ(S_OK, dictionary->RemoveAll());
    EXPECT_EQ(2, destroyed);
    LONG count = -1;
    dictionary->get_Count(&count);
    EXPECT_EQ(0, count);
    dictionary->Add(CComBSTR(L"a"), MakeComObject<CTestChannel>(L"a", &destroyed));
    dictionary = nullptr;
    EXPECT_EQ(3, destroyed);
}
