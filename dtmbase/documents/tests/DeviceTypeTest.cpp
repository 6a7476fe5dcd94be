#include "dtmbase/documents/DeviceType.h"

#include "common/ErrorCode.h"
#include "common/XMLComHelpers.h"
#include "common/tests/TempFolder.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using doctest::CodeOf;
using doctest::FailureOf;
using doctest::Narrow;

namespace {

const std::wstring kNs = L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";

std::wstring DeviceTypeXml(const std::wstring& attributes, const std::wstring& children) {
    return L"<fdt:DtmDeviceType " + kNs + L" " + attributes + L">" + children + L"</fdt:DtmDeviceType>";
}

const std::wstring kPlain =
    DeviceTypeXml(L"manufacturerId='54' deviceTypeId='13'",
                  L"<fdt:VersionInformation name='Pyrel' vendor='Orbelle' version='1' date='2005-06-30'/>");

std::wstring Attr(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(context, query);
    return node ? xmlcom::NodeValueText(node) : L"-";
}

class ScopedLocale {
public:
    explicit ScopedLocale(const char* value) {
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        setenv("LANG", value, 1);
    }
    ~ScopedLocale() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(DeviceType, LoadTakesTheFirstDeviceTypeOfAWholeDocument) {
    CDeviceType type;
    type.LoadFromXML(L"<FDT xmlns='x-schema:DTMInformationSchema.xml' " + kNs +
                     L"><DtmInfo><DtmDeviceTypes>" +
                     L"<fdt:DtmDeviceType><fdt:VersionInformation name='First'/></fdt:DtmDeviceType>"
                     L"<fdt:DtmDeviceType><fdt:VersionInformation name='Second'/></fdt:DtmDeviceType>"
                     L"</DtmDeviceTypes></DtmInfo></FDT>");
    EXPECT_EQ(type.GetVerInfo_Name(), L"First");
    EXPECT_FALSE(type.IsDirty());
}

TEST(DeviceType, TextWithoutDeviceTypeFailsAndKeepsTheEarlierElement) {
    const std::wstring other = L"<FDT " + kNs + L"><fdt:Other/></FDT>";
    CDeviceType type;
    type.LoadFromXML(kPlain);
    type.SetSubDeviceType(L"kept");
    for (const std::wstring& text : {other, std::wstring(L"<not xml")}) {
        const doctest::Failure failure = FailureOf([&] { type.ReadFromXML(text); });
        EXPECT_EQ(failure.code, ERR_INVALID_XML_FORMAT) << Narrow(text);
        EXPECT_NE(failure.location.find(L"CDeviceType::ReadFromXML"), std::wstring::npos);
        EXPECT_EQ(type.GetSubDeviceType(), L"kept");
        EXPECT_TRUE(type.IsDirty());
    }
    EXPECT_EQ(FailureOf([&] { type.ReadFromXML(other); }).message, other);
    EXPECT_EQ(CodeOf([&] { CDeviceType fromText(other, nullptr); }), ERR_INVALID_XML_FORMAT);
}

TEST(DeviceType, ConstructedFromTextIsDirtyLoadedAloneIsClean) {
    CDeviceType constructed(kPlain, nullptr);
    EXPECT_TRUE(constructed.IsDirty());
    CDeviceType loaded;
    EXPECT_TRUE(loaded.IsDirty());
    loaded.LoadFromXML(kPlain);
    EXPECT_FALSE(loaded.IsDirty());
    loaded.SetDeviceTypeId(7);
    EXPECT_TRUE(loaded.IsDirty());
    loaded.ClearDirty();
    EXPECT_FALSE(loaded.IsDirty());
}

TEST(DeviceType, EmptyDescriptionFailsEveryReadAndWrite) {
    CDeviceType type;
    int kind = 0;
    std::wstring a, b, c;
    const std::vector<std::function<void()>> operations = {
        [&] { type.WriteToXML(); },
        [&] { type.GetNode(); },
        [&] { type.GetVerInfo_Name(); },
        [&] { type.GetVerInfo_Date(true); },
        [&] { type.GetManufacturerId(); },
        [&] { type.GetDeviceIcon(0); },
        [&] { type.GetDtmDocument(0, 0, kind, a, b, c); },
        [&] { type.GetCurrentDataSetFormat(); },
        [&] { type.SetDtmDevTypeID(L"x"); },
        [&] { type.SetDeviceTypeInformationFromFile(L"/nowhere"); },
        [&] { type.AddDeviceIcon(3, L"x"); },
        [&] { type.AddSupportedDataSetFormat(L"x", 0, L""); },
        [&] { type.HasProtocol(L"x"); },
        [&] { type.ExtractRequiredProtocols(); },
    };
    for (size_t i = 0; i < operations.size(); ++i)
        EXPECT_EQ(CodeOf(operations[i]), ERR_CLASS_NOT_INITIALIZED) << "operation " << i;
    EXPECT_TRUE(type.IsDirty());
}

TEST(DeviceType, CopyAndAttachShareTheElementGetNodeCopiesIt) {
    CDeviceType source;
    source.LoadFromXML(kPlain);
    CDeviceType target;
    source.CopyTo(target);
    target.SetSubDeviceType(L"shared");
    EXPECT_EQ(source.GetSubDeviceType(), L"shared");

    CComPtr<IXMLDOMNode> copy = source.GetNode();
    CComQIPtr<IXMLDOMElement>(copy.p)->setAttribute(CComBSTR(L"subDeviceType"), CComVariant(L"copy"));
    EXPECT_EQ(source.GetSubDeviceType(), L"shared");

    CDeviceType empty;
    empty.CopyTo(target);
    EXPECT_EQ(CodeOf([&] { target.GetSubDeviceType(); }), ERR_CLASS_NOT_INITIALIZED);
}

TEST(DeviceType, WriteOfAnAttachedElementReadsBackEqual) {
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(
        L"<FDT xmlns='x-schema:DTMInformationSchema.xml' " + kNs +
            L" xmlns:own='urn:own'><DtmDeviceTypes><fdt:DtmDeviceType manufacturerId='1' own:mark='m'>"
            L"<fdt:VersionInformation name='N'/></fdt:DtmDeviceType></DtmDeviceTypes></FDT>",
        false, GetFdtCommonNamespaceManager());
    CDeviceType attached;
    attached.Attach(document, xmlcom::SelectSingleNode(document, L"//fdt:DtmDeviceType"), nullptr);
    const std::wstring text = attached.WriteToXML();
    EXPECT_NE(text.find(L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\""), std::wstring::npos)
        << Narrow(text);
    CDeviceType reloaded;
    reloaded.LoadFromXML(text);
    EXPECT_TRUE(reloaded.IsEqual(attached));
    EXPECT_EQ(reloaded.GetVerInfo_Name(), L"N");
}

TEST(DeviceType, IsEqualIgnoresOrderAndTextButNotValues) {
    CDeviceType a;
    a.LoadFromXML(DeviceTypeXml(L"manufacturerId='1' deviceTypeId='2'",
                                L"<fdt:VersionInformation name='N'/><fdt:DeviceIcon path='p'/>"));
    struct Case {
        const wchar_t* name;
        std::wstring xml;
        bool equal;
    } cases[] = {
        {L"reordered",
         DeviceTypeXml(L"deviceTypeId='2' manufacturerId='1'",
                       L"<fdt:DeviceIcon path='p'/><fdt:VersionInformation name='N'/>"),
         true},
        {L"text content",
         DeviceTypeXml(L"manufacturerId='1' deviceTypeId='2'",
                       L"<fdt:VersionInformation name='N'>text</fdt:VersionInformation>"
                       L"<fdt:DeviceIcon path='p'/>"),
         true},
        {L"one value",
         DeviceTypeXml(L"manufacturerId='1' deviceTypeId='3'",
                       L"<fdt:VersionInformation name='N'/><fdt:DeviceIcon path='p'/>"),
         false},
    };
    for (const Case& c : cases) {
        CDeviceType b;
        b.LoadFromXML(c.xml);
        EXPECT_EQ(a.IsEqual(b), c.equal) << Narrow(c.name);
    }
}

TEST(DeviceType, ReadsAndTheirFailures) {
    struct Case {
        const wchar_t* attributes;
        std::function<void(CDeviceType&)> read;
        doctest::Failure::Kind kind;
        std::wstring message;
    } cases[] = {
        {L"", [](CDeviceType& t) { t.GetManufacturerId(); }, doctest::Failure::Standard, L"Input is empty"},
        {L"manufacturerId='0x10'", [](CDeviceType& t) { t.GetManufacturerId(); }, doctest::Failure::Standard,
         L"Input format is not valid"},
        {L"deviceTypeId='99999999999'", [](CDeviceType& t) { t.GetDeviceTypeId(); },
         doctest::Failure::Standard, L"Value is out of range"},
    };
    for (const Case& c : cases) {
        CDeviceType type;
        type.LoadFromXML(DeviceTypeXml(c.attributes, L""));
        const doctest::Failure failure = FailureOf([&] { c.read(type); });
        EXPECT_EQ(failure.kind, c.kind) << Narrow(c.attributes);
        EXPECT_EQ(failure.message, c.message) << Narrow(c.attributes);
    }

    CDeviceType type;
    type.LoadFromXML(DeviceTypeXml(L"manufacturerId='54'", L""));
    EXPECT_EQ(type.GetManufacturerId(), 54u);
    EXPECT_EQ(type.GetVerInfo_Vendor(), L"");
    const doctest::Failure name = FailureOf([&] { type.GetVerInfo_Name(); });
    EXPECT_EQ(name.code, ERR_INVALID_XPATH);
    EXPECT_EQ(name.message, L"fdt:VersionInformation/@name");

    type.SetDtmDevTypeIDVersion(-1);
    EXPECT_EQ(Attr(type.GetNode(), L"@dtmDevTypeIDVersion"), L"-1");
    EXPECT_EQ(FailureOf([&] { type.GetDtmDevTypeIDVersion(); }).message, L"Input format is not valid");
}

TEST(DeviceType, DateAsStoredOrAsTheUsersShortDate) {
    CDeviceType type;
    type.LoadFromXML(kPlain);
    EXPECT_EQ(type.GetVerInfo_Date(false), L"2005-06-30");
    {
        ScopedLocale locale("en_US.UTF-8");
        EXPECT_EQ(type.GetVerInfo_Date(true), L"6/30/2005");
    }
    {
        ScopedLocale locale("de_DE.UTF-8");
        EXPECT_EQ(type.GetVerInfo_Date(true), L"30.06.2005");
    }
    CDeviceType bad;
    bad.LoadFromXML(DeviceTypeXml(L"", L"<fdt:VersionInformation name='n' date='yesterday'/>"));
    EXPECT_EQ(bad.GetVerInfo_Date(false), L"yesterday");
    EXPECT_EQ(FailureOf([&] { bad.GetVerInfo_Date(true); }).kind, doctest::Failure::Com);
    CDeviceType none;
    none.LoadFromXML(DeviceTypeXml(L"", L""));
    EXPECT_EQ(none.GetVerInfo_Date(true), L"");
}

TEST(DeviceType, DeviceIconLookup) {
    const std::wstring stateless = L"<fdt:DeviceIcon path='any'/>";
    const std::wstring device = L"<fdt:DeviceIcon deviceGraphicState='device' path='dev'/>";
    const std::wstring diagnosis = L"<fdt:DeviceIcon deviceGraphicState='diagnosis' path='diag'/>";
    struct Case {
        std::wstring icons;
        int state;
        const wchar_t* path;
    } cases[] = {
        {stateless, 0, L"any"},
        {stateless, 2, L"any"},
        {stateless, 3, L"any"},
        {diagnosis, 1, L"diag"},
        {diagnosis, 0, L""},
        {device + stateless, 0, L"dev"},
        {device + stateless, 3, L"any"},
        {device + stateless, 2, L""},
        {device + diagnosis, 1, L"diag"},
        {device + diagnosis, 7, L""},
        {L"", 0, L""},
    };
    for (const Case& c : cases) {
        CDeviceType type;
        type.LoadFromXML(DeviceTypeXml(L"", c.icons));
        EXPECT_EQ(type.GetDeviceIcon(c.state), c.path) << Narrow(c.icons) << " state " << c.state;
    }
}

TEST(DeviceType, DeviceBitmapLookup) {
    const std::wstring stateless = L"<fdt:DeviceBitmap path='any'/>";
    const std::wstring oem = L"<fdt:DeviceBitmap deviceGraphicState='oem' path='o'/>";
    struct Case {
        std::wstring bitmaps;
        int state;
        const wchar_t* path;
    } cases[] = {
        {stateless, 0, L""}, {stateless, 1, L""},          {stateless, 2, L""},        {stateless, 3, L"any"},
        {oem, 2, L"o"},      {oem + stateless, 3, L"any"}, {oem + stateless, 2, L"o"}, {L"", 3, L""},
    };
    for (const Case& c : cases) {
        CDeviceType type;
        type.LoadFromXML(DeviceTypeXml(L"", c.bitmaps));
        EXPECT_EQ(type.GetDeviceBitmap(c.state), c.path) << Narrow(c.bitmaps) << " state " << c.state;
    }
}

TEST(DeviceType, DtmDocumentLookup) {
    const std::wstring helpFile =
        L"<fdt:DtmDocument label='Help' documentClassification='help'><fdt:DocumentFile file='h.pdf'/>"
        L"</fdt:DtmDocument>";
    const std::wstring helpGerman =
        L"<fdt:DtmDocument label='Hilfe' documentClassification='help' documentLanguageId='1031'>"
        L"<fdt:DocumentUrl url='http://h'/></fdt:DtmDocument>";
    const std::wstring orderExe =
        L"<fdt:DtmDocument label='Order' documentClassification='orderingInformation'>"
        L"<fdt:DocumentExe file='o.exe' parameters='-x'/></fdt:DtmDocument>";
    const std::wstring labelOnly = L"<fdt:DtmDocument label='Misc' documentClassification='miscellaneous'/>";
    struct Case {
        std::wstring documents;
        int classification;
        ULONG language;
        bool found;
        int kind;
        const wchar_t* label;
        const wchar_t* location;
        const wchar_t* parameters;
    } cases[] = {
        {helpFile, 0, 1033, true, 0, L"Help", L"h.pdf", L""},
        {helpFile + helpGerman, 0, 1033, false, -1, L"", L"", L""},
        {helpFile + helpGerman, 0, 1031, true, 1, L"Hilfe", L"http://h", L""},
        {helpFile + helpGerman, 0, 0, true, 0, L"Help", L"h.pdf", L""},
        {orderExe, 2, 0, true, 2, L"Order", L"o.exe", L"-x"},
        {labelOnly, 3, 0, false, -1, L"Misc", L"", L""},
        {helpFile, 1, 0, false, -1, L"", L"", L""},
    };
    for (const Case& c : cases) {
        CDeviceType type;
        type.LoadFromXML(DeviceTypeXml(L"", L"<fdt:DtmDocuments>" + c.documents + L"</fdt:DtmDocuments>"));
        int kind = -1;
        std::wstring label, location, parameters;
        EXPECT_EQ(type.GetDtmDocument(c.classification, c.language, kind, label, location, parameters),
                  c.found)
            << Narrow(c.documents) << " " << c.classification << "/" << c.language;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(location, c.location);
        EXPECT_EQ(parameters, c.parameters);
    }
}

TEST(DeviceType, LoggedOperationsWriteOneErrorEntry) {
    CRecordingLogger log;
    CDeviceType type;
    type.LoadFromXML(kPlain);
    type.ClearDirty();
    type.SetDeviceTypeInformationFromFile(L"/no/such/file.txt");
    EXPECT_FALSE(type.IsDirty());
    EXPECT_EQ(type.GetDeviceTypeInformation(), L"");
    std::vector<LogEntry> errors;
    for (const LogEntry& entry : log.Entries())
        if (entry.level == LOG_LEVEL_ERROR)
            errors.push_back(entry);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].category, L"");
    EXPECT_NE(errors[0].location.find(L"CDeviceType::SetDeviceTypeInformationFromFile"), std::wstring::npos);
}

TEST(DeviceType, InformationFromFileReadsWindows1252AndWritesThePathUnder121) {
    CTempFolder folder;
    CTempFolder::Write(folder.File("info.txt"), "Gr\xfc\xdf"
                                                "e \x80");
    CTempFolder::Write(folder.File("empty.txt"), "");
    doctest::CStatusDouble status;
    struct Case {
        LONG version;
        bool context;
        const char* file;
        const wchar_t* information;
        bool path;
    } cases[] = {
        {0, true, "info.txt", L"Gr\u00fc\u00dfe \u20ac", false},
        {0, false, "info.txt", L"Gr\u00fc\u00dfe \u20ac", false},
        {1, true, "info.txt", L"Gr\u00fc\u00dfe \u20ac", true},
        {1, true, "empty.txt", L"", true},
        {0, true, "empty.txt", L"", false},
    };
    for (const Case& c : cases) {
        status.fdtVersion = c.version;
        CDeviceType type(kPlain, c.context ? &status : nullptr);
        type.ClearDirty();
        const std::wstring path = folder.WidePath(c.file);
        type.SetDeviceTypeInformationFromFile(path);
        EXPECT_EQ(type.GetDeviceTypeInformation(), c.information) << c.file << " " << c.version;
        EXPECT_EQ(type.GetDeviceTypeInformationPath(), c.path ? path : L"") << c.file << " " << c.version;
        EXPECT_EQ(type.IsDirty(), c.path || *c.information) << c.file << " " << c.version;
    }
}

} // namespace
