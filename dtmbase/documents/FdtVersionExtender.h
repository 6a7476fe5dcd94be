// FDT version extenders: what differs between frames of FDT 1.2 and FDT 1.2.1 (the version
// number, the tag filter of outgoing documents, which outgoing frame calls each DTM state allows).
#pragma once

#include "dtmbase/documents/XMLTagFilter.h"
#include "platform/base/Types.h"

#include <memory>
#include <string>

class IDTMStatus;

// An extender never changes its version or its filter while it lives; it keeps no state beyond
// the status pointer and its filters. Throws nothing of its own.
class CFdtVersionExtenderBase {
public:
    // Not owned, never null; outlives the extender.
    explicit CFdtVersionExtenderBase(IDTMStatus* status) : m_status(status) {}
    virtual ~CFdtVersionExtenderBase() = default;
    CFdtVersionExtenderBase(const CFdtVersionExtenderBase&) = delete;
    CFdtVersionExtenderBase& operator=(const CFdtVersionExtenderBase&) = delete;

    // 0 FDT 1.2, 1 FDT 1.2.1.
    virtual LONG GetFdtVersion() { return 0; }
    // Owned by the extender; valid while it lives.
    virtual CXMLTagFilterBase* GetTagFilter() = 0;
    // Whether the outgoing call of the condition (0 to 29) may be made in the current DTM state.
    virtual bool IsConditionAllowed(LONG) { return true; }
    // "? Unknown Condition ?" outside 0 to 29.
    virtual std::wstring GetConditionName(LONG condition);

protected:
    IDTMStatus* m_status;
};

// Every outgoing call allowed; the stripping filter.
class CFdtVersionExtender_1_2 : public CFdtVersionExtenderBase {
public:
    explicit CFdtVersionExtender_1_2(IDTMStatus* status)
        : CFdtVersionExtenderBase(status), m_filter(status) {}
    CXMLTagFilterBase* GetTagFilter() override { return &m_filter; }

private:
    CXMLTagFilter_1_2 m_filter;
};

// The condition table, read with the state of the moment; the pass-through filter.
class CFdtVersionExtender_1_2_1 : public CFdtVersionExtender_1_2 {
public:
    explicit CFdtVersionExtender_1_2_1(IDTMStatus* status)
        : CFdtVersionExtender_1_2(status), m_filter(status) {}
    LONG GetFdtVersion() override { return 1; }
    CXMLTagFilterBase* GetTagFilter() override { return &m_filter; }
    // False for a condition or a state outside the table.
    bool IsConditionAllowed(LONG condition) override;

private:
    CXMLTagFilter_1_2_1 m_filter;
};

// The base services' change of extender when the frame announces its FDT version: keeps the active
// one when its version is the requested one, else answers a new one (FDT 1.2 for an unknown
// version, with a warning) and logs the version it runs in. Log entries carry the DTM's tag.
std::unique_ptr<CFdtVersionExtenderBase>
SelectFdtVersionExtender(std::unique_ptr<CFdtVersionExtenderBase> active, LONG version, IDTMStatus* status);
