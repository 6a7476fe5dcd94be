#include "dtmbase/documents/DtmDeviceList.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"

using xmlcom::Check;

CDtmDeviceList::~CDtmDeviceList() {
    Clear();
    m_document = nullptr;
}

void CDtmDeviceList::LoadFromXML(const std::wstring& xml) {
    Clear();
    CNamespaceManager namespaces;
    namespaces.AddNamespace(L"devList", L"x-schema:DTMDeviceListSchema.xml");
    m_document = GetXMLLoader().LoadFromString(xml, true, namespaces);
    CComPtr<IXMLDOMNodeList> elements;
    Check(m_document->selectNodes(
              CComBSTR(L"/FDT/DeviceList/Device|/devList:FDT/devList:DeviceList/devList:Device"), &elements),
          m_document.p);
    for (;;) {
        CComPtr<IXMLDOMNode> element;
        if (Check(elements->nextNode(&element), elements.p) != S_OK || !element)
            break;
        AddDtmDevice(new CDtmDevice(element));
    }
}

void CDtmDeviceList::AddDtmDevice(CDtmDevice* device) {
    if (!device)
        throw CBaseException(DTM_LOCATION(L"CDtmDeviceList::AddDtmDevice"), ERR_INVALID_ARGUMENT, L"");
    m_devices.emplace_back(device);
}

void CDtmDeviceList::Clear() {
    m_devices.clear();
}

std::wstring CDtmDeviceList::GetXML() const {
    if (!m_document)
        throw CBaseException(DTM_LOCATION(L"CDtmDeviceList::GetXML"), ERR_CLASS_NOT_INITIALIZED, L"");
    CComBSTR text;
    Check(m_document->get_xml(&text), m_document.p);
    return text.str();
}
