#include "DeviceModel/CommandSelector.h"
#include "DeviceModel/CommonServices.h"
#include "common/BaseException.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

class CommandSelection : public ::testing::Test {
protected:
    CommandSelection() {
        texts.AddText(L"COMMAND_SELECTOR_NO_COMMAND_READ", L"No read command");
        texts.AddText(L"COMMAND_SELECTOR_NO_COMMAND_WRITE", L"No write command");
    }
    size_t Logged(const std::wstring& message) {
        size_t count = 0;
        for (const auto& e : log.Entries())
            count += e.message == message && e.level == LOG_LEVEL_ERROR ? 1 : 0;
        return count;
    }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CCommandSelector selector{&services};
};

TEST_F(CommandSelection, FirstRegistrationWins) {
    selector.AddCommandIdentifier(10, 3, 0, 0);
    selector.AddCommandIdentifier(10, 1, 0, 0);
    selector.AddCommandIdentifier(10, 3, 0, 0);
    selector.AddCommandIdentifier(10, 35, 0, 1);

    EXPECT_EQ(selector.GetCommandIdentifierForParameter(10, 0), CCommandIdentifier(3, 0));
    EXPECT_EQ(selector.GetCommandIdentifierForParameter(10, 7), CCommandIdentifier(35, 0));
    const std::vector<CCommandIdentifier> all = selector.GetCommandIdentifiersForParameter(10, 0);
    EXPECT_EQ(all, (std::vector<CCommandIdentifier>{{3, 0}, {1, 0}, {3, 0}}));
}

TEST_F(CommandSelection, MissingCommandIsLoggedAndRaised) {
    selector.AddCommandIdentifier(20, 35, 0, 1);
    EXPECT_FALSE(selector.HasReadCommand(20));
    EXPECT_TRUE(selector.HasWriteCommand(20));

    try {
        selector.GetCommandIdentifierForParameter(20, 0);
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), ERR_NOT_SPECIFIED);
        EXPECT_EQ(e.GetDescription(), L"No read command");
        EXPECT_NE(e.GetLocation().find(L"CCommandSelector::GetCommandIdentifierForParameter"),
                  std::wstring::npos);
    }
    EXPECT_EQ(Logged(L"No command to read parameter with ID 20"), 1u);

    try {
        selector.GetCommandIdentifiersForParameter(21, 1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No write command");
    }
    EXPECT_EQ(Logged(L"No commands to write parameter with ID 21"), 1u);
}

TEST(CommandIdentifierDocument, Reads) {
    CCommandIdentifierHelper helper;
    CCommandIdentifier identifier;
    helper.ReadCommandIdentifier(L"<CommandIdentifier commandNumber='48' commandTransaction='0'/>",
                                 identifier);
    EXPECT_EQ(identifier, CCommandIdentifier(48, 0));

    CCommandIdentifier untouched;
    helper.ReadCommandIdentifier(L"<Other commandNumber='48' commandTransaction='0'/>", untouched);
    EXPECT_EQ(untouched, CCommandIdentifier(-1, -1));
}

TEST(CommandIdentifierDocument, RefusesBadNumbers) {
    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommandIdentifierHelper helper;
    for (const wchar_t* xml : {L"<CommandIdentifier commandNumber='300' commandTransaction='0'/>",
                               L"<CommandIdentifier commandNumber='x' commandTransaction='0'/>",
                               L"<CommandIdentifier commandTransaction='0'/>", L"<CommandIdentifier"}) {
        CCommandIdentifier identifier;
        EXPECT_ANY_THROW(helper.ReadCommandIdentifier(xml, identifier)) << xml;
    }
    CCommandIdentifier identifier;
    try {
        helper.ReadCommandIdentifier(L"<CommandIdentifier commandNumber='300' commandTransaction='0'/>",
                                     identifier);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Value is out of range");
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetMessage(), L"Value is out of range");
    }
}
