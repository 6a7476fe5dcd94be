// CLinkedDTMListImpl: the DTMs that the frame's topology reports below a DTM for one protocol,
// each with its system tag, device tag, device type name and bus information.
#pragma once

#include "dtmbase/documents/BusInformation.h"

#include <memory>
#include <string>
#include <vector>

class IContainerServices;

// One linked DTM. Its values are those of the last successful read of the other DTM's document.
class CLinkedDTM {
public:
    virtual ~CLinkedDTM() = default;
    // Takes ownership of the bus information; the result of Update.
    virtual bool Initialize(const std::wstring& systemTag, std::unique_ptr<CBusInformation> busInformation,
                            IContainerServices* containerServices) = 0;
    // Writes the bus information to the other DTM and reads it back; the proxy's failures and the
    // text's parse failures pass to the caller, and the kept values stay.
    virtual void SetBusInformation(const std::wstring& xml) = 0;
    virtual std::wstring GetBusInformation() = 0;
    virtual std::wstring GetTag() = 0;
    virtual std::wstring GetDeviceTypeName() = 0;
};

class CLinkedDTMImpl : public CLinkedDTM {
public:
    CLinkedDTMImpl() = default;
    CLinkedDTMImpl(const CLinkedDTMImpl&) = delete;
    CLinkedDTMImpl& operator=(const CLinkedDTMImpl&) = delete;

    bool Initialize(const std::wstring& systemTag, std::unique_ptr<CBusInformation> busInformation,
                    IContainerServices* containerServices) override;
    void SetBusInformation(const std::wstring& xml) override;
    std::wstring GetBusInformation() override;
    std::wstring GetTag() override { return m_tag; }
    std::wstring GetDeviceTypeName() override { return m_deviceTypeName; }

    // Reads the other DTM's document; false after a logged failure (values read before it stay).
    bool Update();

private:
    IContainerServices* m_containerServices = nullptr;
    std::wstring m_systemTag;
    std::unique_ptr<CBusInformation> m_busInformation;
    std::wstring m_tag;
    std::wstring m_deviceTypeName;
};

class CLinkedDTMList {
public:
    virtual ~CLinkedDTMList() = default;
    virtual size_t GetCount() = 0;
    // The item stays the list's; 513 outside 0 to count - 1.
    virtual CLinkedDTM* GetAt(size_t index) = 0;
    virtual void Clear() = 0;
    virtual void Refresh(const std::wstring& parentSystemTag, const std::wstring& protocolId,
                         const std::wstring& busCategory) = 0;
    virtual void SetContainerServices(IContainerServices* containerServices) = 0;
};

// Used on the frame's apartment thread; no lock.
class CLinkedDTMListImpl : public CLinkedDTMList {
public:
    CLinkedDTMListImpl() = default;
    CLinkedDTMListImpl(const CLinkedDTMListImpl&) = delete;
    CLinkedDTMListImpl& operator=(const CLinkedDTMListImpl&) = delete;
    ~CLinkedDTMListImpl() override { Clear(); }

    size_t GetCount() override { return m_items.size(); }
    CLinkedDTM* GetAt(size_t index) override;
    // Items handed out by GetAt are destroyed.
    void Clear() override { m_items.clear(); }
    // Rebuilds the list in the frame's order: 528 without container services, 557 with the bus
    // category as message when the category has no bus information kind (and a DTM is linked).
    // A linked DTM whose document cannot be read is left out.
    void Refresh(const std::wstring& parentSystemTag, const std::wstring& protocolId,
                 const std::wstring& busCategory) override;
    void SetContainerServices(IContainerServices* containerServices) override {
        m_containerServices = containerServices;
    }

private:
    std::vector<std::unique_ptr<CLinkedDTM>> m_items;
    IContainerServices* m_containerServices = nullptr;
};
