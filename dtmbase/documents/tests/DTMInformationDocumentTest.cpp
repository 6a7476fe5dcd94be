#include "dtmbase/documents/DTMInformationDocumentImpl.h"

#include "DeviceModel/BrandingManager.h"
#include "common/ErrorCode.h"
#include "common/XMLComHelpers.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/DeviceType.h"
#include "dtmbase/documents/DocumentXml.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"

#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using doctest::CodeOf;
using doctest::FailureOf;
using doctest::Narrow;

namespace {

const std::wstring kTemplate =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DtmInfo><fdt:VersionInformation name='{DTM_NAME}' vendor='{NO_SUCH_KEY}' version='1' "
    L"date='2026-01-01'/>"
    L"<FDTVersion major='1' minor='2' release='7' build='8'/>"
    L"<DtmDeviceTypes>"
    L"<fdt:DtmDeviceType dtmDevTypeID='a'><fdt:VersionInformation name='First'/></fdt:DtmDeviceType>"
    L"<fdt:DtmDeviceType dtmDevTypeID='b'><fdt:VersionInformation name='Second'/></fdt:DtmDeviceType>"
    L"</DtmDeviceTypes></DtmInfo>"
    L"<Elsewhere><fdt:DtmDeviceType><fdt:VersionInformation name='Outside'/></fdt:DtmDeviceType></Elsewhere>"
    L"</FDT>";

std::wstring Value(CDTMInformationDocumentImpl& document, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(document.GetDocument(), query);
    return node ? xmlcom::NodeValueText(node) : L"-";
}

std::wstring ChildNames(IXMLDOMNode* node) {
    std::wstring names;
    for (const auto& child : fdtdoc::SelectNodes(node, L"*"))
        names += (names.empty() ? L"" : L" ") + xmlcom::NodeName(child);
    return names;
}

class DTMInformationDocument : public ::testing::Test {
protected:
    void Load(LONG fdtVersion) {
        status.fdtVersion = fdtVersion;
        document.SetContext(&status);
        document.LoadTemplate(kTemplate);
    }

    CFakeLanguageTexts texts;
    doctest::CStatusDouble status;
    CDTMInformationDocumentImpl document;
};

TEST_F(DTMInformationDocument, KeysInBracesAreTranslated) {
    texts.AddText(L"DTM_NAME", L"Tessaro");
    Load(0);
    EXPECT_EQ(Value(document, L"//DtmInfo/fdt:VersionInformation/@name"), L"Tessaro");
    EXPECT_EQ(Value(document, L"//DtmInfo/fdt:VersionInformation/@vendor"), L"##NO_SUCH_KEY");
}

TEST_F(DTMInformationDocument, FdtVersionPartsFollowTheActiveVersion) {
    struct Case {
        LONG active;
        const wchar_t* release;
        const wchar_t* build;
        ULONG readRelease;
        ULONG readBuild;
    } cases[] = {{0, L"7", L"8", 0, 0}, {1, L"3", L"4", 3, 4}};
    for (const Case& c : cases) {
        Load(c.active);
        document.SetFdtVersion(1, 2, 3, 4);
        EXPECT_EQ(Value(document, L"//FDTVersion/@major"), L"1");
        EXPECT_EQ(Value(document, L"//FDTVersion/@minor"), L"2");
        EXPECT_EQ(Value(document, L"//FDTVersion/@release"), c.release) << c.active;
        EXPECT_EQ(Value(document, L"//FDTVersion/@build"), c.build) << c.active;
        ULONG major = 9, minor = 9, release = 9, build = 9;
        document.GetFdtVersion(major, minor, release, build);
        EXPECT_EQ(std::vector<ULONG>({major, minor, release, build}),
                  std::vector<ULONG>({1, 2, c.readRelease, c.readBuild}))
            << c.active;
    }
}

TEST_F(DTMInformationDocument, SchemaPathsNewestFirstBehindTheVersionElements) {
    Load(0);
    document.AddSchemaPath(L"HART", L"first.xml");
    document.AddSchemaPath(L"Profibus", L"second.xml");
    CComPtr<IXMLDOMNode> info = xmlcom::SelectSingleNode(document.GetDocument(), L"//DtmInfo");
    EXPECT_EQ(ChildNames(info), L"fdt:VersionInformation FDTVersion DtmSchemaPaths DtmDeviceTypes");
    EXPECT_EQ(Value(document, L"//DtmSchemaPaths/DtmSchemaPath[0]/@fdt:path"), L"second.xml");
    EXPECT_EQ(Value(document, L"//DtmSchemaPaths/DtmSchemaPath[1]/@fdt:path"), L"first.xml");
    EXPECT_EQ(Value(document, L"//DtmSchemaPaths/DtmSchemaPath[1]/@fdt:busCategory"), L"HART");
    // Read back through the document's own default namespace.
    CDTMInformationDocumentImpl reread;
    reread.LoadTemplate(document.GetXML());
    EXPECT_EQ(fdtdoc::SelectNodes(reread.GetDocument(), L"//dtmInfo:DtmSchemaPath").size(), 2u);
}

TEST_F(DTMInformationDocument, DeviceTypesAreReachedUnderDtmDeviceTypesOnly) {
    Load(0);
    EXPECT_EQ(document.GetDeviceTypeCount(), 3);
    CDeviceType type;
    ASSERT_TRUE(document.GetDeviceType(0, type));
    EXPECT_EQ(type.GetVerInfo_Name(), L"First");
    EXPECT_FALSE(type.IsDirty());
    EXPECT_FALSE(document.GetDeviceType(2, type));
    EXPECT_FALSE(document.GetDeviceType(3, type));
    EXPECT_FALSE(document.GetDeviceType(-1, type));
    EXPECT_EQ(type.GetVerInfo_Name(), L"First");

    // Attached, not copied: the change lands in the document.
    type.SetSubDeviceType(L"changed");
    EXPECT_EQ(Value(document, L"//DtmDeviceTypes/fdt:DtmDeviceType[0]/@subDeviceType"), L"changed");
}

TEST_F(DTMInformationDocument, AddDeviceTypeAppendsACopy) {
    Load(0);
    document.AddDeviceType(nullptr);
    EXPECT_EQ(document.GetDeviceTypeCount(), 3);
    CDeviceType added(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='c'>"
                      L"<fdt:VersionInformation name='Third'/></fdt:DtmDeviceType>",
                      nullptr);
    document.AddDeviceType(&added);
    added.SetSubDeviceType(L"later");
    CDeviceType third;
    ASSERT_TRUE(document.GetDeviceType(2, third));
    EXPECT_EQ(third.GetVerInfo_Name(), L"Third");
    EXPECT_EQ(third.GetSubDeviceType(), L"");
    EXPECT_TRUE(document.ContainsDeviceType(added));

    CDeviceType sameNameOtherId(
        L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='x'>"
        L"<fdt:VersionInformation name='Third'/></fdt:DtmDeviceType>",
        nullptr);
    EXPECT_FALSE(document.ContainsDeviceType(sameNameOtherId));
}

TEST_F(DTMInformationDocument, FailuresBeforeALoadAndOnBadInput) {
    CDTMInformationDocumentImpl empty;
    EXPECT_EQ(CodeOf([&] { empty.GetXML(); }), ERR_CLASS_NOT_INITIALIZED);
    EXPECT_FALSE(empty.GetDocument());
    CDeviceType type;
    ULONG a, b, c, d;
    struct Case {
        const char* name;
        std::function<void()> action;
        USHORT code;
        const wchar_t* operation;
    } cases[] = {
        {"set version", [&] { empty.SetFdtVersion(1, 2, 0, 0); }, ERR_INVALID_ARGUMENT, L"SetFdtVersion"},
        {"get version", [&] { empty.GetFdtVersion(a, b, c, d); }, ERR_INVALID_ARGUMENT, L"GetFdtVersion"},
        {"schema path", [&] { empty.AddSchemaPath(L"x", L"y"); }, ERR_COM_EXCEPTION, L"AddSchemaPath"},
        {"count", [&] { empty.GetDeviceTypeCount(); }, ERR_COM_EXCEPTION, L"GetDeviceTypeCount"},
        {"device type", [&] { empty.GetDeviceType(0, type); }, ERR_COM_EXCEPTION, L"GetDeviceType"},
        {"not xml", [&] { empty.LoadTemplate(L"<FDT"); }, ERR_INVALID_XML_FORMAT, L"LoadTemplate"},
        {"no file", [&] { empty.LoadTemplateFromFile(L"/no/such/file.xml"); }, ERR_INVALID_XML_FORMAT,
         L"LoadTemplateFromFile"},
    };
    for (const Case& c : cases) {
        const doctest::Failure failure = FailureOf(c.action);
        EXPECT_EQ(failure.code, c.code) << c.name;
        EXPECT_EQ(failure.location.rfind(std::wstring(L"CDTMInformationDocumentImpl::") + c.operation, 0), 0u)
            << c.name << ": " << Narrow(failure.location);
    }
    EXPECT_FALSE(empty.GetDocument());

    Load(0);
    EXPECT_EQ(CodeOf([&] { document.AddDeviceType(&type); }), ERR_CLASS_NOT_INITIALIZED);
    document.LoadTemplate(
        L"<FDT xmlns='x-schema:DTMInformationSchema.xml'><FDTVersion major='x' minor='2'/></FDT>");
    const doctest::Failure version = FailureOf([&] { document.GetFdtVersion(a, b, c, d); });
    EXPECT_EQ(version.code, ERR_STD_EXCEPTION);
    EXPECT_EQ(version.message, L"Input format is not valid");
    EXPECT_EQ(CodeOf([&] { document.AddSchemaPath(L"x", L"y"); }), ERR_COM_EXCEPTION);
    EXPECT_EQ(CodeOf([&] { document.LoadTemplate(L"<broken"); }), ERR_INVALID_XML_FORMAT);
    EXPECT_FALSE(document.GetDocument());
}

// The DTM object's two uses of the document on the DTM's own branding file.
class BrandedInformation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(branding.Initialize(L".\\XML\\DTMInfo.xml")); }
    std::wstring BrandedText() { return fdtdoc::NodeXml(branding.GetDTMInformation()); }

    CBrandingManager branding;
};

TEST_F(BrandedInformation, InformationWithTheDefaultIconValidates) {
    doctest::CStatusDouble status;
    status.fdtVersion = 1;
    CDTMInformationDocumentImpl document;
    document.SetContext(&status);
    document.LoadTemplate(BrandedText());
    CDeviceType first;
    ASSERT_TRUE(document.GetDeviceType(0, first));
    const std::wstring iconPath = branding.GetDeviceIconPath(first.GetVerInfo_Name());
    ASSERT_FALSE(iconPath.empty());
    first.AddDeviceIcon(3, iconPath);

    const std::wstring text = document.GetXML();
    CDTMInformationDocumentImpl reread;
    reread.LoadTemplate(text);
    CDeviceType icon;
    ASSERT_TRUE(reread.GetDeviceType(0, icon));
    EXPECT_EQ(icon.GetDeviceIcon(3), iconPath);
    std::wstring reason;
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, text, &reason))
        << Narrow(reason);
}

// The pictures the branding names are shipped beside the DTM, each a file of its kind: a bitmap
// ("BM" and its size) or an icon file (reserved 0, type 1, at least one image).
TEST_F(BrandedInformation, EveryNamedPictureIsShipped) {
    struct Case {
        std::wstring path;
        bool icon;
    };
    for (const Case& c : {Case{branding.GetCompanyLogoPath(), false},
                          Case{branding.GetDevicePicturePath(L"KorvanePyrel1"), false},
                          Case{branding.GetLargeDevicePicturePath(L"KorvanePyrel1"), false},
                          Case{branding.GetDeviceIconPath(L"KorvanePyrel1"), true}}) {
        ASSERT_FALSE(c.path.empty());
        std::ifstream file(win32::NativePath(c.path), std::ios::binary);
        ASSERT_TRUE(file) << Narrow(c.path);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 22u) << Narrow(c.path);
        if (c.icon) {
            EXPECT_EQ(std::string("\0\0\1\0", 4), bytes.substr(0, 4)) << Narrow(c.path);
            EXPECT_NE('\0', bytes[4]);
        } else {
            EXPECT_EQ("BM", bytes.substr(0, 2)) << Narrow(c.path);
            EXPECT_EQ(bytes.size(), static_cast<unsigned char>(bytes[2]) +
                                        (static_cast<unsigned char>(bytes[3]) << 8) +
                                        (static_cast<unsigned char>(bytes[4]) << 16));
        }
    }
}

TEST_F(BrandedInformation, DeviceTypeWalkAcceptsTheBrandedNameOnly) {
    const auto belongs = [&](const std::wstring& name) {
        CDTMInformationDocumentImpl document;
        document.LoadTemplate(BrandedText());
        for (LONG index = 0; index < document.GetDeviceTypeCount(); ++index) {
            CDeviceType type;
            if (document.GetDeviceType(index, type) && type.GetVerInfo_Name() == name)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(belongs(L"KorvanePyrel1"));
    EXPECT_FALSE(belongs(L"KorvanePyrel2"));
}

} // namespace
