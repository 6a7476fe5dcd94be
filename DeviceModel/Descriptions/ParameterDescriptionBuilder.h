// CParameterDescriptionBuilder: the ControlData element of one parameter of one store, the value
// with its label, unit, state flags and, by data type, limits, choices or bits.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

class CParameterBase;
class CPrimitiveParameter;
class CVirtualMemory;

// The control kind a user interface picks a parameter descriptor by.
enum ParameterType : LONG {
    PARAMETER_TYPE_NUMERIC = 0,
    PARAMETER_TYPE_STRING = 1,
    PARAMETER_TYPE_ENUMERATION = 2,
    PARAMETER_TYPE_BIT_ENUMERATION = 3,
    PARAMETER_TYPE_OTHER = 4,
    PARAMETER_TYPE_NOT_A_VALUE = 5,
    PARAMETER_TYPE_DATE = 6,
};

// The name written as valueType; "EUnknownValueType" for a code without a name.
std::wstring DataTypeToString(LONG dataType);

class IParameterDescriptionBuilder {
public:
    virtual ~IParameterDescriptionBuilder() = default;
    // The ControlData text; "<ControlData />" for no store, an unknown id or any failure.
    virtual std::wstring GetParameterDescription(LONG id, bool editable) = 0;
    // The caller keeps ownership; may be null.
    virtual void SetVirtualMemory(CVirtualMemory* store) = 0;
    virtual void SetValidityPeriod(ULONG seconds) = 0;
};

class ICustomParameterDescriptionBuilder : public IParameterDescriptionBuilder {
public:
    using IParameterDescriptionBuilder::GetParameterDescription;
    // Also reports the parameter's ParameterType (5 for an unknown id); described as editable.
    virtual std::wstring GetParameterDescription(LONG id, LONG& parameterType) = 0;
};

// Not shared across threads: the UI service's builder serves the frame's apartment thread, a
// method built-in on the command worker thread uses one of its own. Reads of a parameter are made
// under the store's registry lock, as device replies are written into the same store.
class CParameterDescriptionBuilder : public ICustomParameterDescriptionBuilder {
public:
    explicit CParameterDescriptionBuilder(CVirtualMemory* store);

    std::wstring GetParameterDescription(LONG id, bool editable) override;
    std::wstring GetParameterDescription(LONG id, LONG& parameterType) override;
    void SetVirtualMemory(CVirtualMemory* store) override { m_pStore = store; }
    void SetValidityPeriod(ULONG seconds) override { m_validityPeriod = seconds; }

    // For value parameters of the types that have no items of their own; adds nothing here.
    virtual void AddCustomAttributes(CPrimitiveParameter* parameter, IXMLDOMElement* controlData);
    virtual LONG GetCustomParameterType(CPrimitiveParameter* parameter);

    // The attributes and children of one parameter on a given ControlData node, without the
    // template and the top-level available and enabled rules. Failures pass to the caller; a null
    // node is the E_POINTER COM error.
    void BuildDescription(CParameterBase* parameter, IXMLDOMNode* controlData);
    LONG GetParameterType(LONG id);

    CVirtualMemory* GetVirtualMemory() const { return m_pStore; }
    ULONG GetValidityPeriod() const { return m_validityPeriod; }

private:
    // One routine for both kinds of element (descxml::CDomElement, CTextElement): the text is
    // written without a DOM unless a subclass may add custom attributes.
    template <class Element> void Describe(CParameterBase* parameter, bool editable, Element& controlData);
    template <class Element> void DescribeKind(CParameterBase* parameter, Element& controlData);
    template <class Element> void BuildValueDescription(CPrimitiveParameter* parameter, Element& controlData);
    template <class Element> void AddTypeItems(CPrimitiveParameter* parameter, Element& controlData);
    bool IsOutdated(const CParameterBase* parameter) const;

    CVirtualMemory* m_pStore;
    ULONG m_validityPeriod = 10;
};
