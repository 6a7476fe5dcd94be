#include "dtmbase/core/LanguageAndItems.h"

#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "common/Conversions.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/NotificationIds.h"
#include "common/Paths.h"
#include "common/Services.h"
#include "common/XMLComHelpers.h"
#include "common/XMLUtilities.h"
#include "common/XmlEscape.h"
#include "platform/com/Bstr.h"

namespace {

const wchar_t kDefaultLanguage[] = L"1033";
const wchar_t kLanguageFile[] = L".\\NLS\\Language.xml";
const wchar_t kLanguageChanged[] = L"<DTMInfo languageChanged='1'/>";
constexpr LONG kOfflineParameterize = 10;
constexpr LONG kOnlineParameterize = 12;
constexpr LONG kObserve = 8;
constexpr LONG kAvailableWithCommunication = 0;
constexpr LONG kAlwaysAvailable = 2;

void SetText(VARIANT* value, const std::wstring& text) {
    value->bstrVal = SysAllocString(text.c_str());
    value->vt = VT_BSTR;
}

} // namespace

CLanguageAndItems::CLanguageAndItems(ICoreContext& context, const CoreSettings& settings,
                                     CBrandingManager& branding, IDeviceIdentity& identity,
                                     ICommandQueue& worker)
    : m_context(context), m_settings(settings), m_branding(branding), m_identity(identity), m_worker(worker) {
}

void CLanguageAndItems::SetLanguage(const std::wstring& languageId) {
    const std::wstring file = JoinPath(m_settings.dtmFolder, kLanguageFile);
    bool changed = false;
    CBaseException failure;
    try {
        CComPtr<IXMLDOMNode> information = m_branding.GetDTMInformation();
        if (information && languageId != kDefaultLanguage) {
            const std::optional<std::wstring> literal = QuoteXPathLiteral(languageId);
            // The DTM does not offer a language its branding does not list.
            if (!literal || !xmlcom::SelectSingleNode(information, L"//fdt:SupportedLanguages/fdt:LanguageId"
                                                                   L"[@languageId=" +
                                                                       *literal + L"]"))
                return;
        }
        if (GetLanguageSupport().GetLanguage() != languageId) {
            GetLanguageSupport().SetLanguageFromFile(file, languageId, true);
            changed = true;
        }
    } catch (...) {
        failure = ConvertCaughtException(L"CDTMCoreImpl::Callback_SetLanguage", DTM_SOURCE_FILE, __LINE__);
    }
    if (failure.IsSet()) {
        const std::wstring location = DTM_LOCATION(L"CDTMCoreImpl::Callback_SetLanguage");
        if (failure.GetErrorCode() == ERR_LANGUAGE_NOT_SUPPORTED) {
            GetLanguageSupport().SetLanguageFromFile(file, kDefaultLanguage, true);
            GetLogger().Log(LOG_LEVEL_ERROR, location, failure.GetLocation(), failure.GetDescription(),
                            failure.GetMessage());
        }
        failure.Rethrow(location);
    }
    if (changed)
        m_context.Dtm().GetUIManager().NotifyAll(NOTIFY_DTM_INFO, kLanguageChanged);
}

void CLanguageAndItems::GetItem(const std::wstring& name, VARIANT* value) {
    if (!value)
        xmlcom::ThrowPointer();
    if (HRESULT hr = VariantClear(value); FAILED(hr))
        _com_issue_error(hr);
    if (name == L"CompanyLogoPath") {
        SetText(value, m_branding.GetCompanyLogoPath());
    } else if (name == L"DeviceImagePath") {
        SetText(value, m_branding.GetDevicePicturePath(m_deviceTypeName));
    } else if (name == L"ABOUT_VIEW_URL") {
        SetText(value, m_branding.GetAboutFilePath());
    } else if (name == L"DeviceCategory") {
        SetText(value, GetText(L"ID_CATEGORY_OF_DEVICE"));
    } else if (name == L"Manufacturer") {
        SetText(value, GetText(L"ID_MANUFACTURER"));
    } else if (name == L"DTMVersion") {
        CComPtr<IXMLDOMNode> information = m_branding.GetDTMInformation();
        if (!information)
            xmlcom::ThrowPointer();
        SetText(value, CXMLUtilities::GetAttributeValue(information, L"./DtmInfo/fdt:VersionInformation",
                                                        L"version", true));
    } else if (name == L"IsIdentityCheckNeeded") {
        // A failed check is answered once; the next online work checks again.
        SetText(value, CConversions::to_string(m_identity.TakeCheckNeeded()));
    } else if (name == L"IsConsistencyUploadNeeded") {
        IDeviceModel* model = m_context.DeviceModel();
        if (IOnlineConsistencyService* consistency = model ? model->GetOnlineConsistencyService() : nullptr)
            SetText(value, CConversions::to_string(!consistency->IsConsistent()));
    } else if (name == L"CyclicTimeInterval") {
        value->vt = VT_UINT;
        value->uintVal = m_settings.cyclicInterval;
    }
}

bool CLanguageAndItems::SetItem(const std::wstring& name, const VARIANT& value) {
    const bool queueLimit = name == L"MaxNumberOfWorkerQueueItems";
    if (!queueLimit && name != L"PrintRequest")
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::Callback_SetItem"), ERR_ITEM_NOT_FOUND, L"");
    const UINT number = CConversions::to_uint(VariantToText(value));
    if (queueLimit) {
        m_worker.SetLimit(number);
    } else if (IDocumentationService* documentation =
                   m_context.DeviceModel() ? m_context.DeviceModel()->GetDocumentationService() : nullptr) {
        documentation->RequestPrint(static_cast<LONG>(number));
    }
    return true;
}

void CLanguageAndItems::RegisterOwnFunctions() {
    if (m_ownFunctionsRegistered)
        return;
    CFunctionManagerImpl& functions = m_context.Dtm().GetFunctionManager();
    functions.AddStandardFunction(3, kOnlineParameterize, L"Sorrelin.KorvanePyrel1Ctrl",
                                  kAvailableWithCommunication, true);
    functions.AddStandardFunction(4, kObserve, L"Wendrake.UICtrl", kAvailableWithCommunication, false);
    functions.AddActiveXFunction(10, L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL", L"Lumivex.DTMInformationView",
                                 kAlwaysAvailable, false);
    // The offline user interface: what a frame finds to open it, and what its print request and
    // the documentation of the offline data set name.
    functions.AddStandardFunction(2, kOfflineParameterize, L"Calderis.KorvanePyrel1Ctrl", kAlwaysAvailable,
                                  true);
    m_ownFunctionsRegistered = true;
}
