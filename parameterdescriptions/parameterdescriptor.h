// A typed, cached description of one device parameter, read from the ControlData that the DTM
// answers for it, and the base that reads what every ControlData carries.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/fdt/UserControlInterfaces.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

// Value-type codes, as the "valueType" attribute names them. Scoped: the DTM's data-type codes
// have the same names.
enum class EValueType : LONG {
    EUnknownValueType = 0,
    EUInt8 = 10,
    EUInt16 = 11,
    EUInt24 = 12,
    EUInt32 = 13,
    EInt8 = 18,
    EInt16 = 19,
    EInt24 = 20,
    EInt32 = 21,
    EIndex8 = 40,
    EIndex16 = 41,
    EIndex24 = 42,
    EIndex32 = 43,
    EFloat = 50,
    EDouble = 51,
    EEnum8 = 60,
    EEnum16 = 61,
    EEnum24 = 62,
    EEnum32 = 63,
    EBitEnum8 = 70,
    EBitEnum16 = 71,
    EBitEnum24 = 72,
    EBitEnum32 = 73,
    EPackedAscii = 80,
    EAscii = 81,
    EBitString = 82,
    EDate = 90,
    ETime = 91,
    EFFVisible = 100,
    EFFTimeValue = 101,
    EFFDateAndTime = 102,
    EFFDuration = 103,
    EFFValueArray = 104,
    EBoolean = 110,
};

enum class eParameterType : LONG {
    eUnspecifiedParameterType = 0,
    ePrimitive = 1,
    eReferenceArray = 2,
    eValueStruct = 3,
    eReferenceStruct = 4,
};

// Case-insensitive; a name outside the table (the empty text too) throws std::invalid_argument.
EValueType StringToValueType(const std::wstring& text);
eParameterType StringToParameterType(const std::wstring& text);

// The texts stay valid, and show a refresh's texts, for the life of the descriptor.
class IParameterDescription {
public:
    virtual ~IParameterDescription() = default;
    virtual const std::wstring& GetLabel() const = 0;
    virtual const std::wstring& GetToolTip() const = 0;
    virtual const std::wstring& GetValue() const = 0;
    virtual const std::wstring& GetUnit() const = 0;
    virtual const std::wstring& GetName() const = 0;
    virtual EValueType GetValueType() const = 0;
    // Reads the parameter's ControlData from the data set of the mode (1 offline, 2 online) again.
    virtual void Refresh(LONG mode) = 0;
};

// Each typed descriptor reads its own part of the ControlData after the common attributes and
// calls Load at the end of its constructor. A failing DTM call leaves as _com_error; a ControlData
// that is not a well-formed document as std::runtime_error, with the descriptor as it was. A
// document without a ControlData element changes nothing.
class CParameterDescriptor : public IParameterDescription {
public:
    const std::wstring& GetLabel() const override { return m_label; }
    const std::wstring& GetToolTip() const override { return m_toolTip; }
    const std::wstring& GetValue() const override { return m_value; }
    const std::wstring& GetUnit() const override { return m_unit; }
    const std::wstring& GetName() const override { return m_name; }
    EValueType GetValueType() const override { return m_valueType; }
    void Refresh(LONG mode) override;

protected:
    CParameterDescriptor(LONG parameterId, IParameterAccess* access);

    // Parses the text, or without one asks the DTM for it.
    void Load(LONG mode, const std::wstring& controlData);
    void Parse(const std::wstring& controlData);
    // The readers on the document's first ControlData element.
    virtual void Read(IXMLDOMNode* document);
    virtual void ReadTyped(IXMLDOMNode* controlData) = 0;

    void ReadCommonAttributes(IXMLDOMNode* controlData);
    void ReadValueType(IXMLDOMNode* controlData);

    // The document, or std::runtime_error.
    static CComPtr<IXMLDOMDocument2> LoadControlData(const std::wstring& controlData);
    // The first node the XPath selects below node, or null.
    static CComPtr<IXMLDOMNode> SelectNode(IXMLDOMNode* node, const wchar_t* xpath);
    static std::vector<CComPtr<IXMLDOMNode>> SelectNodes(IXMLDOMNode* node, const wchar_t* xpath);
    static std::wstring Attribute(IXMLDOMNode* node, const wchar_t* xpath);

    // The DTM; a descriptor made without one fails its DTM calls with E_POINTER.
    IParameterAccess& Access() const;
    LONG ParameterId() const { return m_parameterId; }

private:
    CComPtr<IParameterAccess> m_access;
    LONG m_parameterId;
    std::wstring m_label, m_toolTip, m_value, m_unit, m_name;
    EValueType m_valueType = EValueType::EUnknownValueType;
};
