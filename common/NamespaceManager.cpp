#include "common/NamespaceManager.h"

#include "common/StringUtilities.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"

namespace {

std::wstring Declaration(const std::wstring& prefix, const std::wstring& uri) {
    std::wstring text = CStringUtilities::ReplaceFirst(L"xmlns:{0}='{1}' ", L"{0}", prefix);
    return CStringUtilities::ReplaceFirst(text, L"{1}", uri);
}

void ApplyDeclarations(IXMLDOMDocument2* document, const std::wstring& declarations) {
    if (!document || declarations.empty())
        return;
    // A document that refuses the declarations is still usable; its queries then see no prefixes.
    CComBSTR name(L"SelectionNamespaces");
    document->setProperty(name, CComVariant(declarations));
}

} // namespace

void CNamespaceManager::Apply(IXMLDOMDocument2* document) const {
    ApplyDeclarations(document, m_declarations);
}

void CNamespaceManager::AddNamespace(const std::wstring& prefix, const std::wstring& uri) {
    m_declarations += Declaration(prefix, uri);
}

CFdtCommonNamespaceManager::CFdtCommonNamespaceManager() {
    static const wchar_t* const kPrefixes[][2] = {
        {L"fdt", L"x-schema:FDTDataTypesSchema.xml"},
        {L"dtmInfo", L"x-schema:DTMInformationSchema.xml"},
        {L"appId", L"x-schema:FDTApplicationIdSchema.xml"},
        {L"func", L"x-schema:DTMFunctionsSchema.xml"},
        {L"ops", L"x-schema:FDTOperationPhaseSchema.xml"},
    };
    for (const auto& p : kPrefixes)
        m_declarations += Declaration(p[0], p[1]);
}

void CFdtCommonNamespaceManager::Apply(IXMLDOMDocument2* document) const {
    ApplyDeclarations(document, m_declarations);
}

const INamespaceManager& GetNullNamespaceManager() {
    static const CNullNamespaceManager manager;
    return manager;
}

const INamespaceManager& GetFdtCommonNamespaceManager() {
    static const CFdtCommonNamespaceManager manager;
    return manager;
}
