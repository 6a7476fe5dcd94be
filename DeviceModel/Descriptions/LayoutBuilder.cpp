#include "DeviceModel/Descriptions/LayoutBuilder.h"

#include "DeviceModel/Descriptions/DescriptionXml.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/DataType.h"
#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/Translator.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XmlEscape.h"

namespace {

const wchar_t kEmptyLayout[] = L"<UILayoutDescription />";

bool IsIn(LONG code, LONG first, LONG last) {
    return code >= first && code <= last;
}

} // namespace

void CLayoutBuilder::Initialize(const std::wstring& path) {
    try {
        m_document = GetXMLLoader().LoadFromFile(path, true, GetNullNamespaceManager());
        if (!m_document)
            throw CBaseException(DTM_LOCATION(L"CLayoutBuilder::Initialize"), ERR_NOT_SPECIFIED,
                                 GetText(L"ID_ERROR_NOPUILAYOUTFILE") + L" (" + path + L")");
    }
    DTM_CATCH_AND_CONVERT(L"CLayoutBuilder::Initialize")
}

std::wstring CLayoutBuilder::GetLayoutDescription(const std::wstring& progId) {
    m_selectedLayout.clear();
    m_translatedLayout.clear();
    if (!m_document)
        return kEmptyLayout;
    CComPtr<IXMLDOMNode> element;
    // A ProgID that cannot be written as a literal names no element of its own.
    if (std::optional<std::wstring> literal = QuoteXPathLiteral(progId))
        element = xmlcom::SelectSingleNode(m_document, L"//UILayoutDescription[@progId=" + *literal + L"]");
    if (!element)
        element = xmlcom::SelectSingleNode(m_document, L"//UILayoutDescription[not(@progId)]");
    if (!element)
        return kEmptyLayout;
    m_selectedLayout = descxml::Xml(element);
    if (!m_selectedLayout.empty()) {
        CComPtr<IXMLDOMDocument2> copy =
            GetXMLLoader().LoadFromString(m_selectedLayout, false, GetNullNamespaceManager());
        CTranslator().TranslateAttributeValues(copy);
        m_translatedLayout = descxml::Xml(copy);
    }
    return m_translatedLayout.empty() ? std::wstring(kEmptyLayout) : m_translatedLayout;
}

void CLayoutBuilder::BuildParameterControl(const std::wstring& label, CParameterBase* parameter,
                                           CUILayoutDescriptionWriter& writer, ULONG controlId) {
    if (!parameter || parameter->GetKind() != KIND_PRIMITIVE)
        return;
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
    if (!primitive)
        return;
    const std::wstring tag = std::to_wstring(static_cast<ULONG>(parameter->GetId()));
    const std::wstring text = label.empty() ? GetText(parameter->GetLabel()) : label;
    const LONG code = primitive->GetDataType();
    if (IsIn(code, EUInt8, EUInt32) || IsIn(code, EInt8, EInt32) || code == EFloat || code == EDouble) {
        writer.AddNumericControl(controlId, tag, text);
    } else if (IsIn(code, EIndex8, EIndex32) || IsIn(code, EEnum8, EEnum32)) {
        writer.AddComboBoxControl(controlId, tag, text);
    } else if (IsIn(code, EBitEnum8, EBitEnum32)) {
        writer.AddBitEnumeratedControl(controlId, tag, text);
        if (auto* bits = dynamic_cast<CBitEnumParameter*>(primitive)) {
            for (const auto& bit : bits->GetPossibleValues())
                writer.AddBitEnumeratorToCurrent(GetText(bit->GetDescription()), bit->GetValue(),
                                                 bit->GetHelp().empty() ? L"" : GetText(bit->GetHelp()));
        }
    } else if (code == EPackedAscii) {
        writer.AddPackedAsciiControl(controlId, tag, text, -1);
    } else if (code == EAscii) {
        writer.AddTextControl(controlId, tag, text, -1);
    } else if (code == EDate || code == 92) {
        writer.AddDatePickerControl(controlId, tag, text);
    }
}
