#include "dtmbase/DTMBase.h"

#include "common/Conversions.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/Logger.h"
#include "common/NamespaceManager.h"
#include "common/Paths.h"
#include "common/Services.h"
#include "common/XMLUtilities.h"
#include "dtmbase/DTMBaseEntry.h"
#include "dtmbase/documents/DTMState.h"
#include "platform/com/Variant.h"

namespace {

using com::BstrText;

enum InformationOperation : LONG {
    kInformation = 20,
    kEnvironment2 = 43,
    kInformation2 = 45,
};

enum FdtVersion : LONG {
    kFdt12 = 0,
    kFdt121 = 1,
};

BYTE VersionNumber(IXMLDOMNode* document, const wchar_t* query) {
    return CConversions::to_byte(VariantToText(CXMLUtilities::GetNodeValueVariant(document, query, false)));
}

} // namespace

HRESULT CDTMBase::_GetInformation(BSTR* information) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetInformation");
    if (!information)
        return E_POINTER;
    std::wstring text;
    entry.Logged(kInformation, [&] {
        text = GetInformationDocument();
        ValidateOrFilter(text, m_pBase->GetFdtVersionExtender(), entry.Location(),
                         &CXMLTagFilterBase::FilterInformationDocument);
    });
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, entry.Category(), entry.Location(), L"Returned information XML",
                    text);
    *information = SysAllocString(text.c_str());
    return S_OK;
}

HRESULT CDTMBase::_Environment2(BSTR systemTag, IFdtContainer* container, BSTR fdtVersion,
                                VARIANT_BOOL* result) {
    CComPtr<IFdtContainer> held;
    held.Attach(container);
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_Environment2");
    const std::wstring tag = BstrText(systemTag);
    const std::wstring version = BstrText(fdtVersion);
    return entry.Boolean(result, kEnvironment2, [&] {
        BYTE major = 1;
        BYTE minor = 2;
        BYTE release = 1;
        if (!version.empty()) {
            // What cannot be read keeps its start value: an unreadable text means FDT 1.2.1.
            try {
                CComPtr<IXMLDOMDocument2> document =
                    GetXMLLoader().LoadFromString(version, false, CFdtCommonNamespaceManager());
                major = VersionNumber(document, L"//@major");
                minor = VersionNumber(document, L"//@minor");
                release = VersionNumber(document, L"//@release");
            } catch (...) {
                LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, entry.Category());
            }
        }
        if (major == 1 && minor == 2 && release == 0)
            SetFdtVersion(kFdt12);
        else if (major == 1 && minor == 2 && release == 1)
            SetFdtVersion(kFdt121);
        else
            throw CBaseException(DTM_LOCATION(L"CDTMBase::_Environment2"), ERR_UNSUPPORTED_FDT_VERSION, L"");
        ApplyEnvironment(tag, container);
        return true;
    });
}

void CDTMBase::ApplyEnvironment(const std::wstring& systemTag, IFdtContainer* container) {
    m_pBase->SetSystemTag(systemTag);
    m_pBase->SetContainer(container);
    LoadSchemas();
    SetState(GetState() == DTM_STATE_NEW_CREATED ? DTM_STATE_NEW_ENABLED : DTM_STATE_RUNNING, false, L"");
}

HRESULT CDTMBase::_SetSystemGuiLabel(BSTR label, VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_SetSystemGuiLabel").Boolean(result, kInformation2, [&] {
        SetSystemGuiLabel(BstrText(label));
        return true;
    });
}

HRESULT CDTMBase::_GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId, BSTR* information) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetDeviceIdentificationInformation");
    if (!information)
        return E_POINTER;
    std::wstring answer;
    entry.Logged(kInformation2, [&] {
        const std::wstring location = entry.Location();
        // These three are the frame's to hear, not failures of the DTM.
        auto tellFrame = [&](USHORT code) {
            SignalError(CBaseException(location, code, L"").GetDescription());
        };
        CDeviceType type(BstrText(deviceType), this);
        const std::wstring protocol = BstrText(protocolId);
        if (!type.HasProtocol(protocol)) {
            tellFrame(ERR_PROTOCOL_NOT_SUPPORTED);
            return;
        }
        if (!Callback_IsDeviceTypeSupported(type)) {
            tellFrame(ERR_DEVICE_TYPE_NOT_SUPPORTED);
            return;
        }
        answer = Callback_GetDeviceIdentificationInformation(type, protocol);
        if (!FileExists(JoinPath(m_pBase->GetSchemaPath(), protocol)))
            tellFrame(ERR_PROTOCOL_SCHEMA_NOT_FOUND);
    });
    *information = SysAllocString(answer.c_str());
    return S_OK;
}
