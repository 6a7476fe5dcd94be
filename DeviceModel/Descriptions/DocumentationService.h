// CDocumentationService: the FDT documentation of a DTM function for printing, and the DTM's
// print requests to the frame.
#pragma once

#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/Descriptions/DocumentationSections.h"
#include "platform/xml/XmlDom.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CParameters;
class CVirtualMemory;
class ICommonServices;
class ICommunication;
class IDTMBase;
class IDeviceTypeVersion;
class IDocumentationBuilder;
class IDocumentationBuilderFactory;
class IFunctionCatalog;

// Built and given its UI service during the model's start-up; afterwards every operation runs on
// the command worker thread. Values are read under the registry lock, never while the device is
// asked for them.
class CDocumentationService : public IDocumentationService {
public:
    // Any neighbour may be null; what needs a missing one fails as an error of that request.
    // Without builders every declared documentation answers empty.
    CDocumentationService(IDTMBase* dtmBase, ICommonServices* commonServices, CParameters* parameters,
                          IDeviceTypeVersion* deviceType, IFunctionCatalog* functions,
                          IDocumentationBuilderFactory* builders, ICommunication* communication);
    ~CDocumentationService() override;

    void RequestPrint(LONG functionId) override;
    bool RegisterFunctionDocumentation(LONG functionId, const std::wstring& documentation) override;
    bool AddDocumentation(LONG documentationId, const std::wstring& name,
                          const std::wstring& defaultSectionName) override;
    bool AddSection(LONG sectionId, const std::wstring& name, LONG documentationId) override;
    bool RemoveSection(LONG sectionId, LONG documentationId) override;
    bool AddParameter(LONG parameterId, LONG documentationId, LONG sectionId) override;
    bool RemoveParameter(LONG parameterId, LONG documentationId, LONG sectionId) override;
    std::wstring GetDocumentation(LONG functionId, bool online) override;
    std::wstring GetDocumentationForFunctionCall(const std::wstring& functionCall, bool online) override;
    void SetDefaultSectionName(const std::wstring& name, LONG documentationId) override;
    bool UnregisterFunctionDocumentation(LONG functionId) override;
    bool AddDocumentationForDataSet(LONG documentationId, LONG dataSetId, const std::wstring& name,
                                    const std::wstring& defaultSectionName) override;
    void SetUIService(IUIService* uiService) override { m_pUIService = uiService; }

    // The func:functionId of an FDTFunctionCall text; throws when there is none or it is not decimal.
    static LONG GetFunctionCallId(const std::wstring& functionCall);

private:
    CDMDocumentation* FindDocumentation(LONG documentationId) const;
    void WriteSections(CDMDocumentation& declared, CVirtualMemory* store, IDocumentationBuilder& document);
    void WalkLayout(LONG functionId, bool online, IDocumentationBuilder& document);
    struct Walk;
    void DocumentEntry(Walk& walk, IXMLDOMNode* entry, IDocumentationBuilder& document);
    bool UploadParametersForOnlinePrinting(const std::vector<LONG>& ids, CVirtualMemory* store);
    void InsertDocumentVariable(LONG parameterId, CVirtualMemory* store, IDocumentationBuilder& document);
    void LogError(const std::wstring& message, const std::wstring& details);
    void SignalError(const std::wstring& text);

    std::map<LONG, std::wstring> m_userDocumentation;
    std::map<LONG, std::unique_ptr<CDMDocumentation>> m_documentations;
    std::map<LONG, LONG> m_dataSetIds;
    IDTMBase* m_pDTMBase;
    ICommonServices* m_pCommonServices;
    IDeviceTypeVersion* m_pDeviceType;
    IFunctionCatalog* m_pFunctions;
    IDocumentationBuilderFactory* m_pBuilders;
    CParameters* m_pParameters;
    ICommunication* m_pCommunication;
    IUIService* m_pUIService = nullptr;
    bool m_onlineUpload = false;
};
