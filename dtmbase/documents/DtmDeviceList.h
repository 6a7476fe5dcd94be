// CDtmDeviceList: a device list handed in by the frame, with one CDtmDevice per "Device" element.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <string>
#include <vector>

// One entry of the list, bound to its "Device" element in the list's document: changes made to
// the element show in CDtmDeviceList::GetXML.
class CDtmDevice {
public:
    explicit CDtmDevice(IXMLDOMNode* element) : m_element(element) {}
    CDtmDevice(const CDtmDevice&) = delete;
    CDtmDevice& operator=(const CDtmDevice&) = delete;
    virtual ~CDtmDevice() = default;

    IXMLDOMNode* GetElement() const { return m_element; }

private:
    CComPtr<IXMLDOMNode> m_element;
};

// Used within one call of the frame on its thread; no lock. Loader and DOM failures pass on.
class CDtmDeviceList {
public:
    CDtmDeviceList() = default;
    CDtmDeviceList(const CDtmDeviceList&) = delete;
    CDtmDeviceList& operator=(const CDtmDeviceList&) = delete;
    virtual ~CDtmDeviceList();

    // Drops the devices first, then validates the text; the devices are the "Device" elements with
    // or without the "devList" prefix, in document order. A text that does not load fails with 526:
    // the list stays empty and the previous document stays.
    void LoadFromXML(const std::wstring& xml);
    // Takes ownership; a null device fails with 551.
    void AddDtmDevice(CDtmDevice* device);
    // Destroys the devices; the document stays.
    void Clear();
    // The document with every change made through the devices' elements; 528 before a load.
    std::wstring GetXML() const;

    const std::vector<std::unique_ptr<CDtmDevice>>& GetDevices() const { return m_devices; }

private:
    CComPtr<IXMLDOMDocument2> m_document;
    std::vector<std::unique_ptr<CDtmDevice>> m_devices;
};
