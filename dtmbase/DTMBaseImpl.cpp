#include "dtmbase/DTMBaseImpl.h"

#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/GIT.h"
#include "common/LanguageSupport.h"
#include "common/Logger.h"
#include "common/MessageDecoupler.h"
#include "common/NamespaceManager.h"
#include "common/NotificationIds.h"
#include "common/Paths.h"
#include "common/Services.h"
#include "common/StringUtilities.h"
#include "common/XMLLoader.h"
#include "fdtenums/FdtEnums.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"
#include "platform/win32/Folder.h"
#include "platform/win32/Message.h"
#include "platform/win32/Module.h"

namespace {

// Every location of the base service object names this source.
constexpr const wchar_t* kSource = L"DTMBaseImpl";
constexpr const wchar_t* kSatellite = L"trellisCORESatellite_01.dll";
constexpr LONG kExplorerNotification = 3;
constexpr const wchar_t* kExplorerViewKey = L"Fennick.ExplorerView";

constexpr USHORT kOperationRejected = 525;
constexpr USHORT kNotInitialized = 528;
constexpr USHORT kComObjectNotCreated = 534;
constexpr USHORT kInterfaceNotSupported = 540;
constexpr USHORT kChannelNotFound = 582;
constexpr USHORT kFrameCallFailed = 583;

constexpr CLSID CLSID_ChannelDictionary = CLSID_ChannelCollection;

std::wstring Location(const std::wstring& function, int line) {
    return FormatLocation(function, kSource, line);
}

// The frame's text of a DTM value: an unset text goes as a null text.
CComBSTR Bstr(const std::wstring& text) {
    return text.empty() ? CComBSTR() : CComBSTR(text.c_str());
}

VARIANT_BOOL Bool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// A channel dictionary object, or null when the class cannot be created and run.
CComPtr<IChannelCollection> CreateChannelDictionary() {
    CComPtr<IUnknown> unknown;
    if (FAILED(CoCreateInstance(CLSID_ChannelDictionary, nullptr, CLSCTX_ALL, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown))) ||
        !unknown || FAILED(OleRun(unknown)))
        return nullptr;
    CComPtr<IChannelCollection> dictionary;
    unknown->QueryInterface(IID_IChannelCollection, reinterpret_cast<void**>(&dictionary));
    return dictionary;
}

std::vector<std::wstring> SystemTagsOf(const std::wstring& xml, bool validate) {
    std::vector<std::wstring> tags;
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(xml, validate, GetFdtCommonNamespaceManager());
    if (!document)
        return tags;
    CComPtr<IXMLDOMNodeList> nodes;
    if (FAILED(document->selectNodes(CComBSTR(L"//DtmSystemTag/@systemTag"), &nodes)) || !nodes)
        return tags;
    long count = 0;
    nodes->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        CComBSTR text;
        if (SUCCEEDED(nodes->get_item(i, &node)) && node && SUCCEEDED(node->get_text(&text)))
            tags.push_back(com::BstrText(text));
    }
    return tags;
}

} // namespace

// The two guard forms of the base service object.
#define BASEIMPL_LOG_GUARD                                                                                   \
    catch (...) {                                                                                            \
        LogCaught(__LINE__);                                                                                 \
    }
#define BASEIMPL_RETHROW_GUARD(function)                                                                     \
    catch (...) {                                                                                            \
        ::ThrowCaughtException(function, kSource, __LINE__);                                                 \
    }

std::atomic<ULONG> CDTMBaseImpl::s_initializedInstances{0};
std::atomic<ULONG> CDTMBaseImpl::s_topologyReferences{0};

CDTMBaseImpl::CDTMBaseImpl() = default;

CDTMBaseImpl::~CDTMBaseImpl() {
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(), Location(L"CDTMBaseImpl::~CDTMBaseImpl", __LINE__),
                    L"", L"");
    m_versionExtender.reset();
}

// ---- Life cycle ----

void CDTMBaseImpl::Initialize(IDTMBaseCallback* callback, HMODULE module, CMessageDecoupler* decoupler) {
    ++s_initializedInstances;
    m_pDecoupler = decoupler;
    m_pCallback = callback;
    m_linkedDTMList.SetContainerServices(this);
    SelfRegistration(module);
    m_channelDictionary = CreateChannelDictionary();
    if (!m_channelDictionary)
        throw CBaseException(Location(L"CDTMBaseImpl::Initialize", __LINE__), kComObjectNotCreated,
                             L"CChannelDictionary");
    m_persistenceManager.Initialize(this, this, this, callback, &m_deviceType);
    // The DTM object that implements the hooks is also the parameter document's context.
    m_parameterDocument.Initialize(dynamic_cast<IParameterDocumentContext*>(callback), L"");
    m_functionManager.Initialize(this, this, &m_uiManager, callback);
    m_uiManager.Initialize(this, this);
    m_onlineStateObserver.Initialize(&m_stateMachine.GetStateTracker(), this, this, &m_uiManager);
    m_versionExtender = std::make_unique<CFdtVersionExtender_1_2>(this);
}

void CDTMBaseImpl::SelfRegistration(HMODULE module) {
    if (!module || CreateChannelDictionary())
        return;
    try {
        HRESULT result = E_FAIL;
        HMODULE library = nullptr;
        wchar_t folder[MAX_PATH] = {};
        if (GetSystemDirectoryW(folder, MAX_PATH) > 0)
            library = LoadLibraryW(JoinPath(folder, kSatellite).c_str());
        if (!library)
            library = LoadLibraryW(JoinPath(GetModuleDirectory(module), kSatellite).c_str());
        if (library) {
            if (auto registerServer =
                    reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer")))
                result = registerServer();
            FreeLibrary(library);
        }
        if (FAILED(result))
            throw CBaseException(Location(L"CDTMBaseImpl::SelfRegistration", __LINE__), kComObjectNotCreated,
                                 L"");
    }
    BASEIMPL_LOG_GUARD
}

void CDTMBaseImpl::Terminate() {
    const std::wstring location = Location(L"CDTMBaseImpl::Terminate", __LINE__);
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(), location, L"", L"");
    m_onlineStateObserver.Terminate();
    SetContainer(nullptr);
    m_stateMachine.GetStateTracker().RemoveAllObservers();
    ULONG count = s_initializedInstances.load();
    bool decremented = false;
    while (count > 0 && !(decremented = s_initializedInstances.compare_exchange_weak(count, count - 1))) {
    }
    if (decremented) {
        if (count == 1) {
            GetXMLLoader().ClearSchemaCache();
            GetLanguageSupport().Clear();
        }
    } else {
        GetLogger().Log(LOG_LEVEL_WARNING, GetTag(), location,
                        L"Imbalance between Initialize and Terminate detected!", L"");
    }
    if (s_topologyReferences.load() != 0)
        GetLogger().Log(LOG_LEVEL_WARNING, GetTag(), location,
                        L"Imbalance between GetDTMForSystemTag and ReleaseDTMForSystemTag detected!", L"");
    m_channelDictionary.Release();
}

// ---- Setters ----

void CDTMBaseImpl::SetContainer(IFdtContainer* container) {
    m_container.Set(container);
    if (!container)
        return;
    CComBSTR path;
    container->GetXMLSchemaPath(Bstr(m_systemTag), &path);
    m_schemaPath = com::BstrText(path);
}

void CDTMBaseImpl::SetCommunication(IFdtCommunication* communication) {
    m_communication.Set(communication);
}

void CDTMBaseImpl::SetFdtVersion(LONG version) {
    m_versionExtender = SelectFdtVersionExtender(std::move(m_versionExtender), version, this);
}

void CDTMBaseImpl::SetUserInfo(const std::wstring& userInformation) {
    try {
        m_userInfo.LoadFromXML(userInformation);
    }
    BASEIMPL_RETHROW_GUARD(L"CDTMBaseImpl::SetUserInfo")
}

void CDTMBaseImpl::SetDeviceType(CDeviceType& deviceType) {
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(), Location(L"CDTMBaseImpl::SetDeviceType", __LINE__),
                    L"", L"");
    deviceType.CopyTo(m_deviceType);
}

// ---- Channels ----

void CDTMBaseImpl::AddChannel(const std::wstring& id, IUnknown* channel) {
    if (!m_channelDictionary)
        return;
    CComPtr<IChannelConfiguration> configuration;
    if (channel &&
        SUCCEEDED(
            channel->QueryInterface(IID_IChannelConfiguration, reinterpret_cast<void**>(&configuration))) &&
        configuration)
        configuration->SetChannelId(CComBSTR(id.c_str()));
    m_channelDictionary->Add(CComBSTR(id.c_str()), channel);
}

void CDTMBaseImpl::RemoveAllChannels() {
    if (m_channelDictionary)
        m_channelDictionary->RemoveAll();
}

CComPtr<IFdtChannel> CDTMBaseImpl::FindChannelByName(const std::wstring& name) {
    CComPtr<IChannelCollection> dictionary = GetChannelDictionary();
    if (!dictionary)
        _com_issue_error(E_POINTER);
    CComVariant key(name.c_str());
    CComPtr<IUnknown> item;
    CComPtr<IFdtChannel> channel;
    if (SUCCEEDED(dictionary->get_Item(key, &item)) && item)
        item->QueryInterface(IID_IFdtChannel, reinterpret_cast<void**>(&channel));
    if (!channel)
        throw CBaseException(L" CDTMBaseImpl::FindChannelByName", kChannelNotFound, L"");
    return channel;
}

// ---- Interface access ----

CComPtr<IFdtCommunication> CDTMBaseImpl::GetFdtCommunication() {
    return m_communication.Get();
}

CComPtr<IFdtContainer> CDTMBaseImpl::GetFdtContainer() {
    return m_container.Get();
}

template <class T> CComPtr<T> CDTMBaseImpl::QueryContainer() {
    CComPtr<IFdtContainer> container = GetFdtContainer();
    CComPtr<T> result;
    if (!container)
        return result;
    HRESULT hr = container->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&result));
    if (hr == E_NOINTERFACE)
        return nullptr;
    if (FAILED(hr))
        _com_issue_error(hr);
    return result;
}

CComPtr<IDtmEvents> CDTMBaseImpl::GetDtmEvents() {
    return QueryContainer<IDtmEvents>();
}
CComPtr<IDtmEvents2> CDTMBaseImpl::GetDtmEvents2() {
    return QueryContainer<IDtmEvents2>();
}
CComPtr<IDtmScanEvents> CDTMBaseImpl::GetScanEvents() {
    return QueryContainer<IDtmScanEvents>();
}
CComPtr<IDtmAuditTrailEvents> CDTMBaseImpl::GetDtmAuditTrailEvents() {
    return QueryContainer<IDtmAuditTrailEvents>();
}

// ---- Status ----

std::wstring CDTMBaseImpl::GetTag() {
    return m_pCallback ? m_pCallback->Callback_GetTag() : std::wstring(L"_tag_not_available");
}

std::wstring CDTMBaseImpl::GetVersionInfo() {
    if (!m_pCallback)
        throw CBaseException(Location(L"CDTMBaseImpl::GetVersionInfo", __LINE__), kNotInitialized, L"");
    return m_pCallback->Callback_GetVersionInfo();
}

LONG CDTMBaseImpl::GetFdtVersion() {
    return m_versionExtender ? m_versionExtender->GetFdtVersion() : 0;
}

void CDTMBaseImpl::SetState(LONG state, bool force, const std::wstring& text) {
    try {
        if (state == m_stateMachine.GetState())
            return;
        m_stateMachine.SetState(state, force, text);
    }
    BASEIMPL_RETHROW_GUARD(L"CDTMBaseImpl::SetState")
}

bool CDTMBaseImpl::NotifyDTMInfo(const wchar_t* function, bool changed, bool marksDirty,
                                 const std::wstring& attribute, const std::wstring& value) {
    try {
        if (!changed)
            return false;
        if (marksDirty)
            m_persistenceManager.SetDirty();
        m_uiManager.NotifyAll(NOTIFY_DTM_INFO, L"<DTMInfo " + attribute + L"='" + value + L"' />");
        return true;
    }
    BASEIMPL_RETHROW_GUARD(function)
}

void CDTMBaseImpl::SetDataSetState(LONG state) {
    NotifyDTMInfo(L"CDTMBaseImpl::SetDataSetState", m_dataSetState.exchange(state) != state, true,
                  L"dataSetState", fdtenums::DataSetStateToString(state));
}

void CDTMBaseImpl::SetIsCommunicating(bool communicating) {
    NotifyDTMInfo(L"CDTMBaseImpl::SetIsCommunicating",
                  m_communicating.exchange(communicating) != communicating, false, L"isCommunicating",
                  communicating ? L"1" : L"0");
}

void CDTMBaseImpl::CanOpenPrivateDialog(bool enabled) {
    if (NotifyDTMInfo(L"CDTMBaseImpl::CanOpenPrivateDialog", m_privateDialog.exchange(enabled) != enabled,
                      false, L"isPrivateDialogEnabled", enabled ? L"1" : L"0"))
        SignalFunctionChanged();
}

void CDTMBaseImpl::SetModifiedInDevice(bool modified) {
    NotifyDTMInfo(L"CDTMBaseImpl::SetIsModifiedInDevice", m_modifiedInDevice.exchange(modified) != modified,
                  true, L"modifiedInDevice", modified ? L"1" : L"0");
}

void CDTMBaseImpl::VerifyCondition(LONG operation) {
    if (m_stateMachine.IsOperationAllowed(operation))
        return;
    throw CBaseException(Location(L"CDTMBaseImpl::VerifyCondition", __LINE__), kOperationRejected,
                         CDTMStateMachine::GetOperationName(operation) + L" [State:" +
                             CDTMStateMachine::GetStateName(GetState()) + L"]");
}

void CDTMBaseImpl::VerifyOutgoingCondition(LONG condition) {
    if (!m_versionExtender || m_versionExtender->IsConditionAllowed(condition))
        return;
    throw CBaseException(Location(L"CDTMBaseImpl::VerifyCondition (outgoing)", __LINE__), kOperationRejected,
                         m_versionExtender->GetConditionName(condition) + L" [State:" +
                             CDTMStateMachine::GetStateName(GetState()) + L"]");
}

// ---- Outgoing events ----

void CDTMBaseImpl::LogFailure(HRESULT hr, const std::wstring& function, int line,
                              const std::wstring& message) {
    GetLogger().Log(LOG_LEVEL_ERROR, GetTag(), Location(function, line), message,
                    CConversions::to_string(hr));
}

void CDTMBaseImpl::LogCaught(int line) {
    ::LogCaughtException(L"", kSource, line, GetTag());
}

// One IDtmEvents call under the log guard; a failing HRESULT is logged with the method's text.
#define BASEIMPL_SEND_EVENT(function, message, call)                                                         \
    try {                                                                                                    \
        if (CComPtr<IDtmEvents> events = GetDtmEvents()) {                                                   \
            HRESULT hr = events->call;                                                                       \
            if (FAILED(hr))                                                                                  \
                LogFailure(hr, function, __LINE__, message);                                                 \
        }                                                                                                    \
    }                                                                                                        \
    BASEIMPL_LOG_GUARD

void CDTMBaseImpl::SignalParameterChanged() {
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalParameterChanged", L"OnParameterChanged failed!",
                        OnParameterChanged(Bstr(m_systemTag), CComBSTR(L"")))
}

bool CDTMBaseImpl::SignalSaveRequest() {
    try {
        CComPtr<IFdtContainer> container = GetFdtContainer();
        if (!container)
            return false;
        VARIANT_BOOL accepted = VARIANT_FALSE;
        HRESULT hr = container->SaveRequest(Bstr(m_systemTag), &accepted);
        if (FAILED(hr)) {
            LogFailure(hr, L"CDTMBaseImpl::SignalSaveRequest", __LINE__, L"SaveRequest failed!");
            return false;
        }
        if (accepted == VARIANT_TRUE)
            return true;
        GetLogger().Log(LOG_LEVEL_ERROR, GetTag(), Location(L"CDTMBaseImpl::SignalSaveRequest", __LINE__),
                        L"SaveRequest was not accepted!", L"");
    }
    BASEIMPL_LOG_GUARD
    return false;
}

void CDTMBaseImpl::SignalFunctionChanged() {
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalFunctionChanged", L"OnFunctionChanged failed!",
                        OnFunctionChanged(Bstr(m_systemTag)))
}

void CDTMBaseImpl::SignalFunctionFinished(const std::wstring& invokeId, bool success) {
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalFunctionFinished", L"OnInvokedFunctionFinished failed!",
                        OnInvokedFunctionFinished(Bstr(invokeId), Bool(success)))
}

void CDTMBaseImpl::SingalApplicationClosed(const std::wstring& invokeId) {
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SingalApplicationClosed", L"OnApplicationClosed failed!",
                        OnApplicationClosed(Bstr(invokeId)))
}

void CDTMBaseImpl::SignalPreparedToRelease() {
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalPreparedToRelease", L"OnPreparedToRelease failed!",
                        OnPreparedToRelease(Bstr(m_systemTag)))
}

void CDTMBaseImpl::SignalError(const std::wstring& text) {
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalError", L"OnErrorMessage failed!",
                        OnErrorMessage(Bstr(m_systemTag), CComBSTR(text.c_str())))
}

void CDTMBaseImpl::SignalOnlineStateChanged(bool online) {
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalOnlineStateChanged", L"OnOnlineStateChanged failed!",
                        OnOnlineStateChanged(Bstr(m_systemTag), Bool(online)))
}

void CDTMBaseImpl::SignalPreparedToReleaseCommunication() {
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalPreparedToReleaseCommunication",
                        L"OnPreparedToReleaseCommunication failed!",
                        OnPreparedToReleaseCommunication(Bstr(m_systemTag)))
}

void CDTMBaseImpl::SignalProgress(const std::wstring& title, SHORT percent, bool show) {
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalProgress", L"OnProgress failed!",
                        OnProgress(Bstr(m_systemTag), CComBSTR(title.c_str()), percent, Bool(show)))
}

void CDTMBaseImpl::SignalUploadFinished(const std::wstring& invokeId, bool success) {
    if (success) {
        SetModifiedInDevice(false);
        SetDataSetState(3);
    }
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalUploadFinished", L"OnUploadFinished failed!",
                        OnUploadFinished(Bstr(invokeId), Bool(success)))
}

void CDTMBaseImpl::SignalDownloadFinished(const std::wstring& invokeId, bool success) {
    if (success) {
        SetModifiedInDevice(false);
        SetDataSetState(3);
    }
    BASEIMPL_SEND_EVENT(L"CDTMBaseImpl::SignalDownloadFinished", L"OnDownloadFinished failed!",
                        OnDownloadFinished(Bstr(invokeId), Bool(success)))
}

void CDTMBaseImpl::SignalPrint(LONG functionId, bool checkPrintable) {
    try {
        const std::wstring document =
            m_functionManager.GetPrintFunctionCall(functionId, checkPrintable, 0, 0);
        if (CComPtr<IDtmEvents> events = GetDtmEvents()) {
            HRESULT hr = events->OnPrint(Bstr(m_systemTag), CComBSTR(document.c_str()));
            if (FAILED(hr))
                LogFailure(hr, L"CDTMBaseImpl::SignalPrint", __LINE__, L"OnPrint failed!");
        }
    }
    BASEIMPL_LOG_GUARD
}

void CDTMBaseImpl::SignalScanResponse(const std::wstring& invokeId, const std::wstring& response) {
    try {
        bool topologyScan = false;
        try {
            CComPtr<IXMLDOMDocument2> document =
                GetXMLLoader().LoadFromString(response, false, GetNullNamespaceManager());
            if (document) {
                GetXMLLoader().CheckNamespace(document, L"x-schema:DTMTopologyScanSchema.xml");
                topologyScan = true;
            }
        } catch (...) {
            // Not a topology-scan document: that only decides where it goes.
        }
        CComPtr<IDtmEvents> events = GetDtmEvents();
        HRESULT hr = S_OK;
        if (topologyScan) {
            if (events)
                hr = events->OnScanResponse(Bstr(invokeId), CComBSTR(response.c_str()));
        } else if (CComPtr<IDtmScanEvents> scan = GetScanEvents()) {
            hr = scan->OnScanResult(Bstr(invokeId), CComBSTR(response.c_str()));
        } else if (GetFdtVersion() == 0 && events) {
            const std::wstring tabs(8, L'\t');
            const std::wstring empty = L"<?xml version='1.0'?>" + tabs +
                                       L"<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml' "
                                       L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
                                       L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >" +
                                       tabs + L"</TopologyScan>";
            events->OnScanResponse(Bstr(invokeId), CComBSTR(empty.c_str()));
        }
        if (FAILED(hr))
            LogFailure(hr, L"CDTMBaseImpl::SignalScanResponse", __LINE__, L"OnScanResponse failed!");
    }
    BASEIMPL_LOG_GUARD
}

bool CDTMBaseImpl::SignalAuditTrailTransaction(bool start) {
    try {
        CComPtr<IDtmAuditTrailEvents> audit = GetDtmAuditTrailEvents();
        if (!audit)
            return false;
        VARIANT_BOOL answer = VARIANT_FALSE;
        HRESULT hr = start ? audit->OnStartTransaction(Bstr(m_systemTag), &answer)
                           : audit->OnEndTransaction(Bstr(m_systemTag), &answer);
        if (SUCCEEDED(hr) && answer == VARIANT_TRUE)
            return true;
        LogFailure(hr, L"CDTMBaseImpl::SignalAuditTrailTransaction", __LINE__,
                   start ? L"OnStartTransaction failed!" : L"OnEndTransaction failed!");
    }
    BASEIMPL_LOG_GUARD
    return false;
}

void CDTMBaseImpl::SignalAuditTrailEvent(const std::wstring& eventXml) {
    try {
        GetXMLLoader().Validate(L"CDTMBaseImpl::SignalAuditTrailEvent", eventXml, true);
        if (CComPtr<IDtmAuditTrailEvents> audit = GetDtmAuditTrailEvents())
            audit->OnAuditTrailEvent(Bstr(m_systemTag), CComBSTR(eventXml.c_str()));
    }
    BASEIMPL_LOG_GUARD
}

#define BASEIMPL_EXPLORER(method)                                                                            \
    try {                                                                                                    \
        CComPtr<IFdtExplorer> explorer = QueryContainer<IFdtExplorer>();                                     \
        if (!explorer)                                                                                       \
            return;                                                                                          \
        explorer->method(CComBSTR(first.c_str()), CComBSTR(second.c_str()));                                 \
        m_uiManager.NotifyControl(kExplorerViewKey, kExplorerNotification, second);                          \
    }                                                                                                        \
    BASEIMPL_LOG_GUARD

void CDTMBaseImpl::SignalExplorerMethod1(const std::wstring& first, const std::wstring& second) {
    BASEIMPL_EXPLORER(ExplorerMethod1)
}
void CDTMBaseImpl::SignalExplorerMethod4(const std::wstring& first, const std::wstring& second) {
    BASEIMPL_EXPLORER(ExplorerMethod4)
}
void CDTMBaseImpl::SignalExplorerMethod3(const std::wstring& first, const std::wstring& second) {
    BASEIMPL_EXPLORER(ExplorerMethod3)
}

// ---- Container services ----

bool CDTMBaseImpl::OpenActiveXRequest(const std::wstring& functionCall) {
    try {
        VerifyOutgoingCondition(20);
        if (CComPtr<IFdtActiveX> activeX = QueryContainer<IFdtActiveX>()) {
            VARIANT_BOOL result = VARIANT_FALSE;
            HRESULT hr = activeX->OpenActiveXControlRequest(Bstr(m_systemTag), CComBSTR(functionCall.c_str()),
                                                            &result);
            return SUCCEEDED(hr) && result == VARIANT_TRUE;
        }
    }
    BASEIMPL_LOG_GUARD
    return false;
}

bool CDTMBaseImpl::CloseActiveXRequest(const std::wstring& invokeId, bool decoupled) {
    try {
        VerifyOutgoingCondition(20);
        if (decoupled) {
            // The receiver frees the copy; so does a post that fails.
            auto* copy = new std::wstring(invokeId);
            // A null window would post to the calling thread's own queue instead.
            if (m_pDecoupler && m_pDecoupler->m_hWnd &&
                PostMessageW(m_pDecoupler->m_hWnd, WM_DECOUPLER_MESSAGE, reinterpret_cast<WPARAM>(copy), 0))
                return true;
            delete copy;
            return false;
        }
        if (CComPtr<IFdtActiveX> activeX = QueryContainer<IFdtActiveX>()) {
            VARIANT_BOOL result = VARIANT_FALSE;
            HRESULT hr = activeX->CloseActiveXControlRequest(Bstr(invokeId), &result);
            if (SUCCEEDED(hr) && result == VARIANT_TRUE)
                return true;
            GetLogger().Log(LOG_LEVEL_WARNING, GetTag(),
                            Location(L"CDTMBaseImpl::CloseActiveXRequest", __LINE__),
                            L"IFdtActiveX::CloseActiveXControlRequest failed!", CConversions::to_string(hr));
        }
    }
    BASEIMPL_LOG_GUARD
    return false;
}

bool CDTMBaseImpl::ChangeDataSetLock(bool lock) {
    const wchar_t* function = lock ? L"CDTMBaseImpl::LockDataSet" : L"CDTMBaseImpl::UnlockDataSet";
    bool done = false;
    try {
        VerifyOutgoingCondition(lock ? 1 : 3);
        if (CComPtr<IFdtContainer> container = GetFdtContainer()) {
            VARIANT_BOOL answer = VARIANT_FALSE;
            HRESULT hr = lock ? container->LockDataSet(Bstr(m_systemTag), &answer)
                              : container->UnlockDataSet(Bstr(m_systemTag), &answer);
            done = SUCCEEDED(hr) && answer == VARIANT_TRUE;
        }
    }
    BASEIMPL_LOG_GUARD
    if (done)
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(), Location(function, __LINE__),
                        lock ? L"DataSet was successfully locked" : L"DataSet was successfully unlocked",
                        m_systemTag);
    else
        GetLogger().Log(LOG_LEVEL_WARNING, GetTag(), Location(function, __LINE__),
                        lock ? L"Cannot lock DTM dataset" : L"UnlockDataSet failed!", L"");
    return done;
}

bool CDTMBaseImpl::LockDataSet() {
    return ChangeDataSetLock(true);
}

bool CDTMBaseImpl::UnlockDataSet() {
    return ChangeDataSetLock(false);
}

CComPtr<IUnknown> CDTMBaseImpl::GetDTMForSystemTag(const std::wstring& systemTag) {
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(),
                    Location(L"CDTMBaseImpl::GetDTMForSystemTag", __LINE__), L"", L"");
    ++s_topologyReferences;
    CComPtr<IUnknown> dtm;
    try {
        VerifyOutgoingCondition(24);
        if (CComPtr<IFdtTopology> topology = QueryContainer<IFdtTopology>()) {
            if (FAILED(topology->GetDtmForSystemTag(Bstr(systemTag), &dtm))) {
                dtm.Release();
                GetLogger().Log(LOG_LEVEL_WARNING, GetTag(),
                                Location(L"CDTMBaseImpl::GetDTMForSystemTag", __LINE__),
                                L"SystemTag not found!", L"");
            }
        }
    } catch (...) {
        // A refused condition or a missing frame reads as no DTM.
    }
    return dtm;
}

bool CDTMBaseImpl::ReleaseDTMForSystemTag(const std::wstring& systemTag) {
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(),
                    Location(L"CDTMBaseImpl::ReleaseDTMForSystemTag", __LINE__), L"", L"");
    ULONG count = s_topologyReferences.load();
    while (count > 0 && !s_topologyReferences.compare_exchange_weak(count, count - 1)) {
    }
    bool released = false;
    try {
        VerifyOutgoingCondition(24);
        if (CComPtr<IFdtTopology> topology = QueryContainer<IFdtTopology>()) {
            VARIANT_BOOL answer = VARIANT_FALSE;
            released = SUCCEEDED(topology->ReleaseDtmForSystemTag(Bstr(systemTag), &answer)) &&
                       answer == VARIANT_TRUE;
        }
    } catch (...) {
        // Reported below as a failed release.
    }
    if (!released)
        GetLogger().Log(LOG_LEVEL_WARNING, GetTag(), Location(L"CDTMBaseImpl::", __LINE__),
                        L"ReleaseDTMForSystemTag failed!", L"");
    return released;
}

bool CDTMBaseImpl::IsProtocolRequired(const std::wstring& childSystemTag, const std::wstring& busCategory) {
    CComPtr<IUnknown> dtm = GetDTMForSystemTag(childSystemTag);
    bool required = false;
    try {
        CComPtr<IDtmParameter> parameter;
        if (dtm && SUCCEEDED(dtm->QueryInterface(IID_IDtmParameter, reinterpret_cast<void**>(&parameter))) &&
            parameter) {
            CComBSTR parameters;
            if (SUCCEEDED(parameter->GetParameters(CComBSTR(L"FDT"), &parameters))) {
                CDeviceType deviceType(com::BstrText(parameters), this);
                const std::wstring protocols = deviceType.ExtractRequiredProtocols();
                if (CComPtr<IXMLDOMDocument2> document =
                        GetXMLLoader().LoadFromString(protocols, true, GetFdtCommonNamespaceManager())) {
                    CComBSTR xml;
                    document->get_xml(&xml);
                    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(),
                                    Location(L"CDTMBaseImpl::IsProtocolRequired", __LINE__),
                                    L"Required protocols of the child DTM", com::BstrText(xml));
                    CComPtr<IXMLDOMNodeList> nodes;
                    if (SUCCEEDED(
                            document->selectNodes(CComBSTR(L"//fdt:BusCategory/@busCategory"), &nodes)) &&
                        nodes) {
                        long count = 0;
                        nodes->get_length(&count);
                        for (long i = 0; i < count && !required; ++i) {
                            CComPtr<IXMLDOMNode> node;
                            CComBSTR text;
                            if (SUCCEEDED(nodes->get_item(i, &node)) && node &&
                                SUCCEEDED(node->get_text(&text)))
                                required = CStringUtilities::Equals(com::BstrText(text), busCategory, true);
                        }
                    }
                }
            }
        }
    }
    BASEIMPL_LOG_GUARD
    if (dtm) {
        ReleaseDTMForSystemTag(childSystemTag);
    } else {
        // A lookup that found no child still counted a reference; nothing will release it.
        ULONG count = s_topologyReferences.load();
        while (count > 0 && !s_topologyReferences.compare_exchange_weak(count, count - 1)) {
        }
    }
    return required;
}

void CDTMBaseImpl::GetLinkedDTMs(const std::wstring& systemTag, const std::wstring& channelPath,
                                 std::vector<std::wstring>& systemTags) {
    try {
        CComPtr<IFdtTopology> topology = QueryContainer<IFdtTopology>();
        VerifyOutgoingCondition(24);
        if (!topology) {
            GetLogger().Log(LOG_LEVEL_WARNING, GetTag(), Location(L"CDTMBaseImpl::GetLinkedDTMs", __LINE__),
                            L"Container application does not suppoert IFdtTopology", L"");
            return;
        }
        CComBSTR nodes;
        HRESULT hr = topology->GetChildNodes(Bstr(systemTag), Bstr(channelPath), &nodes);
        if (FAILED(hr)) {
            GetLogger().Log(LOG_LEVEL_WARNING, GetTag(), Location(L"CDTMBaseImpl::GetLinkedDTMs", __LINE__),
                            L"IFdtContainer::GetChildNodes failed!", CConversions::to_string(hr));
            return;
        }
        for (std::wstring& tag : SystemTagsOf(com::BstrText(nodes), true))
            systemTags.push_back(std::move(tag));
    }
    BASEIMPL_LOG_GUARD
}

std::wstring CDTMBaseImpl::UserDialog(const std::wstring& userMessage) {
    std::wstring answer;
    try {
        VerifyOutgoingCondition(23);
        CComPtr<IFdtDialog> dialog = QueryContainer<IFdtDialog>();
        CComBSTR reply;
        if (dialog && SUCCEEDED(dialog->UserDialog(Bstr(m_systemTag), CComBSTR(userMessage.c_str()), &reply)))
            answer = com::BstrText(reply);
        else
            GetLogger().Log(LOG_LEVEL_WARNING, GetTag(), Location(L"CDTMBaseImpl::UserDialog", __LINE__),
                            L"UserDialog failed!", L"");
    }
    BASEIMPL_LOG_GUARD
    return answer;
}

CComPtr<IFdtTopology> CDTMBaseImpl::TopologyForCondition(const wchar_t* function, int line) {
    VerifyOutgoingCondition(24);
    CComPtr<IFdtTopology> topology = QueryContainer<IFdtTopology>();
    if (!topology)
        throw CBaseException(Location(function, line), kInterfaceNotSupported, L"IFdtTopology");
    return topology;
}

std::wstring CDTMBaseImpl::ChannelPath(const std::wstring& channelName) {
    CComPtr<IFdtChannel> channel = FindChannelByName(channelName);
    CComBSTR path;
    channel->GetChannelPath(&path);
    return com::BstrText(path);
}

void CDTMBaseImpl::GetChildren(const std::wstring& channelName, std::vector<std::wstring>& systemTags) {
    try {
        CComPtr<IFdtTopology> topology = TopologyForCondition(L"CDTMBaseImpl::GetChildren", __LINE__);
        const std::wstring path = ChannelPath(channelName);
        CComBSTR nodes;
        HRESULT hr = topology->GetChildNodes(Bstr(m_systemTag), Bstr(path), &nodes);
        if (FAILED(hr))
            throw CBaseException(Location(L"CDTMBaseImpl::GetChildren", __LINE__), kFrameCallFailed,
                                 L"IFdtTopology::GetChildren hr=" + CConversions::to_string(hr));
        for (std::wstring& tag : SystemTagsOf(com::BstrText(nodes), false))
            systemTags.push_back(std::move(tag));
    }
    BASEIMPL_RETHROW_GUARD(L"CDTMBaseImpl::GetChildren")
}

void CDTMBaseImpl::DeleteChild(const std::wstring& channelName, const std::wstring& childSystemTag) {
    try {
        CComPtr<IFdtTopology> topology = TopologyForCondition(L"CDTMBaseImpl::DeleteChild", __LINE__);
        const std::wstring path = ChannelPath(channelName);
        VARIANT_BOOL deleted = VARIANT_FALSE;
        HRESULT hr = topology->DeleteChild(Bstr(childSystemTag), Bstr(path), &deleted);
        if (FAILED(hr) || deleted == VARIANT_FALSE)
            throw CBaseException(Location(L"CDTMBaseImpl::DeleteChild", __LINE__), kFrameCallFailed,
                                 L"IFdtTopology::DeleteChild hr=" + CConversions::to_string(hr));
    }
    BASEIMPL_RETHROW_GUARD(L"CDTMBaseImpl::DeleteChild")
}

std::wstring CDTMBaseImpl::CreateChild(const std::wstring& channelName, const std::wstring& child) {
    try {
        CComPtr<IFdtTopology> topology = TopologyForCondition(L"CDTMBaseImpl::CreateChild", __LINE__);
        const std::wstring path = ChannelPath(channelName);
        CComBSTR systemTag;
        HRESULT hr = topology->CreateChild(CComBSTR(child.c_str()), Bstr(path), &systemTag);
        if (FAILED(hr) || !systemTag || systemTag.Length() == 0)
            throw CBaseException(Location(L"CDTMBaseImpl::CreateChild", __LINE__), kFrameCallFailed,
                                 L"IFdtTopology::CreateChild hr=" + CConversions::to_string(hr));
        return std::wstring(systemTag);
    }
    BASEIMPL_RETHROW_GUARD(L"CDTMBaseImpl::CreateChild")
}
