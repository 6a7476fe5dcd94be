// The shipped language file as the user interfaces read it through the DTM.
#include "common/LanguageSupport.h"
#include "platform/base/Text.h"
#include "dtmbase/core/tests/CoreUserControlFixture.h"

#include <gtest/gtest.h>

using namespace coretest;

namespace {

class ShippedTexts : public CoreFixture {};

TEST_F(ShippedTexts, TheOfflineUserInterfaceFindsItsWords) {
    for (const wchar_t* key :
         {L"OFFLINEUI_MSGBOX_TITLE", L"OFFLINEUI_CANNOT_CLOSE_UI", L"OFFLINEUI_ASK_USER_CLOSE_UI",
          L"OFFLINEUI_CANNOT_APPLY_CLOSE_UI", L"OFFLINEUI_CANNOT_APPLY_DATA", L"BUTTON_LABEL_OK",
          L"BUTTON_LABEL_CANCEL", L"BUTTON_LABEL_APPLY", L"TOOLBAR_SHOW_NAV_TREE", L"TOOLBAR_PRINT_UI"}) {
        std::wstring text;
        frame.Run([&] { text = GetText(key); });
        EXPECT_FALSE(text.empty()) << text::ToUtf8(key);
        EXPECT_EQ(std::wstring::npos, text.find(L"##")) << text::ToUtf8(key);
    }
    std::wstring ok;
    frame.Run([&] { ok = GetText(L"BUTTON_LABEL_OK"); });
    EXPECT_EQ(L"OK", ok);
}

} // namespace
