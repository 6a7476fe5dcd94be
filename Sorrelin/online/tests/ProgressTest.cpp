#include "Sorrelin/online/tests/OnlineFixture.h"

#include "platform/base/Text.h"
#include "platform/ui/Snapshot.h"

namespace onlinetest {
namespace {

using uitest::DtmInterface;

HWND ChildOfClass(HWND parent, const std::wstring& name) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t buffer[64] = {};
        ::GetClassNameW(child, buffer, 64);
        if (name == buffer)
            return child;
    }
    return nullptr;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct StartCase {
    const char* name;
    const wchar_t* identity; // null: the DTM knows no such item
    const wchar_t* upload;
    bool check;
};

class OnlineStart : public OnlineFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(OnlineStart, ShowsTheFirstViewOrTheProgressView) {
    const StartCase& c = GetParam();
    dtm->SetItemAnswer(L"IsIdentityCheckNeeded", c.identity ? CComVariant(c.identity) : CComVariant());
    dtm->SetItemAnswer(L"IsConsistencyUploadNeeded", c.upload ? CComVariant(c.upload) : CComVariant());
    ASSERT_EQ(S_OK, Open());

    if (c.check) {
        EXPECT_EQ((std::vector<std::wstring>{L"ManageEditSession 2 0 "}), Texts(L"ManageEditSession"));
        EXPECT_TRUE(IsViewShown(VIEW_ONLINE_PROGRESS));
        EXPECT_TRUE(Controller().IsNavigationAreaHidden());
        EXPECT_EQ(0u, dtm->CountOf(L"ExecutePreEditAction"));
    } else {
        EXPECT_TRUE(IsViewShown(10));
        EXPECT_FALSE(Controller().IsNavigationAreaHidden());
        // No session start; the view is read once.
        EXPECT_EQ(1u, dtm->CountOf(L"ManageEditSession"));
        EXPECT_EQ(2u, dtm->CountOf(L"ExecutePreEditAction"));
    }
    // The Close button stands either way.
    EXPECT_TRUE(IsShown(CloseButton()));
}

INSTANTIATE_TEST_SUITE_P(Items, OnlineStart,
                         ::testing::Values(StartCase{"Nothing", L"0", L"0", false},
                                           StartCase{"NothingInWords", L"false", L"false", false},
                                           StartCase{"Identity", L"1", L"0", true},
                                           StartCase{"Upload", L"0", L"true", true},
                                           StartCase{"EmptyIdentity", nullptr, L"0", true},
                                           StartCase{"EmptyUpload", L"0", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineFixture, AFailingItemCallChecksAndAnItemThatIsNoFlagFailsTheStart) {
    dtm->SetFailing(L"GetItem");
    ASSERT_EQ(S_OK, Open());
    EXPECT_TRUE(IsViewShown(VIEW_ONLINE_PROGRESS));
    EXPECT_EQ(online::kDefaultRefreshPeriodMs, Model().GetRefreshPeriod());
}

TEST_F(OnlineFixture, AnIdentityItemThatIsNoFlagFailsTheStart) {
    dtm->SetItemAnswer(L"IsIdentityCheckNeeded", CComVariant(L"maybe"));
    EXPECT_EQ(E_FAIL, Open());
}

TEST_F(OnlineFixture, TheRefreshPeriodIsTheDtmsInterval) {
    ASSERT_EQ(S_OK, Open());
    EXPECT_EQ(10000, Model().GetRefreshPeriod());
}

class OnlineProgress : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        dtm->SetItemAnswer(L"IsConsistencyUploadNeeded", CComVariant(L"1"));
        ASSERT_EQ(S_OK, Open());
        dtm->ClearCalls();
    }
};

TEST_F(OnlineProgress, ShowsTheUploadAndRestoresTheLayoutAtItsEnd) {
    Notify(NOTIFY_IDENTITY_CHECK_STARTED);
    Notify(NOTIFY_IDENTITY_CHECK_FINISHED, L"1");
    // The identity check's end brings the layout; the upload takes it over again.
    EXPECT_TRUE(IsViewShown(10));
    Notify(NOTIFY_CONSISTENCY_STARTED);
    ASSERT_NE(nullptr, Progress());
    EXPECT_TRUE(IsViewShown(VIEW_ONLINE_PROGRESS));
    EXPECT_EQ(L"Upload starts", Progress()->GetStatusText());
    EXPECT_EQ(0, Progress()->GetProgress());
    Notify(NOTIFY_CONSISTENCY_PROGRESS, L"50");
    EXPECT_EQ(L"Uploading", Progress()->GetStatusText());
    EXPECT_EQ(50, Progress()->GetProgress());
    ui::SaveSnapshotForPeople(container->Window(), L"online-progress-50");

    // A percentage that is no number changes nothing shown; a layout change waits.
    Notify(NOTIFY_CONSISTENCY_PROGRESS, L"half");
    EXPECT_EQ(50, Progress()->GetProgress());
    Notify(NOTIFY_VIEW_LAYOUT);
    EXPECT_EQ(0u, dtm->CountOf(L"GetMenuLayoutDescription"));
    EXPECT_TRUE(IsViewShown(VIEW_ONLINE_PROGRESS));

    dtm->ClearCalls();
    Notify(NOTIFY_CONSISTENCY_FINISHED, L"success");
    EXPECT_TRUE(IsViewShown(10));
    EXPECT_FALSE(Controller().IsNavigationAreaHidden());
    EXPECT_EQ(0u, dtm->CountOf(L"ShowMessage"));
    EXPECT_EQ(2u, dtm->CountOf(L"ExecutePreEditAction"));
    EXPECT_EQ(CConsistencyUploaderProxy::kIdle, Model().GetConsistencyProxy().GetState());

    // Idle again: a layout change reaches the view.
    Notify(NOTIFY_VIEW_LAYOUT);
    EXPECT_EQ(1u, dtm->CountOf(L"GetMenuLayoutDescription"));
}

TEST_F(OnlineProgress, AnIdentityEndWithoutItsStartRestoresToo) {
    Notify(NOTIFY_IDENTITY_CHECK_FINISHED, L"2");
    EXPECT_TRUE(IsViewShown(10));
    EXPECT_FALSE(Controller().IsNavigationAreaHidden());
}

TEST_F(OnlineProgress, AFailedUploadIsToldToTheUserAndTheDtmThenTheLayoutComesBack) {
    Notify(NOTIFY_CONSISTENCY_STARTED);
    Notify(NOTIFY_CONSISTENCY_PROGRESS, L"10");
    Notify(NOTIFY_CONSISTENCY_FINISHED, L"error");
    EXPECT_EQ((std::vector<std::wstring>{L"ShowMessage 0 Online The upload failed."}), Texts(L"ShowMessage"));
    EXPECT_EQ(
        (std::vector<std::wstring>{L"ManageEditSession 2 11 The upload failed.",
                                   L"ManageEditSession 2 12 " + Controller().GetView(10)->GetControlList()}),
        Texts(L"ManageEditSession"));
    EXPECT_TRUE(IsViewShown(10));
}

TEST_F(OnlineFixture, AFailedUploadWithoutUserInteractionStillRestoresTheLayout) {
    dtm->Omit(DtmInterface::UserInteraction);
    dtm->SetItemAnswer(L"IsConsistencyUploadNeeded", CComVariant(L"1"));
    ASSERT_EQ(S_OK, Open());
    Notify(NOTIFY_CONSISTENCY_STARTED);
    Notify(NOTIFY_CONSISTENCY_FINISHED, L"error");
    EXPECT_EQ(0u, dtm->CountOf(L"ShowMessage"));
    EXPECT_TRUE(IsViewShown(10));
}

// Each failed upload's restore would read the view, and the DTM answers a read after a failed
// upload with the next upload: only the user's own actions read while the uploads fail.
TEST_F(OnlineProgress, FailingUploadsReadOnlyForTheUserAndAreToldOncePerUserAction) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        Notify(NOTIFY_CONSISTENCY_STARTED);
        Notify(NOTIFY_CONSISTENCY_FINISHED, L"error");
    }
    EXPECT_EQ(1u, dtm->CountOf(L"ShowMessage"));
    EXPECT_EQ(0u, dtm->CountOf(L"ExecutePreEditAction"));
    Advance(20000);
    EXPECT_EQ(0u, dtm->CountOf(L"ExecutePreEditAction"));

    // The user picks a view: it is read, and the next failure is told again.
    ASSERT_TRUE(dynamic_cast<CNavigationArea*>(Controller().GetNavigationArea())->SelectView(20));
    Pump();
    EXPECT_EQ(2u, dtm->CountOf(L"ExecutePreEditAction"));
    Notify(NOTIFY_CONSISTENCY_STARTED);
    Notify(NOTIFY_CONSISTENCY_FINISHED, L"error");
    EXPECT_EQ(2u, dtm->CountOf(L"ShowMessage"));

    // A successful upload ends the quiet.
    dtm->ClearCalls();
    Notify(NOTIFY_CONSISTENCY_STARTED);
    Notify(NOTIFY_CONSISTENCY_FINISHED, L"success");
    EXPECT_EQ(2u, dtm->CountOf(L"ExecutePreEditAction"));
}

TEST_F(OnlineProgress, ReleaseDuringTheUploadCancelsIt) {
    Notify(NOTIFY_CONSISTENCY_PROGRESS, L"30");
    VARIANT_BOOL released = VARIANT_FALSE;
    ASSERT_EQ(S_OK, control->PrepareToRelease(&released));
    EXPECT_EQ(VARIANT_TRUE, released);
    EXPECT_EQ((std::vector<std::wstring>{L"ManageEditSession 2 1 CancelConsistencyUpload"}),
              Texts(L"ManageEditSession"));
    EXPECT_EQ(1u, dtm->CountOf(L"CancelPreEditAction"));
}

TEST(ConsistencyView, KeepsTheBarCentredWithTheStatusLineAboveIt) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        ui::CTestContainer container({400, 300});
        CConsistencyView view;
        ASSERT_NE(nullptr, view.Create(container.HostWindow()));
        for (const SIZE size : {SIZE{300, 200}, SIZE{500, 121}}) {
            view.MoveWindow(0, 0, size.cx, size.cy);
            HWND bar = ChildOfClass(view, L"msctls_progress32");
            HWND line = ChildOfClass(view, L"Static");
            ASSERT_TRUE(bar && line) << text::ToUtf8(ui::DumpWindowTree(view));
            RECT b{}, l{};
            ::GetWindowRect(bar, &b);
            ::GetWindowRect(line, &l);
            ::MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&b), 2);
            ::MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&l), 2);
            const LONG top = (size.cy - 20) / 2;
            EXPECT_EQ(Text(RECT{20, top, size.cx - 20, top + 20}), Text(b));
            EXPECT_EQ(Text(RECT{20, top - 20, size.cx - 20, top}), Text(l));
        }
    }
    CoUninitialize();
}

} // namespace
} // namespace onlinetest
