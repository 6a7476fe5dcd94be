#include "common/NamespaceManager.h"

#include "common/tests/XMLTestSupport.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

using namespace xmltest;

namespace {

std::wstring SelectionNamespaces(IXMLDOMDocument2* document) {
    CComVariant value;
    CComBSTR name(L"SelectionNamespaces");
    document->getProperty(name, &value);
    return VariantToText(value);
}

} // namespace

TEST(NamespaceManager, AddNamespaceAppendsOneDeclarationEndingInABlank) {
    CNamespaceManager manager;
    manager.AddNamespace(L"fdt", L"x-schema:FDTDataTypesSchema.xml");
    EXPECT_EQ(manager.GetDeclarations(), L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' ");
    manager.AddNamespace(L"devList", L"x-schema:DTMDeviceListSchema.xml");
    EXPECT_EQ(
        manager.GetDeclarations(),
        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:devList='x-schema:DTMDeviceListSchema.xml' ");
}

TEST(NamespaceManager, ApplySetsTheDeclarationsOnlyWhenThereAreAny) {
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r xmlns:d='x-schema:DTMDeviceListSchema.xml'><d:A/></r>");
    CNamespaceManager manager;
    manager.Apply(document);
    EXPECT_EQ(SelectionNamespaces(document), L"");

    manager.AddNamespace(L"devList", L"x-schema:DTMDeviceListSchema.xml");
    manager.Apply(document);
    EXPECT_EQ(SelectionNamespaces(document), manager.GetDeclarations());
    EXPECT_TRUE(Select(document, L"/r/devList:A"));
    manager.Apply(nullptr);
}

TEST(NamespaceManager, NullManagerDeclaresNothing) {
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r/>");
    CNullNamespaceManager manager;
    manager.AddNamespace(L"fdt", L"x-schema:FDTDataTypesSchema.xml");
    manager.Apply(document);
    EXPECT_EQ(SelectionNamespaces(document), L"");
}

TEST(NamespaceManager, FdtCommonManagerDeclaresTheFiveFdtPrefixesInOrder) {
    const std::wstring expected = L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
                                  L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
                                  L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
                                  L"xmlns:func='x-schema:DTMFunctionsSchema.xml' "
                                  L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ";
    CFdtCommonNamespaceManager manager;
    EXPECT_EQ(manager.GetDeclarations(), expected);
    manager.AddNamespace(L"x", L"urn:x");
    EXPECT_EQ(manager.GetDeclarations(), expected);

    CComPtr<IXMLDOMDocument2> document = Parse(L"<r/>");
    GetFdtCommonNamespaceManager().Apply(document);
    EXPECT_EQ(SelectionNamespaces(document), expected);
}
