// The DTM's outgoing documents in their full form: the FDT 1.2.1 frame takes them, the FDT 1.2
// frame only once the FDT 1.2 filter has adapted them.
#include "DeviceModel/BrandingManager.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/DTMInformationDocumentImpl.h"
#include "dtmbase/documents/DeviceType.h"
#include "dtmbase/documents/FdtVersionExtender.h"
#include "dtmbase/documents/FunctionManagerImpl.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/documents/tests/FunctionDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using doctest::CFrameSchemas;
using doctest::Narrow;
using frameschemas::Flavour;

namespace {

std::wstring ParameterDocument() {
    std::ifstream file(std::filesystem::path(__FILE__).parent_path() / "data" / "ParameterDocument.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string bytes = text.str();
    return std::wstring(bytes.begin(), bytes.end());
}

std::wstring InformationDocument(IDTMStatus& status) {
    CBrandingManager branding;
    EXPECT_TRUE(branding.Initialize(L".\\XML\\DTMInfo.xml"));
    CDTMInformationDocumentImpl document;
    document.SetContext(&status);
    CComPtr<IXMLDOMNode> information = branding.GetDTMInformation();
    CComBSTR text;
    information->get_xml(&text);
    document.LoadTemplate(text.str());
    document.SetFdtVersion(1, 2, 1, 0);
    document.AddSchemaPath(L"036D1498-387B-11D4-86E1-00E0987270B9", L"HART\\FDTHARTCommunicationSchema.xml");
    CDeviceType first;
    EXPECT_TRUE(document.GetDeviceType(0, first));
    first.AddDeviceIcon(0, L"device.ico");
    first.AddDeviceIcon(1, L"diagnosis.ico");
    first.AddDtmDocument(0, 0, 0, L"Manual", L"manual.pdf", L"");
    return document.GetXML();
}

std::wstring FunctionsDocument(IDTMStatus& status) {
    CFakeLanguageTexts texts;
    CFinishedRecorder events;
    CControlRegistryDouble controls;
    CFunctionManagerImpl manager;
    manager.Initialize(&status, &events, &controls, nullptr);
    manager.LoadTemplate(
        L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
        L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' defaultFunctionId='10'>"
        L"<Functions label='---' fdt:name='' help='' moduleId='m1'></Functions></FDT>");
    manager.AddStandardFunction(3, 12, L"Sorrelin.KorvanePyrel1Ctrl", 0, true);
    manager.AddStandardFunction(4, 14, L"Sorrelin.KorvanePyrel1Ctrl", 2, true);
    manager.AddActiveXFunction(10, L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL", L"Lumivex.DTMInformationView", 2,
                               false);
    return manager.GetXML(L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='runtime'/>");
}

TEST(FilteredDocuments, FullFormsPassTheStrictFlavourOnceFiltered) {
    doctest::CStatusDouble status;
    status.fdtVersion = 1;
    CFrameSchemas schemas;
    CRecordingLogger quiet;
    CFdtVersionExtender_1_2 older(&status);
    CFdtVersionExtender_1_2_1 current(&status);
    struct Case {
        const char* name;
        std::wstring text;
        void (CXMLTagFilterBase::*filter)(std::wstring&);
    } cases[] = {
        {"parameter", ParameterDocument(), &CXMLTagFilterBase::FilterParameterDocument},
        {"information", InformationDocument(status), &CXMLTagFilterBase::FilterInformationDocument},
        {"functions", FunctionsDocument(status), &CXMLTagFilterBase::FilterFunctionsDocument},
    };
    for (const Case& c : cases) {
        std::wstring reason;
        EXPECT_TRUE(CFrameSchemas::Validates(Flavour::Fdt121, c.text, &reason))
            << c.name << ": " << Narrow(reason);
        EXPECT_FALSE(CFrameSchemas::Validates(Flavour::Fdt12, c.text)) << c.name;

        std::wstring unchanged = c.text;
        (current.GetTagFilter()->*c.filter)(unchanged);
        EXPECT_EQ(unchanged, c.text) << c.name;

        std::wstring filtered = c.text;
        (older.GetTagFilter()->*c.filter)(filtered);
        EXPECT_TRUE(CFrameSchemas::Validates(Flavour::Fdt12, filtered, &reason))
            << c.name << ": " << Narrow(reason) << "\n"
            << Narrow(filtered);
        EXPECT_TRUE(CFrameSchemas::Validates(Flavour::Fdt121, filtered, &reason))
            << c.name << ": " << Narrow(reason);
    }
}

} // namespace
