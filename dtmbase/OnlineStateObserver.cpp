#include "dtmbase/OnlineStateObserver.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/NotificationIds.h"
#include "common/Services.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/DTMStateMachine.h"
#include "dtmbase/communication/ContainerServices.h"
#include "platform/com/ComUtil.h"
#include "platform/fdt/FdtFrame.h"

namespace {

constexpr LONG kObservedStates[5] = {DTM_STATE_ONLINE, DTM_STATE_COMMUNICATION_SET, DTM_STATE_GOING_OFFLINE,
                                     DTM_STATE_GOING_ONLINE, DTM_STATE_CONFIGURED};

const wchar_t kTransitionTemplate[] =
    L"<FDT xmlns='x-schema:DTMStateSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >\t"
    L"<DtmStateTransition>\t\t<PreviousState fdt:dtmStateMachine='' />\t\t"
    L"<CurrentState fdt:dtmStateMachine='' /></DtmStateTransition></FDT>";

template <class T> CComPtr<T> QueryContainer(IContainerServices* containerServices) {
    CComPtr<T> result;
    CComPtr<IFdtContainer> container = containerServices ? containerServices->GetFdtContainer() : nullptr;
    if (container)
        container->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&result));
    return result;
}

} // namespace

std::wstring OnlineStateToString(LONG state) {
    switch (state) {
    case DTM_STATE_GOING_OFFLINE:
        return L"goingOffline";
    case DTM_STATE_ONLINE:
        return L"online";
    case DTM_STATE_GOING_ONLINE:
        return L"goingOnline";
    case DTM_STATE_COMMUNICATION_SET:
        return L"communicationSet";
    default:
        return L"";
    }
}

void COnlineStateObserver::Initialize(CStateTracker* tracker, IContainerServices* containerServices,
                                      IDTMStatus* status, IUIManager* uiManager) {
    m_pStateTracker = tracker;
    m_pContainerServices = containerServices;
    m_pStatus = status;
    m_pUIManager = uiManager;
    for (size_t i = 0; i < 5; ++i)
        m_registrations[i] = m_pStateTracker->AddObserver(kObservedStates[i], this);
}

void COnlineStateObserver::Terminate() {
    if (!m_pStateTracker)
        return;
    for (ULONG& id : m_registrations) {
        m_pStateTracker->RemoveObserver(id);
        id = 0;
    }
}

void COnlineStateObserver::OnStateChanged(LONG oldState, LONG newState, const std::wstring& text) {
    if (oldState != DTM_STATE_CONFIGURED && newState != DTM_STATE_CONFIGURED && m_pStatus) {
        const LONG version = m_pStatus->GetFdtVersion();
        if (version >= 1)
            UseIDtmEvents2(oldState, newState, text);
        else if (version == 0)
            UseIDtmEvents(oldState, newState);
    }
    const std::wstring info = newState == DTM_STATE_COMMUNICATION_SET && !text.empty()
                                  ? std::wstring(L"<DTMInfo state='Aborted' />")
                                  : L"<DTMInfo state='" + CDTMStateMachine::GetStateName(newState) + L"' />";
    if (m_pUIManager)
        m_pUIManager->NotifyAll(NOTIFY_DTM_INFO, info);
}

void COnlineStateObserver::LogFailure(HRESULT hr, const std::wstring& location) {
    if (FAILED(hr))
        GetLogger().Log(LOG_LEVEL_ERROR, m_pStatus->GetTag(), location, L"Failed!",
                        std::to_wstring(static_cast<long>(hr)));
}

void COnlineStateObserver::UseIDtmEvents(LONG oldState, LONG newState) {
    try {
        VARIANT_BOOL online;
        if (oldState == DTM_STATE_GOING_ONLINE && newState == DTM_STATE_ONLINE)
            online = VARIANT_TRUE;
        else if ((oldState == DTM_STATE_GOING_OFFLINE || oldState == DTM_STATE_ONLINE) &&
                 newState == DTM_STATE_COMMUNICATION_SET)
            online = VARIANT_FALSE;
        else
            return;
        CComPtr<IDtmEvents> events = QueryContainer<IDtmEvents>(m_pContainerServices);
        HRESULT hr = E_FAIL;
        if (events) {
            CComBSTR systemTag(m_pStatus->GetSystemTag().c_str());
            hr = events->OnOnlineStateChanged(systemTag, online);
        }
        LogFailure(hr, DTM_LOCATION(L"COnlineStateObserver::UseIDtmEvents"));
    } catch (...) {
        LogCaughtException(L"COnlineStateObserver::UseIDtmEvents", DTM_SOURCE_FILE, __LINE__,
                           m_pStatus->GetTag());
    }
}

void COnlineStateObserver::UseIDtmEvents2(LONG oldState, LONG newState, const std::wstring& text) {
    try {
        CComPtr<IDtmEvents2> events = QueryContainer<IDtmEvents2>(m_pContainerServices);
        HRESULT hr = E_FAIL;
        if (events) {
            CComBSTR systemTag(m_pStatus->GetSystemTag().c_str());
            CComBSTR document(MakeTransitionDocument(oldState, newState, text).c_str());
            hr = events->OnStateChanged(systemTag, document);
        }
        LogFailure(hr, DTM_LOCATION(L"COnlineStateObserver::UseIDtmEvents2"));
    } catch (...) {
        LogCaughtException(L"COnlineStateObserver::UseIDtmEvents2", DTM_SOURCE_FILE, __LINE__,
                           m_pStatus->GetTag());
    }
}

std::wstring COnlineStateObserver::MakeTransitionDocument(LONG oldState, LONG newState,
                                                          const std::wstring& text) {
    const std::wstring tag = m_pStatus ? m_pStatus->GetTag() : std::wstring();
    CComPtr<IXMLDOMNode> error;
    if (!text.empty()) {
        try {
            CComPtr<IXMLDOMDocument2> source =
                GetXMLLoader().LoadFromString(text, false, GetFdtCommonNamespaceManager());
            error = xmlcom::SelectSingleNode(source, L"//fdt:CommunicationError");
        } catch (...) {
            LogCaughtException(L"COnlineStateObserver::MakeTransitionDocument", DTM_SOURCE_FILE, __LINE__,
                               tag);
        }
    }
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(kTransitionTemplate, false, GetNullNamespaceManager());
    if (error)
        CXMLUtilities::InsertNodeAt(document, L"//DtmStateTransition", error, true, false);
    CXMLUtilities::SetNodeValue(document, L"//PreviousState/@fdt:dtmStateMachine",
                                OnlineStateToString(oldState));
    CXMLUtilities::SetNodeValue(document, L"//CurrentState/@fdt:dtmStateMachine",
                                OnlineStateToString(newState));
    CComBSTR xml;
    xmlcom::Check(document->get_xml(&xml), document.p);
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, tag,
                    DTM_LOCATION(L"COnlineStateObserver::MakeTransitionDocument"), xml.str(), L"");
    return xml.str();
}
