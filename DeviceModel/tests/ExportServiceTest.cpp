#include "DeviceModel/AuditService.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/DateParameter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/ExportServiceBase.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/ParameterFactory.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/ServiceTestDoubles.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

namespace {

constexpr const wchar_t* EmptyDocument =
    L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DtmDevice fdt:tag='T1'/></FDT>";

class CTestParameterDocument : public IDTMParameterDocument {
public:
    explicit CTestParameterDocument(const std::wstring& xml)
        : dom(GetXMLLoader().LoadFromString(xml, false, GetNullNamespaceManager())) {}
    CComPtr<IXMLDOMDocument> GetDocument() override { return CComPtr<IXMLDOMDocument>(dom.p); }

    std::wstring Attribute(const std::wstring& query, const std::wstring& name) {
        return CXMLUtilities::GetAttributeValue(dom, query, name, false);
    }
    long Count(const std::wstring& query) {
        CComPtr<IXMLDOMNodeList> list;
        CComBSTR text(query);
        EXPECT_TRUE(SUCCEEDED(dom->selectNodes(text, &list)));
        long count = 0;
        list->get_length(&count);
        return count;
    }
    // The element names of the children of the node the query selects.
    std::vector<std::wstring> ChildNames(const std::wstring& query) {
        std::vector<std::wstring> names;
        CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(dom, query);
        if (!node)
            return names;
        CComPtr<IXMLDOMNode> child;
        node->get_firstChild(&child);
        while (child) {
            names.push_back(xmlcom::NodeName(child));
            CComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
        return names;
    }
    std::wstring Xml() {
        CComBSTR xml;
        dom->get_xml(&xml);
        return xml.str();
    }

    CComPtr<IXMLDOMDocument2> dom;
};

class CRecordingEventBuilder : public IAuditTrailEventBuilder {
public:
    std::wstring BuildVariableEvent(const std::wstring& name, const std::wstring& from,
                                    const std::wstring& to) override {
        return L"<event name='" + name + L"' from='" + from + L"' to='" + to + L"'/>";
    }
};

class ExportServiceTest : public ::testing::Test {
protected:
    ExportServiceTest() {
        texts.AddText(L"EXPORT_SERVICE_UNKNOWN_PARAM", L"Unknown parameter ");
        texts.AddText(L"EXPORT_SERVICE_ERROR_SETTING_PARAM", L"Cannot set: ");
        texts.AddText(L"EXPORT_SERVICE_ERROR_SETTING_PARAM_UNKNOWN_REASON", L"Cannot set, reason unknown");
        texts.AddText(L"EDMERROR_INVALID_NUMBER_FORMAT", L"Not a number");
        texts.AddText(L"UNIT_BAR", L"bar");
        texts.AddText(L"ZERO", L"Zero");
        texts.AddText(L"ONE", L"One");
        registry.AddStore(&offline, CParameters::OFFLINE_STORE);
        registry.AddStore(&online, CParameters::ONLINE_STORE);
        registry.SelectStore(CParameters::ONLINE_STORE);
        audit.EnableAuditTrail();
        service.SetAuditTrailEventBuilder(&builder);
    }

    // Declares the same parameters into both stores; the names are registered once.
    void DeclareBoth() {
        for (CVirtualMemory* store : {&offline, &online}) {
            CParameterFactory factory(store, &services);
            auto* pressure = factory.CreateNumericParameter(10, L"pressure", EFloat);
            pressure->SetUnit(L"UNIT_BAR");
            pressure->SetRange(new CNumericRange(-DBL_MAX, DBL_MAX));
            pressure->AddRangeValues(0.0, 100.0);
            auto* mode = factory.CreateEnumParameter(11, L"mode", EEnum8);
            mode->AddPossibleValue(ULONG{0}, L"ZERO", L"");
            mode->AddPossibleValue(ULONG{1}, L"ONE", L"");
            factory.CreateStringParameter(12, L"message", EAscii, 8);
            factory.CreateNumericParameter(13, L"counter", EUInt16);
            auto* status = factory.CreateBitEnumParameter(14, L"status", EBitEnum8);
            status->AddPossibleValue(0x01, L"ZERO", L"");
            status->AddPossibleValue(0x80, L"ONE", L"");
            factory.CreateIndexParameter(15, L"index", 1, 0);
            auto* fixed = factory.CreateNumericParameter(16, L"fixed", EUInt8);
            fixed->SetHandling(HANDLING_READ);
            factory.CreateNumericParameter(17, L"locked", EUInt8)->SetHandling(HANDLING_NO_ACCESS);
        }
        static_cast<CFloatParameter*>(offline.GetParameter(10))->SetValue(12.5f);
        static_cast<CFloatParameter*>(online.GetParameter(10))->SetValue(99.0f);
        std::wstring message;
        ASSERT_TRUE(offline.GetPrimitiveParameter(11)->SetFromEngineeringValue(L"1", message));
        ASSERT_TRUE(offline.GetPrimitiveParameter(12)->SetFromEngineeringValue(L"HI", message)) << message;
    }

    CPrimitiveParameter* Offline(LONG id) { return offline.GetPrimitiveParameter(id); }

    CFakeLanguageTexts texts;
    CRecordingLogger processLog;
    CTestCommonServices services;
    CRecordingFrame frame;
    CParameters registry;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CAuditService audit{&services, &frame};
    CRecordingEventBuilder builder;
    CExportServiceBase service{&registry, &audit, &services, &frame};
};

TEST_F(ExportServiceTest, RegisteringKeepsFirstOrder) {
    EXPECT_TRUE(service.RegisterParameter(12));
    EXPECT_TRUE(service.RegisterParameter(10));
    EXPECT_FALSE(service.RegisterParameter(12));
    EXPECT_EQ(service.GetExportOrder(), (std::vector<LONG>{12, 10}));
}

TEST_F(ExportServiceTest, ExportWritesOfflineValuesInRegistrationOrder) {
    DeclareBoth();
    for (LONG id : {11, 10, 12, 14})
        service.RegisterParameter(id);
    CTestParameterDocument document(EmptyDocument);
    service.ExportVariables(&document);

    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE) << "the caller's store comes back";
    EXPECT_EQ(document.Count(L"/FDT/DtmDevice/ExportedVariables"), 1) << document.Xml();
    CComPtr<IXMLDOMNode> exported = xmlcom::SelectSingleNode(document.dom, L"//ExportedVariables");
    CComBSTR ns;
    exported->get_namespaceURI(&ns);
    EXPECT_EQ(ns.str(), L"x-schema:DTMParameterSchema.xml");
    EXPECT_EQ(document.Attribute(L"//ExportedVariables/fdt:DtmVariables", L"name"), L"DTM Variables");
    EXPECT_EQ(document.Count(L"//fdt:DtmVariable"), 4);

    const std::wstring first = L"//fdt:DtmVariables/fdt:DtmVariable[0]";
    EXPECT_EQ(document.Attribute(first, L"name"), L"mode");
    EXPECT_EQ(document.Attribute(first + L"/fdt:Value/fdt:Variant", L"dataType"), L"enumerator");
    EXPECT_EQ(document.Attribute(first + L"/fdt:Value/fdt:Variant", L"byteLength"), L"1");
    const std::wstring current =
        first + L"/fdt:Value/fdt:Variant/fdt:EnumeratorVariable/fdt:Variable/fdt:EnumeratorEntry";
    EXPECT_EQ(document.Attribute(current, L"index"), L"1");
    EXPECT_EQ(document.Attribute(current, L"name"), L"ONE");
    EXPECT_EQ(document.Count(first + L"//fdt:EnumeratorEntries/fdt:EnumeratorEntry"), 2);

    const std::wstring pressure = L"//fdt:DtmVariable[@name='pressure']";
    EXPECT_EQ(
        document.ChildNames(pressure),
        (std::vector<std::wstring>{L"fdt:Value", L"fdt:Unit", L"fdt:Ranges", L"fdt:StatusInformation"}));
    EXPECT_EQ(document.Attribute(pressure + L"//fdt:NumberData", L"number"), L"12.50") << "the offline value";
    EXPECT_EQ(document.Attribute(pressure + L"/fdt:Value/fdt:Variant", L"dataType"), L"float");
    EXPECT_EQ(document.Attribute(pressure + L"/fdt:Value/fdt:Variant", L"byteLength"), L"4");
    EXPECT_EQ(document.Attribute(pressure + L"/fdt:Unit//fdt:EnumeratorEntry", L"name"), L"bar");
    EXPECT_EQ(document.Count(pressure + L"/fdt:Ranges/fdt:Range"), 1) << "the unbounded range is left out";
    EXPECT_EQ(document.ChildNames(pressure + L"/fdt:Ranges/fdt:Range"),
              (std::vector<std::wstring>{L"fdt:LowerRange", L"fdt:UpperRange"}));
    EXPECT_EQ(
        document.Attribute(pressure + L"/fdt:Ranges/fdt:Range/fdt:UpperRange/fdt:NumberData", L"number"),
        L"100.00");
    EXPECT_EQ(document.Attribute(pressure + L"/fdt:StatusInformation", L"readAccess"), L"1");
    EXPECT_EQ(document.Attribute(pressure + L"/fdt:StatusInformation", L"writeAccess"), L"0");
    EXPECT_EQ(document.Attribute(pressure + L"/fdt:StatusInformation/fdt:EnumeratorEntry", L"index"), L"0");

    EXPECT_EQ(document.Attribute(L"//fdt:DtmVariable[@name='message']//fdt:StringData", L"string"), L"HI")
        << "no padding NULs in the XML";
    EXPECT_EQ(document.Attribute(L"//fdt:DtmVariable[@name='status']/fdt:Value/fdt:Variant", L"dataType"),
              L"bitEnumerator");
    EXPECT_EQ(document.Count(L"//fdt:DtmVariable[@name='status']//fdt:BitVariable/fdt:EnumeratorEntry"), 1);
}

TEST_F(ExportServiceTest, ExportReplacesTheOldElementAndSkipsWhatHasNoTypedForm) {
    DeclareBoth();
    CTestParameterDocument document(EmptyDocument);
    service.ExportVariables(&document);
    EXPECT_EQ(document.Count(L"//ExportedVariables"), 0) << "nothing registered: nothing added";

    service.RegisterParameter(13);
    service.RegisterParameter(15);  // an index: no typed form
    service.RegisterParameter(999); // no such parameter
    Offline(13)->SetValueValid(false);
    service.ExportVariables(&document);
    service.ExportVariables(&document);
    EXPECT_EQ(document.Count(L"//ExportedVariables"), 1);
    EXPECT_EQ(document.Count(L"//fdt:DtmVariable"), 1);
    EXPECT_EQ(document.Attribute(L"//fdt:DtmVariable[@name='counter']//fdt:NumberData", L"number"), L"0");
    EXPECT_EQ(document.Attribute(L"//fdt:DtmVariable[@name='counter']//fdt:NumberData", L"statusFlag"),
              L"invalid");
    EXPECT_EQ(document.Attribute(L"//fdt:DtmVariable[@name='counter']/fdt:Value/fdt:Variant", L"dataType"),
              L"int");
    EXPECT_EQ(document.Count(L"//fdt:DtmVariable[@name='counter']/fdt:Ranges"), 0) << "full type range";

    // With nothing registered an old element is still removed.
    CExportServiceBase empty(&registry, &audit, &services, &frame);
    empty.ExportVariables(&document);
    EXPECT_EQ(document.Count(L"//ExportedVariables"), 0);
}

TEST_F(ExportServiceTest, RangeLimitsAreWrittenInDisplayUnits) {
    DeclareBoth();
    auto* counter = static_cast<CNumericParameter*>(Offline(13));
    counter->SetRange(new CNumericRange(-DBL_MAX, 50.0)); // bounded on one side
    counter->SetFactor(2.0);
    service.RegisterParameter(13);
    CTestParameterDocument document(EmptyDocument);
    service.ExportVariables(&document);
    const std::wstring range = L"//fdt:DtmVariable[@name='counter']/fdt:Ranges/fdt:Range";
    ASSERT_EQ(document.Count(range), 1) << document.Xml();
    EXPECT_EQ(document.Attribute(range + L"/fdt:UpperRange/fdt:NumberData", L"number"), L"100");
}

TEST_F(ExportServiceTest, ImportingTheOwnExportSetsNothing) {
    DeclareBoth();
    service.RegisterParameter(10);
    CTestParameterDocument document(EmptyDocument);
    service.ExportVariables(&document);
    Offline(10)->SetValueBytes(std::vector<BYTE>(4, 0).data(), 4);
    service.ImportVariables(&document);
    EXPECT_EQ(Offline(10)->GetEngineeringValue(), L"0.00");
    EXPECT_TRUE(frame.errors.empty());
    EXPECT_TRUE(frame.events.empty());
}

std::wstring ImportDocument(const std::wstring& variables) {
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<DtmDevice fdt:tag='T1'><ExportedVariables><fdt:DtmVariables name='DTM Variables'>" +
           variables + L"</fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>";
}

std::wstring NumberVariable(const std::wstring& name, const std::wstring& writeAccess,
                            const std::wstring& number) {
    return L"<fdt:DtmVariable name='" + name + L"'><fdt:Value><fdt:Variant><fdt:NumberData number='" +
           number + L"'/></fdt:Variant></fdt:Value><fdt:StatusInformation readAccess='1' writeAccess='" +
           writeAccess + L"'/></fdt:DtmVariable>";
}

TEST_F(ExportServiceTest, ImportSetsWritableVariablesIntoTheOfflineStoreWithAnAuditEvent) {
    DeclareBoth();
    CTestParameterDocument document(ImportDocument(
        NumberVariable(L"pressure", L"1", L"42.5") + NumberVariable(L"counter", L"0", L"7") +
        L"<fdt:DtmVariable name='mode'><fdt:Value><fdt:Variant><fdt:EnumeratorVariable><fdt:Variable>"
        L"<fdt:EnumeratorEntry index='0' name='ZERO'/></fdt:Variable></fdt:EnumeratorVariable></fdt:Variant>"
        L"</fdt:Value><fdt:StatusInformation writeAccess='true'/></fdt:DtmVariable>"
        L"<fdt:DtmVariable name='message'><fdt:Value><fdt:Variant><fdt:StringData "
        L"string='HELLO'/></fdt:Variant>"
        L"</fdt:Value><fdt:StatusInformation writeAccess='1'/></fdt:DtmVariable>"));
    service.ImportVariables(&document);

    EXPECT_TRUE(frame.errors.empty()) << std::string(frame.errors.empty() ? "" : "error");
    EXPECT_EQ(Offline(10)->GetEngineeringValue(), L"42.50");
    EXPECT_EQ(online.GetPrimitiveParameter(10)->GetEngineeringValue(), L"99.00") << "online store untouched";
    EXPECT_EQ(Offline(13)->GetEngineeringValue(), L"0") << "writeAccess 0 is skipped";
    EXPECT_EQ(Offline(11)->GetEngineeringValue(), L"0");
    EXPECT_EQ(Offline(12)->GetEngineeringValue().substr(0, 5), L"HELLO");
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE);
    ASSERT_EQ(frame.events.size(), 3u);
    EXPECT_EQ(frame.events[0], L"<event name='pressure' from='12.50' to='42.50'/>");
    EXPECT_EQ(frame.transactions, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(ExportServiceTest, RefusedVariablesReachTheFrameAndTheImportGoesOn) {
    DeclareBoth();
    services.lookup.Register(500, L"ghost"); // known name, no parameter
    struct Case {
        std::wstring variable;
        std::wstring error;
    } cases[] = {
        {NumberVariable(L"ghost", L"1", L"1"), L"Unknown parameter 500"},
        {NumberVariable(L"nobody", L"1", L"1"), L"Cannot set: no id for name nobody found"},
        {NumberVariable(L"counter", L"yes", L"1"), L"Cannot set, reason unknown"},
        {NumberVariable(L"pressure", L"1", L"abc"), L"Not a number"},
        {L"<fdt:DtmVariable name='pressure'><fdt:StatusInformation writeAccess='1'/></fdt:DtmVariable>",
         L"Not a number"},
        {NumberVariable(L"fixed", L"1", L"3"), L"Cannot set: parameter fixed is read only"},
        {NumberVariable(L"locked", L"1", L"3"), L"Cannot set: parameter locked is read only"},
        {NumberVariable(L"index", L"1", L"1"), L""},
    };
    std::wstring all;
    for (const auto& c : cases)
        all += c.variable;
    all += NumberVariable(L"counter", L"1", L"7"); // after all the failures, still imported
    CTestParameterDocument document(ImportDocument(all));
    service.ImportVariables(&document);

    ASSERT_EQ(frame.errors.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(frame.errors[i], cases[i].error) << i;
    EXPECT_EQ(Offline(10)->GetEngineeringValue(), L"12.50");
    EXPECT_EQ(Offline(16)->GetEngineeringValue(), L"0");
    EXPECT_EQ(Offline(17)->GetEngineeringValue(), L"0");
    EXPECT_EQ(Offline(13)->GetEngineeringValue(), L"7");
    auto numeric = services.logger.WithMessage(L"Error setting numeric parameter");
    ASSERT_EQ(numeric.size(), 2u);
    EXPECT_EQ(numeric[0].details, L"Not a number");
    EXPECT_EQ(frame.events.size(), 1u) << "only the successful import is audited";
}

TEST_F(ExportServiceTest, RefusedTransactionStillSetsTheValue) {
    DeclareBoth();
    frame.acceptTransactions = false;
    CTestParameterDocument document(ImportDocument(NumberVariable(L"pressure", L"1", L"3")));
    service.ImportVariables(&document);
    EXPECT_EQ(Offline(10)->GetEngineeringValue(), L"3.00");
    EXPECT_TRUE(frame.events.empty());
}

TEST_F(ExportServiceTest, DocumentsWithoutDomOrVariablesAreIgnored) {
    DeclareBoth();
    struct CNoDocument : IDTMParameterDocument {
        CComPtr<IXMLDOMDocument> GetDocument() override { return nullptr; }
    } none;
    service.RegisterParameter(10);
    service.ExportVariables(&none);
    service.ImportVariables(&none);
    service.ExportVariables(nullptr);
    CTestParameterDocument document(EmptyDocument);
    service.ImportVariables(&document);
    EXPECT_TRUE(frame.errors.empty());
    EXPECT_TRUE(services.logger.entries.empty());
}

} // namespace
