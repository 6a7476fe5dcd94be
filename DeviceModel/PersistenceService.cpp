#include "DeviceModel/PersistenceService.h"

#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"

#include <stdexcept>
#include <vector>

namespace {

const wchar_t kTemplate[] = L"<?xml version='1.0'?>\n"
                            L"<DeviceModel version=\"0\">\n"
                            L"\t<OnlineData></OnlineData>\n"
                            L"\t<OfflineData></OfflineData>\n"
                            L"\t<AdditionalData></AdditionalData>\n"
                            L"</DeviceModel>\n";

std::wstring TextOf(IXMLDOMNode* node) {
    CComBSTR text;
    xmlcom::Check(node->get_text(&text), node);
    return text.str();
}

void SetTextOf(IXMLDOMNode* node, const std::wstring& value) {
    CComBSTR text(value);
    xmlcom::Check(node->put_text(text), node);
}

CComPtr<IXMLDOMNode> SelectMandatory(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(context, query);
    if (!node)
        throw std::runtime_error("Missing data node");
    return node;
}

// The bytes of a data node; a set that does not fit the declared store is damaged.
std::vector<BYTE> DataSetBytes(IXMLDOMNode* document, const wchar_t* query, const CBinaryBuffer* declared) {
    std::vector<BYTE> bytes = CConversions::to_byte_array(TextOf(SelectMandatory(document, query)));
    const ULONG expected = declared ? declared->GetLength() : 0;
    if (bytes.size() != expected)
        throw std::runtime_error("Data set does not fit the declared parameters");
    return bytes;
}

void Replace(CBinaryBuffer* buffer, const std::vector<BYTE>& bytes) {
    if (buffer)
        buffer->SetData(bytes.empty() ? nullptr : bytes.data(), static_cast<ULONG>(bytes.size()));
}

} // namespace

CPersistenceService::CPersistenceService(ICommonServices* commonServices, CParameters* parameters,
                                         IDTMNotification* notification)
    : m_pCommonServices(commonServices), m_pParameters(parameters), m_pNotification(notification) {}

void CPersistenceService::RegisterAdditionalData(IPersistence* object, const std::wstring& name) {
    m_additionalItems.emplace(name, object);
}

IPersistence* CPersistenceService::GetAdditionalData(const std::wstring& name) const {
    const auto it = m_additionalItems.find(name);
    return it == m_additionalItems.end() ? nullptr : it->second;
}

void CPersistenceService::Signal(const wchar_t* key) {
    if (m_pNotification)
        m_pNotification->SignalError(::GetText(key));
}

void CPersistenceService::LogError(const std::wstring& message) {
    if (m_pCommonServices && m_pCommonServices->GetLogger())
        m_pCommonServices->GetLogger()->Log(0, message, std::wstring());
}

std::wstring CPersistenceService::WriteToXML() {
    std::wstring result;
    CBaseException failure;
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(kTemplate, true, GetNullNamespaceManager());
        if (document) {
            {
                CAutoLock lock(*m_pParameters->GetLock());
                CXMLUtilities::SetAttributeValue(
                    document, L"/DeviceModel", L"version",
                    CConversions::to_string(static_cast<unsigned long>(m_formatVersion)));
                if (const CBinaryBuffer* online =
                        m_pParameters->GetStore(CParameters::ONLINE_STORE)->GetBuffer(false))
                    SetTextOf(SelectMandatory(document, L"//OnlineData"), online->ToHexString());
                if (const CBinaryBuffer* offline =
                        m_pParameters->GetStore(CParameters::OFFLINE_STORE)->GetBuffer(false))
                    SetTextOf(SelectMandatory(document, L"//OfflineData"), offline->ToHexString());
            }
            CBaseException itemFailure;
            try {
                for (const auto& [name, object] : m_additionalItems) {
                    if (!object)
                        continue;
                    CComPtr<IXMLDOMElement> element;
                    CComBSTR elementName(name);
                    xmlcom::Check(document->createElement(elementName, &element), document.p);
                    if (!element)
                        continue;
                    CXMLUtilities::SetAttributeValue(element, L"", name, object->WriteToXML());
                    if (CComPtr<IXMLDOMNode> additional =
                            xmlcom::SelectSingleNode(document, L"//AdditionalData")) {
                        CComPtr<IXMLDOMNode> appended;
                        xmlcom::Check(additional->appendChild(element, &appended), additional.p);
                    }
                }
            } catch (...) {
                itemFailure = ConvertCaughtException(L"CPersistenceService::SaveAdditionalData",
                                                     DTM_SOURCE_FILE, __LINE__);
            }
            if (itemFailure.IsSet())
                itemFailure.Rethrow(L"CPersistenceService::SaveAdditionalData");
            CComBSTR xml;
            xmlcom::Check(document->get_xml(&xml), document.p);
            result = xml.str();
        }
    } catch (...) {
        failure = ConvertCaughtException(L"CPersistenceService::WriteToXML", DTM_SOURCE_FILE, __LINE__);
    }
    if (failure.IsSet()) {
        Signal(L"PERSISTENCE_SERVICE_ERROR_SAVING_DATA");
        LogError(L"Error during saving Device Model data.");
        return std::wstring();
    }
    return result;
}

void CPersistenceService::ReadFromXML(const std::wstring& text) {
    CBaseException failure;
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(text, true, GetNullNamespaceManager());
        if (!document)
            throw std::runtime_error("No document");
        const ULONG version = CConversions::to_ulong(
            CXMLUtilities::GetAttributeValue(document, L"/DeviceModel", L"version", false), 10);
        if (version != m_formatVersion) {
            LogError(L"Error during loading Device Model data: data version mismatch or invalid data!");
            Signal(L"PERSISTENCE_SERVICE_ERROR_DATA_VERSION_MISMATCH");
            return;
        }
        {
            CAutoLock lock(*m_pParameters->GetLock());
            CVirtualMemory* online = m_pParameters->GetStore(CParameters::ONLINE_STORE);
            CVirtualMemory* offline = m_pParameters->GetStore(CParameters::OFFLINE_STORE);
            // Both sets are read and checked whole before either store changes.
            const std::vector<BYTE> onlineBytes =
                DataSetBytes(document, L"//OnlineData", online->GetBuffer(false));
            const std::vector<BYTE> offlineBytes =
                DataSetBytes(document, L"//OfflineData", offline->GetBuffer(false));
            Replace(online->GetBuffer(false), onlineBytes);
            online->RunAllUpdaters();
            Replace(offline->GetBuffer(true), offlineBytes);
            offline->RunAllUpdaters();
            offline->GetBufferAdministration()->Commit();
            offline->GetBufferAdministration()->ResetModified();
        }
        CBaseException itemFailure;
        try {
            for (const auto& [name, object] : m_additionalItems) {
                if (!object)
                    continue;
                if (CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(document, L"//" + name))
                    object->ReadFromXML(CXMLUtilities::GetNodeValue(node, L"//@" + name, false));
            }
        } catch (...) {
            itemFailure =
                ConvertCaughtException(L"CPersistenceService::ReadAdditionalData", DTM_SOURCE_FILE, __LINE__);
        }
        if (itemFailure.IsSet())
            itemFailure.Rethrow(L"CPersistenceService::ReadAdditionalData");
        ClearDirty();
    } catch (...) {
        failure = ConvertCaughtException(L"CPersistenceService::ReadFromXML", DTM_SOURCE_FILE, __LINE__);
    }
    if (failure.IsSet()) {
        Signal(L"PERSISTENCE_SERVICE_ERROR_LOADING_DATA");
        LogError(L"Error during loading Device Model data.");
    }
}

bool CPersistenceService::IsDirty() {
    return m_pParameters->GetStore(CParameters::OFFLINE_STORE)->GetBufferAdministration()->IsModified();
}

void CPersistenceService::ClearDirty() {
    m_pParameters->GetStore(CParameters::OFFLINE_STORE)->GetBufferAdministration()->ResetModified();
}
