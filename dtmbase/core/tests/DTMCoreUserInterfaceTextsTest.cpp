// The texts the online user interface asks the DTM for by key: each is in the shipped language
// file, so no user sees a "##" key.
#include "dtmbase/core/tests/CoreUserControlFixture.h"

#include "common/LanguageSupport.h"
#include "platform/base/Text.h"

#include <gtest/gtest.h>

using namespace coretest;

namespace {

class UserInterfaceTexts : public CoreFixture {};

TEST_F(UserInterfaceTexts, TheOnlineUserInterfacesKeysHaveTexts) {
    for (const wchar_t* key :
         {L"ONLINEUI_MSGBOX_TITLE", L"ONLINEUI_CANNOT_CLOSE_UI", L"BUTTON_LABEL_CLOSE",
          L"ONLINE_CONSISTENCY_LOADING", L"ONLINE_CONSISTENCY_START", L"ONLINE_CONSISTENCY_INPROGRESS",
          L"ONLINE_CONSISTENCY_SUCCESS", L"ONLINE_CONSISTENCY_FAILURE", L"ONLINE_CHECKING_IDENTITY_START",
          L"ONLINE_CHECKING_IDENTITY_END", L"ERROR_CREATING_ONLINE_CONSISTENCY"}) {
        const std::wstring text = GetText(key);
        EXPECT_FALSE(text.empty()) << text::ToUtf8(key);
        EXPECT_NE(0u, text.rfind(L"##", 0)) << text::ToUtf8(text);
    }
}

} // namespace
