#include "dtmbase/documents/UserInfo.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

using doctest::CodeOf;

namespace {

class UserInfoTest : public ::testing::Test {
protected:
    doctest::CFrameSchemas schemas;
    CUserInfo user;
};

std::wstring Document(const std::wstring& attributes) {
    return L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation " + attributes + L"/></FDT>";
}

// Elements of no namespace are not validated: a document can carry texts the schema would refuse
// and attributes in front of its user information.
std::wstring WithLeading(const std::wstring& leading, const std::wstring& attributes) {
    return L"<Users><Other " + leading + L"/>" + Document(attributes) + L"</Users>";
}

} // namespace

TEST_F(UserInfoTest, BeforeALoadTheLevelIsObserverAndTheFlagsFail) {
    EXPECT_EQ(0, user.GetUserLevel());
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { user.IsAdministrator(); }));
    try {
        user.IsOEMService();
        ADD_FAILURE();
    } catch (const CBaseException& e) {
        EXPECT_NE(std::wstring::npos, e.GetLocation().find(L"CUserInfo::IsOEMService"));
    }
}

TEST_F(UserInfoTest, AnswersFromTheFirstAttributesOfTheDocument) {
    struct Case {
        std::wstring xml;
        LONG level;
        bool administrator;
        bool oem;
    } cases[] = {
        {Document(L"userLevel='maintenance' administrator='1'"), 2, true, false},
        {Document(L"userLevel='observer' oemService='1'"), 0, false, true},
        {Document(L"userLevel='operator' administrator='0' oemService='0'"), 1, false, false},
        {Document(L"userLevel='planningEngineer' administrator='1' oemService='1'"), 3, true, true},
        // The texts are compared exactly, and the first in document order wins.
        {WithLeading(L"userLevel='Maintenance' administrator='true' oemService='yes'",
                     L"userLevel='maintenance' administrator='1' oemService='1'"),
         0, false, false},
        {WithLeading(L"userLevel='operator' oemService='1'", L"userLevel='maintenance' oemService='0'"), 1,
         false, true},
    };
    for (const Case& c : cases) {
        CUserInfo info;
        info.LoadFromXML(c.xml);
        // The menu builder asks through the device model's interface.
        IUserInfo& asked = info;
        EXPECT_EQ(c.level, asked.GetUserLevel()) << c.xml;
        EXPECT_EQ(c.administrator, asked.IsAdministrator()) << c.xml;
        EXPECT_EQ(c.oem, asked.IsOEMService()) << c.xml;
    }
}

TEST_F(UserInfoTest, ARefusedTextKeepsThePreviousDocument) {
    const std::wstring refused[] = {
        L"",
        L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation",
        // Not valid: the level is required, and "true" is no flag value.
        L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation administrator='1'/></FDT>",
        Document(L"userLevel='operator' administrator='true'"),
        // Well formed but another document: it must not set the level.
        L"<FDT><UserInformation userLevel='planningEngineer' administrator='1'/></FDT>",
    };
    for (const std::wstring& text : refused) {
        CUserInfo fresh;
        EXPECT_EQ(ERR_INVALID_XML_FORMAT, CodeOf([&] { fresh.LoadFromXML(text); })) << text;
        EXPECT_EQ(0, fresh.GetUserLevel()) << text;
        EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { fresh.IsAdministrator(); })) << text;
    }
    user.LoadFromXML(Document(L"userLevel='operator' oemService='1'"));
    for (const std::wstring& text : refused) {
        EXPECT_EQ(ERR_INVALID_XML_FORMAT, CodeOf([&] { user.LoadFromXML(text); })) << text;
        EXPECT_EQ(1, user.GetUserLevel()) << text;
        EXPECT_FALSE(user.IsAdministrator()) << text;
        EXPECT_TRUE(user.IsOEMService()) << text;
    }
    try {
        user.LoadFromXML(L"<x/>");
        ADD_FAILURE();
    } catch (const CBaseException& e) {
        EXPECT_NE(std::wstring::npos, e.GetLocation().find(L"CUserInfo::LoadFromXML"));
    }
}

TEST_F(UserInfoTest, ALaterDocumentReplacesTheEarlierOne) {
    user.LoadFromXML(Document(L"userLevel='planningEngineer' administrator='1'"));
    user.LoadFromXML(Document(L"userLevel='observer'"));
    EXPECT_EQ(0, user.GetUserLevel());
    EXPECT_FALSE(user.IsAdministrator());
}
