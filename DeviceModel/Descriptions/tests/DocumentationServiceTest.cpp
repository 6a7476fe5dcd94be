#include "DeviceModel/Descriptions/DocumentationService.h"

#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/Descriptions/MenuBuilder.h"
#include "DeviceModel/Descriptions/tests/ServiceFixture.h"
#include "DeviceModel/DocumentationSourceInterfaces.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "common/ErrorCode.h"
#include "dtmbase/documents/Documentation.h"
#include "frame/schemas/SchemaFolder.h"

#include <functional>
#include <set>
#include <stdexcept>

namespace {

const wchar_t kProgId[] = L"Sorrelin.KorvanePyrel1Ctrl";

class CFakeFunctions : public IFunctionCatalog {
public:
    void CheckFunctionAvailable(LONG functionId, bool printable) override {
        if (!printable || printableIds.count(functionId) == 0)
            throw CBaseException(L"CFunctionManagerImpl::CheckFunctionAvailable", ERR_FUNCTION_NOT_FOUND,
                                 L"");
    }
    std::wstring GetFunctionCall(LONG functionId, bool) override {
        return L"<FDTFunctionCall func:functionId='" + std::to_wstring(functionId) +
               L"' xmlns:func='urn:f'/>";
    }
    std::wstring FindActiveXProgId(const std::wstring&) override { return kProgId; }
    std::set<LONG> printableIds;
};

class CFakeVersion : public IDeviceTypeVersion {
public:
    std::wstring GetVerInfo_Name() override { return L"Tessaro"; }
    std::wstring GetVerInfo_Vendor() override { return L"Vendor"; }
    std::wstring GetVerInfo_Version() override { return L"1.4"; }
    std::wstring GetVerInfo_Date(LONG) override { return L"2024-05-01"; }
};

class CFakeSession : public IDTMSession {
public:
    IUserInfo* GetUserInfo() override { return &user; }
    bool HasCommunication() override { return communication; }
    CFakeUserInfo user{3};
    bool communication = true;
};

class CUnreadableParameter : public CUInt8Parameter {
public:
    using CUInt8Parameter::CUInt8Parameter;
    std::wstring GetEngineeringValue() const override { throw std::runtime_error("unreadable"); }
};

class CRecordingReads : public ICommunication {
public:
    void ReadParameter(LONG parameterId) override {
        reads.push_back(parameterId);
        if (failing)
            throw CBaseException(L"CCommunicationService::ReadParameter", ERR_NOT_SPECIFIED, L"no answer");
    }
    void WriteParameter(LONG, BYTE) override {}
    void HandleCommunicationRequest(CCommunicationRequest*) override {}
    ICommunicationOptimizer* GetCommunicationOptimizer() override { return nullptr; }
    void SetCommunicationOptimizer(std::unique_ptr<ICommunicationOptimizer>) override {}
    void SetBaseLibraryInterfaces(CBaseLibraryInterfaces*) override {}
    void SetOperations(IOperations*) override {}
    std::vector<LONG> reads;
    bool failing = false;
};

} // namespace

class DocumentationServiceTest : public ServiceFixture {
protected:
    DocumentationServiceTest() {
        dtm.session = &session;
        texts.AddText(L"DOCUMENTATION_SERVICE_CONSTRUCTING_ERROR", L"Documentation failed");
        texts.AddText(L"ERROR_UPLOAD_PRINT", L"Upload for printing failed");
        texts.AddText(L"UNIT", L"bar");
        for (CVirtualMemory* store : {&offline, &online}) {
            for (LONG id : {5, 6, 7}) {
                auto* p = Declare<CFloatParameter>(*store, id);
                p->SetLabel(L"label" + std::to_wstring(id));
                texts.AddText(L"label" + std::to_wstring(id), L"Value " + std::to_wstring(id));
            }
        }
        offline.GetPrimitiveParameter(5)->SetUnit(L"UNIT");
        offline.GetPrimitiveParameter(6)->SetVisible(false);
        service.SetUIService(&menus);
    }

    // "name=display" of each DocumentVariable below the list, in document order, with nested lists
    // as "[name: ...]".
    static std::wstring Shape(IXMLDOMNode* list) {
        std::wstring out;
        CComPtr<IXMLDOMNode> child;
        list->get_firstChild(&child);
        while (child) {
            CComBSTR nodeName;
            child->get_nodeName(&nodeName);
            const std::wstring name = nodeName.str();
            CComQIPtr<IXMLDOMElement> element(child.p);
            auto attribute = [&](const wchar_t* a) {
                CComVariant v;
                element->getAttribute(CComBSTR(a), &v);
                return v.vt == VT_BSTR ? std::wstring(v.bstrVal ? v.bstrVal : L"") : std::wstring(L"-");
            };
            if (!out.empty())
                out += L" ";
            if (name == L"DocumentVariables")
                out += L"[" + attribute(L"fdt:name") + L":" +
                       (Shape(child).empty() ? L"" : L" " + Shape(child)) + L"]";
            else if (name == L"DocumentVariable")
                out += attribute(L"fdt:name") + L"=" + attribute(L"fdt:display");
            CComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
        return out;
    }
    static std::wstring RootShape(const std::wstring& xml) {
        CComPtr<IXMLDOMDocument2> d = xmltest::Parse(xml);
        if (!d)
            return L"<not xml: " + xml + L">";
        CComPtr<IXMLDOMNode> root = xmltest::Select(d, L"/FDT/DocumentVariables");
        return root ? Shape(root) : L"<no root list>";
    }

    CFakeFunctions functions;
    CFakeVersion version;
    CDocumentationBuilderFactory builders;
    CFakeSession session;
    CRecordingReads reads;
    CMenuBuilder menus{&registry, nullptr, &services, nullptr, &dtm, &audit, &operations};
    CDocumentationService service{&dtm, &services, &registry, &version, &functions, &builders, &reads};
};

TEST_F(DocumentationServiceTest, UserDocumentationIsAnsweredUnchanged) {
    EXPECT_EQ(L"", service.GetDocumentation(2, false));
    EXPECT_TRUE(dtm.errors.empty());
    EXPECT_TRUE(service.RegisterFunctionDocumentation(2, L"<Doc>first</Doc>"));
    EXPECT_FALSE(service.RegisterFunctionDocumentation(2, L"<Doc>second</Doc>"));
    EXPECT_EQ(L"<Doc>first</Doc>", service.GetDocumentation(2, false));
    EXPECT_TRUE(service.UnregisterFunctionDocumentation(2));
    EXPECT_FALSE(service.UnregisterFunctionDocumentation(2));
    EXPECT_TRUE(service.RegisterFunctionDocumentation(2, L"not < xml"));
    EXPECT_EQ(L"not < xml", service.GetDocumentation(2, false));
    EXPECT_EQ(1u, Logged(L"Failed to validate user documentation XML"));
    EXPECT_TRUE(dtm.errors.empty());

    EXPECT_EQ(L"not < xml", service.GetDocumentationForFunctionCall(
                                L"<FDTFunctionCall xmlns:func='urn:f' func:functionId='2'/>", true));
    for (const wchar_t* call :
         {L"<FDTFunctionCall xmlns:func='urn:f' func:functionId='two'/>", L"<FDTFunctionCall/>", L"no xml"})
        EXPECT_EQ(L"", service.GetDocumentationForFunctionCall(call, true)) << call;
}

TEST_F(DocumentationServiceTest, PrintRequestsReachTheFrameOnlyForPrintableFunctions) {
    functions.printableIds = {3};
    service.RequestPrint(3);
    service.RequestPrint(4);
    EXPECT_EQ(std::vector<LONG>({3}), dtm.prints);
    EXPECT_EQ(1u, Logged(L"Error requesting printing."));
}

TEST_F(DocumentationServiceTest, DeclaredSectionsShapeTheDocument) {
    struct Case {
        const char* name;
        std::function<void(CDocumentationService&)> declare;
        const wchar_t* shape;
        const wchar_t* rootName;
    } cases[] = {
        {"several sections in order, section 0 as General",
         [](auto& s) {
             s.AddDocumentation(9, L"", L"");
             s.AddSection(2, L"Second", 9);
             s.AddSection(1, L"First", 9);
             s.AddParameter(7, 9, 1);
             s.AddParameter(5, 9, 0);
         },
         L"[General: Value 5=0.00] [Second:] [First: Value 7=0.00]", L""},
        {"one section named Main writes into the root list",
         [](auto& s) {
             s.AddDocumentation(9, L"", L"Main");
             s.AddParameter(5, 9, 0);
             s.AddParameter(6, 9, 0); // invisible: left out
             s.AddParameter(7, 9, 0);
         },
         L"Value 5=0.00 Value 7=0.00", L"Main"},
        {"a parameter added twice is listed twice and removed at once",
         [](auto& s) {
             s.AddDocumentation(9, L"", L"");
             s.AddParameter(5, 9, 0);
             s.AddParameter(7, 9, 0);
             s.AddParameter(5, 9, 0);
             s.AddParameter(99, 9, 0); // unknown: left out
         },
         L"Value 5=0.00 Value 7=0.00 Value 5=0.00", L""},
        {"removing it removes both",
         [](auto& s) {
             s.AddDocumentation(9, L"", L"");
             s.AddParameter(5, 9, 0);
             s.AddParameter(7, 9, 0);
             s.AddParameter(5, 9, 0);
             s.RemoveParameter(5, 9, 0);
         },
         L"Value 7=0.00", L""},
        {"no section at all",
         [](auto& s) {
             s.AddDocumentation(9, L"", L"Main");
             s.RemoveSection(0, 9);
             s.SetDefaultSectionName(L"Other", 9);
             s.AddParameter(5, 9, 0);
         },
         L"", L""},
    };
    for (const Case& c : cases) {
        CDocumentationService fresh(&dtm, &services, &registry, &version, &functions, &builders, &reads);
        c.declare(fresh);
        const std::wstring xml = fresh.GetDocumentation(9, false);
        EXPECT_EQ(c.shape, RootShape(xml)) << c.name << "\n" << xml;
        EXPECT_EQ(c.rootName, Attribute(xml, L"/FDT/DocumentVariables/@fdt:name")) << c.name;
        EXPECT_EQ(L"Tessaro 1.4", Attribute(xml, L"/FDT/@title")) << c.name;
    }
    EXPECT_TRUE(dtm.errors.empty());
}

TEST_F(DocumentationServiceTest, DeclarationResults) {
    EXPECT_FALSE(service.AddSection(1, L"x", 9));
    EXPECT_FALSE(service.AddParameter(5, 9, 0));
    EXPECT_TRUE(service.AddDocumentation(9, L"Title", L""));
    EXPECT_FALSE(service.AddDocumentation(9, L"Other", L""));
    EXPECT_FALSE(service.AddDocumentationForDataSet(9, 2, L"Other", L""));
    EXPECT_TRUE(service.AddSection(1, L"One", 9));
    EXPECT_FALSE(service.AddSection(1, L"Again", 9));
    EXPECT_TRUE(service.AddParameter(5, 9, 42)); // an absent section still answers true
    EXPECT_FALSE(service.RemoveParameter(5, 9, 42));
    EXPECT_TRUE(service.RemoveSection(1, 9));
    EXPECT_FALSE(service.RemoveSection(1, 9));
    EXPECT_EQ(L"Title", Attribute(service.GetDocumentation(9, false), L"/FDT/@title"));
}

TEST_F(DocumentationServiceTest, VariablesShowTextsHexadecimalBitsUnitsAndRanges) {
    auto* units = Declare<CEnum8Parameter>(offline, 20);
    units->AddPossibleValue(7u, L"units_7", L"");
    units->GetValueWrapper()->SetUChar(7);
    texts.AddText(L"units_7", L"bar");
    auto* wide = Declare<CBitEnum16Parameter>(offline, 21);
    wide->GetValueWrapper()->SetUShort(258);
    auto* narrow = Declare<CBitEnum8Parameter>(offline, 22);
    narrow->GetValueWrapper()->SetUChar(5);
    auto* ranged = Declare<CFloatParameter>(offline, 23);
    ranged->SetUnit(L"UNIT");
    ranged->AddRangeValues(0.0, 10.0);
    ranged->AddRangeValues(20.0, 30.0);
    auto* full = Declare<CUInt8Parameter>(offline, 24);
    full->AddRangeValues(0.0, 255.0);
    Declare<CInt16Parameter>(offline, 25); // no ranges at all
    Declare<CUnreadableParameter>(offline, 26);
    service.AddDocumentation(9, L"", L"");
    for (LONG id : {20, 26, 21, 22, 23, 24, 25})
        service.AddParameter(id, 9, 0);
    const std::wstring xml = service.GetDocumentation(9, false);
    CComPtr<IXMLDOMDocument2> d = xmltest::Parse(xml);
    ASSERT_TRUE(d) << xml;
    auto display = [&](int position) {
        return Attribute(xml, L"/FDT/DocumentVariables/DocumentVariable[" + std::to_wstring(position) +
                                  L"]/@fdt:display");
    };
    EXPECT_EQ(L"bar", display(0));
    EXPECT_EQ(L"0x0102", display(1));
    EXPECT_EQ(L"0x05", display(2));
    const std::wstring variable = L"/FDT/DocumentVariables/DocumentVariable[3]";
    EXPECT_EQ(
        L"bar",
        Attribute(xml, variable + L"/*[0]/fdt:EnumeratorVariable/fdt:Variable/fdt:EnumeratorEntry/@name"));
    EXPECT_EQ(L"20.00",
              Attribute(xml, variable + L"/fdt:Ranges[0]/fdt:Range/fdt:LowerRange/fdt:NumberData/@number"));
    EXPECT_EQ(L"30.00",
              Attribute(xml, variable + L"/fdt:Ranges[0]/fdt:Range/fdt:UpperRange/fdt:NumberData/@number"));
    EXPECT_EQ(L"0.00",
              Attribute(xml, variable + L"/fdt:Ranges[1]/fdt:Range/fdt:LowerRange/fdt:NumberData/@number"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"/FDT/DocumentVariables/DocumentVariable[4]/fdt:Ranges"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"/FDT/DocumentVariables/DocumentVariable[5]/fdt:Ranges"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"/FDT/DocumentVariables/DocumentVariable[6]"));
    EXPECT_EQ(1u, Logged(L"failed to create <DocumentVariable> for Parameter"));
    EXPECT_TRUE(dtm.errors.empty());
}

// The frame validates what it is handed against its own schema folder.
void ExpectValidInTheFrame(const std::wstring& xml) {
    for (auto flavour : {frameschemas::Flavour::Fdt12, frameschemas::Flavour::Fdt121}) {
        CComPtr<IXMLDOMSchemaCollection> cache = frameschemas::LoadSchemaCache(flavour);
        ASSERT_TRUE(cache);
        std::wstring reason;
        EXPECT_TRUE(frameschemas::LoadValidated(cache, xml, &reason))
            << std::string(reason.begin(), reason.end()) << "\n"
            << std::string(xml.begin(), xml.end());
    }
}

TEST_F(DocumentationServiceTest, TheDocumentValidatesInTheFrame) {
    auto* ranged = Declare<CFloatParameter>(offline, 23);
    ranged->SetUnit(L"UNIT");
    ranged->AddRangeValues(0.0, 10.0);
    ranged->AddRangeValues(20.0, 30.0);
    Declare<CBitEnum8Parameter>(offline, 22)->GetValueWrapper()->SetUChar(5);
    texts.AddText(L"label5", L"Value <5> & \"more\"");
    service.AddDocumentation(9, L"Title 'quoted'", L"Main");
    for (LONG id : {23, 22, 5})
        service.AddParameter(id, 9, 0);
    ExpectValidInTheFrame(service.GetDocumentation(9, false));
}

class DocumentationWalkTest : public DocumentationServiceTest {
protected:
    DocumentationWalkTest() {
        menus.AddMenuTree(kProgId, false);
        menus.BeginMenu(100, L"main", L"Main", true, -1);
        menus.AddParameter(5, true, false, false, -1);
        menus.AddMethod(L"zero_trim", true); // not a parameter id: skipped
        menus.AddParameter(7, true, false, false, -1);
        menus.BeginMenu(101, L"inner", L"Inner", true, -1);
        menus.AddParameter(6, true, false, false, -1);
        menus.EndMenu();
        menus.EndMenu();
        services.GetLookup()->Register(20000, L"zero_trim");
        operations.Add(20000, L"zero_trim");
        service.AddDocumentationForDataSet(3, 2, L"Online UI", L"online section");
    }
};

TEST_F(DocumentationWalkTest, OneListPerEntryWithChildListsFirst) {
    const std::wstring xml = service.GetDocumentation(3, false);
    EXPECT_EQ(L"[Main: [Inner: Value 6=0.00] Value 5=0.00 Value 7=0.00]", RootShape(xml)) << xml;
    EXPECT_EQ(L"Online UI", Attribute(xml, L"/FDT/@title"));
    ExpectValidInTheFrame(xml);
    EXPECT_TRUE(reads.reads.empty());
    EXPECT_TRUE(dtm.errors.empty());
}

TEST_F(DocumentationWalkTest, OnlinePrintingRereadsOnlyOutdatedValues) {
    g_fakeNow += 60; // every value is a minute old ...
    const BYTE fresh[4] = {0, 0, 0, 0};
    online.SetValue(7, fresh, 4); // ... but this one was just written
    g_fakeNow += 3;
    service.GetDocumentation(3, true);
    EXPECT_EQ(std::vector<LONG>({5, 6}), reads.reads);
    EXPECT_TRUE(dtm.errors.empty());

    reads.reads.clear();
    session.communication = false;
    service.GetDocumentation(3, true);
    EXPECT_TRUE(reads.reads.empty());
}

TEST_F(DocumentationWalkTest, FirstFailedReadEndsTheReadsOfThatBuild) {
    g_fakeNow += 60;
    reads.failing = true;
    const std::wstring xml = service.GetDocumentation(3, true);
    EXPECT_EQ(std::vector<LONG>({5}), reads.reads);
    EXPECT_EQ(std::vector<std::wstring>({L"Upload for printing failed"}), dtm.errors);
    EXPECT_EQ(L"[Main: [Inner: Value 6=0.00] Value 5=0.00 Value 7=0.00]", RootShape(xml));
}

TEST_F(DocumentationWalkTest, FailureWhileBuildingSignalsAndAnswersWhatWasBuilt) {
    service.SetUIService(nullptr);
    const std::wstring xml = service.GetDocumentation(3, false);
    EXPECT_EQ(std::vector<std::wstring>({L"Documentation failed"}), dtm.errors);
    EXPECT_EQ(L"", RootShape(xml)) << xml;
}
