// CExportServiceBase: the registered device variables into and out of the FDT parameter document.
#pragma once

#include "DeviceModel/ExportServiceInterfaces.h"
#include "platform/base/Types.h"

#include <set>
#include <string>
#include <vector>

class CParameterBase;
class CParameters;
class CPrimitiveParameter;
class IAuditService;
class ICommonServices;
class IDTMNotification;

// Export writes the offline values of the registered parameters; import takes back only the
// variables marked writable, and only into the offline data set. Import is outside input: a
// variable naming a parameter that the user could not change is refused like an unknown one.
// Used on the frame's apartment thread; nothing is owned; no operation throws.
class CExportServiceBase : public IExportService {
public:
    // The audit service may be null: imported values are then not audited.
    CExportServiceBase(CParameters* registry, IAuditService* auditService, ICommonServices* commonServices,
                       IDTMNotification* notification);
    CExportServiceBase(const CExportServiceBase&) = delete;
    CExportServiceBase& operator=(const CExportServiceBase&) = delete;

    bool RegisterParameter(LONG id) override;
    void ExportVariables(IDTMParameterDocument* document) override;
    void ImportVariables(IDTMParameterDocument* document) override;

    // The builder of the audit events of imported values; without one imports are not audited.
    void SetAuditTrailEventBuilder(IAuditTrailEventBuilder* builder) { m_pEventBuilder = builder; }
    const std::vector<LONG>& GetExportOrder() const { return m_exportOrder; }
    bool IsRegistered(LONG id) const { return m_registered.count(id) != 0; }

protected:
    void LogError(const std::wstring& message, const std::wstring& details) const;
    void LogWarning(const std::wstring& message, const std::wstring& details) const;

    ICommonServices* m_pCommonServices;
    CParameters* m_pRegistry;
    IAuditService* m_pAuditService;
    IDTMNotification* m_pNotification;

private:
    void WriteVariables(IXMLDOMDocument* document);
    void WriteVariable(IXMLDOMDocument* document, IXMLDOMNode* variables, CParameterBase* parameter);
    // False when the data type has no typed form.
    bool WriteTypedValue(IXMLDOMDocument* document, IXMLDOMElement* variable, CPrimitiveParameter* parameter);
    void WriteNumber(IXMLDOMDocument* document, IXMLDOMElement* variable, IXMLDOMNode* variant,
                     CPrimitiveParameter* parameter);
    void ImportVariable(IXMLDOMNode* variable);
    // False with the error text set when the parameter refused the text.
    bool SetFromText(CPrimitiveParameter* parameter, IXMLDOMNode* variable, std::wstring& errorText);

    IAuditTrailEventBuilder* m_pEventBuilder = nullptr;
    std::set<LONG> m_registered;
    std::vector<LONG> m_exportOrder;
};
