#include "dtmbase/DTMBase.h"

#include "common/Conversions.h"
#include "common/ErrorCode.h"
#include "common/Logger.h"
#include "common/NamespaceManager.h"
#include "common/Paths.h"
#include "common/Services.h"
#include "common/XMLLoader.h"
#include "dtmbase/DTMBaseEntry.h"
#include "dtmbase/EntryPoint.h"
#include "dtmbase/documents/DTMInformationDocumentImpl.h"
#include "dtmbase/documents/DTMState.h"
#include "platform/com/Bstr.h"

namespace {

// The state machine's operation numbers of the entry points.
enum Operation : LONG {
    kPersistInitNew = 0,
    kPersistLoad = 1,
    kPersistSave = 2,
    kEnvironment = 3,
    kInitNew = 4,
    kConfig = 5,
    kSetCommunication = 6,
    kReleaseCommunication = 7,
    kPrepareToDelete = 8,
    kPrepareToRelease = 9,
    kSetLanguage = 10,
    kInvokeFunctionRequest = 11,
    kPrepareToReleaseCommunication = 12,
    kPrivateDialogEnabled = 13,
    kGetFunctions = 14,
    kActiveXInformation = 15,
    kChannel = 17,
    kParameter = 24,
};

using com::BstrText;

// A decoupled close request's copy of its invoke id that will never be read.
void FreeInvokeId(WPARAM wParam, LPARAM) {
    delete reinterpret_cast<std::wstring*>(wParam);
}

void Trace(const std::wstring& category, const wchar_t* function, int line) {
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, category, FormatLocation(function, DTM_SOURCE_FILE, line), L"",
                    L"");
}

} // namespace

CDTMBase::CDTMBase() = default;

CDTMBase::~CDTMBase() {
    Trace(Callback_GetTag(), L"CDTMBase::~CDTMBase", __LINE__);
    // Never released: the window must not call back into a destroyed object.
    if (m_pDecoupler)
        m_pDecoupler->Abandon();
    m_self.Release();
}

bool CDTMBase::Initialize(HMODULE module, IDtm* self) {
    bool result = false;
    try {
        m_self = self;
        auto* decoupler = new CMessageDecoupler();
        if (!decoupler->Create(this, &FreeInvokeId)) {
            delete decoupler;
            throw CBaseException(DTM_LOCATION(L"CDTMBase::Initialize"), ERR_COM_OBJECT_CREATION_FAILED,
                                 L"CMessageDecoupler");
        }
        m_pDecoupler = decoupler;
        m_folder = module ? GetModuleDirectory(module) : std::wstring();
        Callback_ConfigureLogger();
        auto base = std::make_unique<CDTMBaseImpl>();
        base->Initialize(this, module, m_pDecoupler);
        m_pBase = std::move(base);
        result = true;
        std::wstring languageId = GetLanguageSupport().GetLanguage();
        if (languageId.empty())
            languageId = L"1033";
        Callback_SetLanguage(languageId);
        m_pBase->SetLanguageId(languageId);
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, Callback_GetTag());
    }
    Trace(Callback_GetTag(), L"CDTMBase::Initialize", __LINE__);
    return result;
}

void CDTMBase::Terminate() {
    Trace(Callback_GetTag(), L"CDTMBase::Terminate", __LINE__);
    try {
        if (m_pBase) {
            // Kept until the base object has ended: its shutdown still calls back through this object.
            m_pBase->Terminate();
            m_pBase.reset();
        }
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, Callback_GetTag());
    }
}

void CDTMBase::SetFdtVersion(LONG version) {
    m_pBase->SetFdtVersion(version);
}

void CDTMBase::LoadSchemas() {
    const std::wstring folder = m_pBase->GetSchemaPath();
    if (!folder.empty())
        GetXMLLoader().AddSchemasFromFolder(folder, true);
}

std::wstring CDTMBase::GetInformationDocument() {
    std::wstring text = Callback_GetInformationDocument();
    if (text.empty()) {
        CDTMInformationDocumentImpl document;
        document.SetContext(this);
        Callback_FillInformationDocument(document);
        text = document.GetXML();
    }
    m_pBase->SetInformationDocument(text);
    return text;
}

bool CDTMBase::HasCommunication() {
    if (!m_pBase)
        return false;
    switch (GetState()) {
    case DTM_STATE_GOING_OFFLINE:
    case DTM_STATE_ONLINE:
    case DTM_STATE_GOING_ONLINE:
    case DTM_STATE_COMMUNICATION_SET:
        return true;
    default:
        return false;
    }
}

void CDTMBase::Callback_GetClassID(CLSID* classId) {
    if (classId)
        *classId = GUID_NULL;
}

bool CDTMBase::Callback_ExecuteFunction(LONG, const std::wstring&, std::wstring&, bool* handled) {
    if (handled)
        *handled = false;
    return false;
}

void CDTMBase::OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_DECOUPLER_MESSAGE || !wParam)
        return;
    std::unique_ptr<std::wstring> invokeId(reinterpret_cast<std::wstring*>(wParam));
    try {
        if (m_pBase)
            m_pBase->CloseActiveXRequest(*invokeId, false);
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, Callback_GetTag());
    }
}

void CDTMBase::AsynchronousReleaseDTM() {
    Trace(Callback_GetTag(), L"CDTMBase::AsynchronousReleaseDTM", __LINE__);
    m_pDecoupler = nullptr; // deletes itself right after this call
    try {
        if (m_pBase)
            SignalPreparedToRelease();
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, Callback_GetTag());
    }
    Terminate();
    // May be the last reference: nothing of this object is touched afterwards.
    CComPtr<IDtm> self;
    self.Attach(m_self.Detach());
}

HRESULT CDTMBase::_Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) {
    CComPtr<IFdtContainer> held;
    held.Attach(container);
    return DTM_ENTRY(L"CDTMBase::_Environment").Boolean(result, kEnvironment, [&] {
        ApplyEnvironment(BstrText(systemTag), container);
        return true;
    });
}

HRESULT CDTMBase::_InitNew(BSTR deviceTypeDocument, VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_InitNew").Boolean(result, kInitNew, [&] {
        const std::wstring text = BstrText(deviceTypeDocument);
        CDeviceType deviceType(text, this);
        if (!Callback_IsDeviceTypeSupported(deviceType)) {
            const std::wstring location = DTM_LOCATION(L"CDTMBase::_InitNew");
            SignalError(CBaseException(location, ERR_DEVICE_TYPE_NOT_SUPPORTED, L"").GetDescription());
            GetLogger().Log(LOG_LEVEL_ERROR, GetTag(), location, L"Device type was not accepted!", text);
            return false;
        }
        Callback_SetDeviceType(deviceType);
        m_pBase->SetDeviceType(deviceType);
        SetState(DTM_STATE_RUNNING, false, L"");
        return true;
    });
}

HRESULT CDTMBase::_Config(BSTR userInformation, VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_Config").Boolean(result, kConfig, [&] {
        m_pBase->SetUserInfo(BstrText(userInformation));
        SetState(DTM_STATE_CONFIGURED, false, L"");
        return true;
    });
}

HRESULT CDTMBase::_SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) {
    CComPtr<IFdtCommunication> held;
    held.Attach(communication);
    return DTM_ENTRY(L"CDTMBase::_SetCommunication").Boolean(result, kSetCommunication, [&] {
        m_pBase->SetCommunication(communication);
        SetState(DTM_STATE_COMMUNICATION_SET, false, L"");
        bool agreed = false;
        try {
            agreed = Callback_SetCommunication();
        } catch (...) {
            LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, GetTag());
        }
        if (agreed)
            return true;
        m_pBase->SetCommunication(nullptr);
        SetState(DTM_STATE_CONFIGURED, false, L"");
        return false;
    });
}

HRESULT CDTMBase::_PrepareToRelease(VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_PrepareToRelease").Boolean(result, kPrepareToRelease, [&] {
        if (IsBusy())
            throw CBaseException(DTM_LOCATION(L"CDTMBase::PrepareToRelease"), ERR_DTM_BUSY, L"");
        if (!Callback_PrepareToRelease())
            return false;
        GetUIManager().Shutdown();
        if (GetState() == DTM_STATE_CONFIGURED)
            GetPersistenceManager().RequestSaveIfModified();
        SetState(DTM_STATE_ZOMBIE, false, L"");
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(), DTM_LOCATION(L"CDTMBase::_PrepareToRelease"),
                        L"DTM is in zombie state", L"");
        if (m_pDecoupler)
            m_pDecoupler->PostDestroy();
        return true;
    });
}

HRESULT CDTMBase::_PrepareToReleaseCommunication(VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_PrepareToReleaseCommunication")
        .Boolean(result, kPrepareToReleaseCommunication, [&] {
            if (IsBusy())
                throw CBaseException(DTM_LOCATION(L"CDTMBase::_PrepareToReleaseCommunication"), ERR_DTM_BUSY,
                                     L"");
            bool deferred = false;
            if (!Callback_PrepareToReleaseCommunication(&deferred))
                return false;
            if (!deferred)
                SignalPreparedToReleaseCommunication();
            return true;
        });
}

HRESULT CDTMBase::_ReleaseCommunication(VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_ReleaseCommunication").Boolean(result, kReleaseCommunication, [&] {
        if (!Callback_ReleaseCommunication())
            return false;
        m_pBase->SetCommunication(nullptr);
        SetState(DTM_STATE_CONFIGURED, false, L"");
        return true;
    });
}

HRESULT CDTMBase::_PrepareToDelete(VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_PrepareToDelete").Boolean(result, kPrepareToDelete, [&] {
        if (IsBusy())
            throw CBaseException(DTM_LOCATION(L"CDTMBase::PrepareToDelete"), ERR_DTM_BUSY, L"");
        if (!Callback_PrepareToDelete())
            return false;
        if (GetUIManager().HasOpenControls())
            throw CBaseException(DTM_LOCATION(L"CDTMBase::PrepareToDelete"), ERR_DTM_HAS_OPEN_VIEWS, L"");
        SetState(DTM_STATE_DESTROYED, false, L"");
        return true;
    });
}

HRESULT CDTMBase::_SetLanguage(LONG languageId, VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_SetLanguage").Boolean(result, kSetLanguage, [&] {
        const std::wstring id = CConversions::to_string(static_cast<long>(languageId));
        if (id != GetLanguageId()) {
            Callback_SetLanguage(id);
            m_pBase->SetLanguageId(id);
            SignalFunctionChanged();
        }
        return true;
    });
}

HRESULT CDTMBase::_GetFunctions(BSTR operationPhase, BSTR* functions) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetFunctions");
    if (!functions)
        return E_POINTER;
    std::wstring document;
    entry.Logged(kGetFunctions, [&] {
        document = GetFunctionManager().GetXML(BstrText(operationPhase));
        ValidateOrFilter(document, m_pBase->GetFdtVersionExtender(), entry.Location(),
                         &CXMLTagFilterBase::FilterFunctionsDocument);
    });
    *functions = SysAllocString(document.c_str());
    return S_OK;
}

HRESULT CDTMBase::_InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_InvokeFunctionRequest").Boolean(result, kInvokeFunctionRequest, [&] {
        GetFunctionManager().ExecuteFunction(BstrText(invokeId), BstrText(functionCall));
        return true;
    });
}

HRESULT CDTMBase::_PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_PrivateDialogEnabled").Boolean(result, kPrivateDialogEnabled, [&] {
        CanOpenPrivateDialog(enabled == VARIANT_TRUE);
        return true;
    });
}

template <class Work>
HRESULT CDTMBase::TextAnswer(CEntryPoint& entry, LONG operation, BSTR* answer, Work&& work) {
    if (!answer)
        return E_POINTER;
    std::wstring text;
    entry.Logged(operation, [&] { text = std::forward<Work>(work)(); });
    *answer = SysAllocString(text.c_str());
    return S_OK;
}

HRESULT CDTMBase::_GetParameters(BSTR, BSTR* document) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetParameters");
    if (!document)
        return E_POINTER;
    std::wstring text;
    entry.Logged(kParameter, [&] {
        text = m_pBase->GetParameterDocument().GetParameters();
        ValidateOrFilter(text, m_pBase->GetFdtVersionExtender(), entry.Location(),
                         &CXMLTagFilterBase::FilterParameterDocument);
    });
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, entry.Category(), entry.Location(),
                    L"Returned parameter document", text);
    *document = SysAllocString(text.c_str());
    return S_OK;
}

HRESULT CDTMBase::_SetParameters(BSTR, BSTR document, VARIANT_BOOL* result) {
    const std::wstring text = BstrText(document);
    const std::wstring location = DTM_LOCATION(L"CDTMBase::_SetParameters");
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(), location, text, L"");
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    bool locked = false;
    CBaseException failure;
    try {
        if (!m_pBase)
            throw CBaseException(location, ERR_CLASS_NOT_INITIALIZED, L"");
        VerifyCondition(kParameter);
        if (m_pBase->GetUserInfo().GetUserLevel() == 0)
            throw CBaseException(location, ERR_USER_LEVEL_PERMISSION, L"");
        CDTMParameterDocumentImpl parameters;
        parameters.LoadTemplate(text);
        if (!GetPersistenceManager().LockDataSet())
            return S_OK;
        locked = true;
        CComPtr<IXMLDOMDocument2> dom =
            GetXMLLoader().LoadFromString(text, true, CFdtCommonNamespaceManager());
        GetXMLLoader().CheckNamespace(dom, L"x-schema:DTMParameterSchema.xml");
        const bool changed = Callback_ApplyParameterDocument(parameters);
        *result = VARIANT_TRUE;
        if (changed) {
            SetDataSetState(1);
            GetPersistenceManager().RequestSaveIfModified();
        }
    } catch (...) {
        failure = ConvertCaughtException(L"CDTMBase::_SetParameters", DTM_SOURCE_FILE, __LINE__);
    }
    if (failure.IsSet()) {
        try {
            if (m_pBase) {
                SignalError(failure.GetDescription());
                SignalError(
                    CBaseException(location, ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, L"").GetDescription());
            }
        } catch (...) {
            LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, GetTag());
        }
        GetLogger().Log(LOG_LEVEL_ERROR, GetTag(), failure.GetLocation(), failure.GetDescription(),
                        failure.GetMessage());
    }
    if (locked) {
        try {
            GetPersistenceManager().UnlockDataSet();
        } catch (...) {
            LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, GetTag());
        }
    }
    return S_OK;
}

HRESULT CDTMBase::_GetChannels(IDispatch** channels) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetChannels");
    if (!channels)
        return E_POINTER;
    *channels = nullptr;
    entry.Logged(kChannel, [&] {
        if (CComPtr<IChannelCollection> dictionary = m_pBase->GetChannelDictionary())
            *channels = dictionary.Detach();
    });
    return S_OK;
}

HRESULT CDTMBase::_GetActiveXGuid(BSTR functionCall, BSTR* classId) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetActiveXGuid");
    return TextAnswer(entry, kActiveXInformation, classId,
                      [&] { return GetFunctionManager().FindActiveXClassId(BstrText(functionCall)); });
}

HRESULT CDTMBase::_GetActiveXProgId(BSTR functionCall, BSTR* progId) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetActiveXProgId");
    return TextAnswer(entry, kActiveXInformation, progId,
                      [&] { return GetFunctionManager().FindActiveXProgId(BstrText(functionCall)); });
}

HRESULT CDTMBase::_GetClassID(CLSID* classId) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetClassID");
    if (!classId)
        return E_POINTER;
    *classId = GUID_NULL;
    return entry.Answer(E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        Callback_GetClassID(classId);
        return S_OK;
    });
}

HRESULT CDTMBase::_IsDirty() {
    return DTM_ENTRY(L"CDTMBase::_IsDirty").Answer(S_FALSE, CEntryPoint::kNoStateCheck, [&] {
        return GetPersistenceManager().IsDirty() == 1 ? S_OK : S_FALSE;
    });
}

HRESULT CDTMBase::_Load(IStream* stream) {
    return DTM_ENTRY(L"CDTMBase::_Load").Answer(E_FAIL, kPersistLoad, [&] {
        GetPersistenceManager().Load(stream);
        SetState(DTM_STATE_EXISTING_CREATED, false, L"");
        return S_OK;
    });
}

HRESULT CDTMBase::_Save(IStream* stream, BOOL clearDirty) {
    return DTM_ENTRY(L"CDTMBase::_Save").Answer(E_FAIL, kPersistSave, [&] {
        GetPersistenceManager().Save(stream, clearDirty != 0);
        return S_OK;
    });
}

HRESULT CDTMBase::_GetSizeMax(ULARGE_INTEGER* size) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetSizeMax");
    if (!size)
        return E_POINTER;
    size->QuadPart = 0;
    return entry.Answer(E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        size->u.LowPart = GetPersistenceManager().CalculatePersistSize();
        return S_OK;
    });
}

HRESULT CDTMBase::_InitNew() {
    return DTM_ENTRY(L"CDTMBase::_InitNew (IPersistInit)").Answer(E_FAIL, kPersistInitNew, [&] {
        SetState(DTM_STATE_NEW_CREATED, false, L"");
        return S_OK;
    });
}

HRESULT CDTMBase::_OnChildParameterChanged(BSTR systemTag) {
    DTM_ENTRY(L"CDTMBase::_OnChildParameterChanged").Logged(CEntryPoint::kNoStateCheck, [&] {
        Callback_OnChildParameterChanged(BstrText(systemTag));
    });
    return S_OK;
}

HRESULT CDTMBase::_OnParameterChanged(BSTR, BSTR) {
    DTM_ENTRY(L"CDTMBase::_OnParameterChanged");
    return S_OK;
}

HRESULT CDTMBase::_OnLockDataSet(BSTR, BSTR) {
    DTM_ENTRY(L"CDTMBase::_OnLockDataSet").Logged(CEntryPoint::kNoStateCheck, [&] {
        GetPersistenceManager().SetLockedElsewhere(true);
    });
    return S_OK;
}

HRESULT CDTMBase::_OnUnlockDataSet(BSTR, BSTR, VARIANT_BOOL* result) {
    // Always answers VARIANT_FALSE.
    return DTM_ENTRY(L"CDTMBase::_OnUnlockDataSet").Boolean(result, CEntryPoint::kNoStateCheck, [&] {
        GetPersistenceManager().SetLockedElsewhere(false);
        return false;
    });
}
