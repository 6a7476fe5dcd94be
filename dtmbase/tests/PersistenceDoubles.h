// Doubles of the base services for the persistence, dialog and event tests: a status with the
// data-set fields, a notification sink, scripted container services and the concrete core's hooks.
#pragma once

#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "dtmbase/communication/ContainerServices.h"
#include "dtmbase/DTMBaseCallback.h"
#include "dtmbase/documents/DeviceType.h"
#include "platform/com/Stream.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <mutex>
#include <string>
#include <vector>

namespace persisttest {

class CStatusDouble : public CNullDTMStatus {
public:
    LONG GetState() override { return state; }
    LONG GetDataSetState() override { return dataSetState; }
    void SetDataSetState(LONG value) override { dataSetState = value; }
    bool IsModifiedInDevice() override { return modifiedInDevice; }
    void SetModifiedInDevice(bool value) override { modifiedInDevice = value; }

    LONG state = 5;
    LONG dataSetState = 0;
    bool modifiedInDevice = false;
};

class CNotificationDouble : public CNullDTMNotification {
public:
    void SignalParameterChanged() override { ++parameterChanged; }
    bool SignalSaveRequest() override {
        ++saveRequests;
        if (onSaveRequest)
            onSaveRequest();
        return true;
    }

    std::atomic<int> parameterChanged{0};
    std::atomic<int> saveRequests{0};
    std::function<void()> onSaveRequest;
};

// Answers the user dialog, lock and unlock as scripted and counts the frame calls.
class CContainerDouble : public IContainerServices {
public:
    bool OpenActiveXRequest(const std::wstring&) override { return false; }
    bool CloseActiveXRequest(const std::wstring&, bool) override { return false; }
    bool LockDataSet() override {
        ++locks;
        if (onLock)
            onLock();
        return lockAnswer;
    }
    bool UnlockDataSet() override {
        ++unlocks;
        if (onUnlock)
            onUnlock();
        return unlockAnswer;
    }
    CComPtr<IUnknown> GetDTMForSystemTag(const std::wstring&) override { return {}; }
    bool ReleaseDTMForSystemTag(const std::wstring&) override { return false; }
    bool IsProtocolRequired(const std::wstring&, const std::wstring&) override { return false; }
    void GetLinkedDTMs(const std::wstring&, const std::wstring&, std::vector<std::wstring>&) override {}
    std::wstring UserDialog(const std::wstring& userMessage) override {
        std::lock_guard guard(m_mutex);
        messages.push_back(userMessage);
        return answer;
    }
    CComPtr<IFdtContainer> GetFdtContainer() override { return {}; }
    void GetChildren(const std::wstring&, std::vector<std::wstring>&) override {}
    void DeleteChild(const std::wstring&, const std::wstring&) override {}
    std::wstring CreateChild(const std::wstring&, const std::wstring&) override { return {}; }

    std::atomic<int> locks{0};
    std::atomic<int> unlocks{0};
    bool lockAnswer = true;
    bool unlockAnswer = true;
    // Run inside the frame call, on the caller's thread.
    std::function<void()> onLock;
    std::function<void()> onUnlock;
    std::wstring answer;
    std::vector<std::wstring> messages;

private:
    std::mutex m_mutex;
};

// The three hooks the persistence manager calls; the others answer their defaults.
class CHooksDouble : public IDTMBaseCallback {
public:
    void Callback_SetLanguage(const std::wstring&) override {}
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override {
        changes.push_back(L"supported?");
        return supported;
    }
    std::wstring Callback_GetVersionInfo() override { return {}; }
    void Callback_FillInformationDocument(CDTMInformationDocumentImpl&) override {}
    std::wstring Callback_GetInformationDocument() override { return {}; }
    void Callback_GetClassID(CLSID* classId) override { *classId = CLSID{}; }
    void Callback_ConfigureLogger() override {}
    void Callback_SetDeviceType(CDeviceType& deviceType) override {
        changes.push_back(L"set device type");
        if (onSetDeviceType)
            onSetDeviceType(deviceType);
    }
    std::wstring Callback_GetTag() override { return L"_tag_not_available"; }
    bool Callback_SetCommunication() override { return true; }
    bool Callback_PrepareToReleaseCommunication(bool*) override { return true; }
    bool Callback_ReleaseCommunication() override { return true; }
    bool Callback_PrepareToRelease() override { return true; }
    bool Callback_PrepareToDelete() override { return true; }
    bool Callback_ExecuteFunction(LONG, const std::wstring&, std::wstring&, bool*) override { return false; }
    void Callback_FillParameterDocument(CDTMParameterDocumentImpl&) override {}
    bool Callback_ApplyParameterDocument(CDTMParameterDocumentImpl&) override { return false; }
    void Callback_Reserved18(LONG, LONG, LONG) override {}
    void Callback_OnChange(LONG changeKind) override {
        changes.push_back(std::to_wstring(changeKind));
        if (throwOnChange)
            throw std::runtime_error("hook failed");
    }
    void Callback_GetFunctions(CComPtr<IXMLDOMDocument>, LONG) override {}
    void Callback_GetItem(const std::wstring&, VARIANT*) override {}
    bool Callback_SetItem(const std::wstring&, const VARIANT&) override { return true; }
    void Callback_OnChildParameterChanged(const std::wstring&) override {}
    bool Callback_Reserved24(LONG) override { return false; }
    bool Callback_Reserved25(LONG) override { return false; }
    std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType&, const std::wstring&) override {
        return {};
    }

    bool supported = true;
    bool throwOnChange = false;
    std::function<void(CDeviceType&)> onSetDeviceType;
    std::vector<std::wstring> changes;
};

// A part that cannot be read or written; never modified itself.
class CFailingPart : public IPersistence {
public:
    void ReadFromXML(const std::wstring&) override { throw std::runtime_error("part failed"); }
    std::wstring WriteToXML() override { throw std::runtime_error("part failed"); }
    bool IsDirty() override { return false; }
    void ClearDirty() override {}
};

inline CComPtr<IStream> MemoryStream(const std::vector<unsigned char>& bytes = {}) {
    CComPtr<IStream> stream;
    CreateMemoryStream(&stream);
    if (!bytes.empty()) {
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
    }
    return stream;
}

// Every byte of the stream, its position left where it was.
inline std::vector<unsigned char> BytesOf(IStream* stream) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER here{};
    stream->Seek(zero, STREAM_SEEK_CUR, &here);
    ULARGE_INTEGER end{};
    stream->Seek(zero, STREAM_SEEK_END, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<unsigned char> bytes(static_cast<size_t>(end.QuadPart));
    ULONG read = 0;
    if (!bytes.empty())
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(here.QuadPart);
    stream->Seek(back, STREAM_SEEK_SET, nullptr);
    return bytes;
}

// Builders of the expected stream bytes.
inline void PutDWORD(std::vector<unsigned char>& bytes, DWORD value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
inline void PutText(std::vector<unsigned char>& bytes, const std::wstring& text) {
    PutDWORD(bytes, static_cast<DWORD>(text.size() * 2));
    for (wchar_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
}

// Turns the saved slave address, one digit, into a letter: a data set whose slave-address part
// refuses its text. False when the stream holds no such address.
inline bool SpoilSlaveAddress(std::vector<unsigned char>& bytes, char digit) {
    const std::vector<unsigned char> address{
        's', 0, 's', 0, '=', 0, '\'', 0, static_cast<unsigned char>(digit), 0, '\'', 0};
    const auto at = std::search(bytes.begin(), bytes.end(), address.begin(), address.end());
    if (at == bytes.end())
        return false;
    at[8] = 'x';
    return true;
}

// A schema whose root wants an element no document has.
constexpr const wchar_t* kNothingValidates =
    L"<Schema xmlns='urn:schemas-microsoft-com:xml-data'><ElementType name='Never' content='empty'/>"
    L"<ElementType name='FDT' content='eltOnly'><element type='Never' minOccurs='1'/></ElementType></Schema>";

// Puts a schema of the test's own under the namespace, in the process-wide loader's current cache.
inline bool ReplaceSchema(const std::wstring& namespaceUri, const std::wstring& schema) {
    CNullNamespaceManager namespaces;
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(schema, false, namespaces);
    CComPtr<IXMLDOMSchemaCollection> cache = GetXMLLoader().GetSchemaCache();
    CComBSTR uri(namespaceUri.c_str());
    return cache && cache->add(uri, CComVariant(static_cast<IDispatch*>(document.p))) == S_OK;
}

} // namespace persisttest
