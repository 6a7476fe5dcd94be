#include "userinterface/notificationdelivery.h"

#include "userinterface/testsupport/framedoubles.h"
#include "userinterface/uicontroller.h"

#include "platform/com/Bstr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The control's window as far as deferral goes.
class CDeferralWindow : public CWindowImpl<CDeferralWindow, CWindow, CWinTraits<WS_POPUP, 0>> {
public:
    DECLARE_WND_CLASS(L"DtmDeferralTestWindow")
    BEGIN_MSG_MAP(CDeferralWindow)
    MESSAGE_HANDLER(WM_APP_DEFERRED_UPDATE, OnDeferredUpdate)
    END_MSG_MAP()

    explicit CDeferralWindow(CNotificationDelivery& delivery) : m_delivery(delivery) { Create(nullptr); }
    ~CDeferralWindow() override {
        if (IsWindow())
            DestroyWindow();
    }

private:
    LRESULT OnDeferredUpdate(UINT, WPARAM, LPARAM, BOOL&) {
        m_delivery.OnDeferredUpdate();
        return 0;
    }

    CNotificationDelivery& m_delivery;
};

// A controller whose edit model runs duringEvent inside every event it handles, while the
// controller is busy.
class NotificationDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller.SetEditModel(&m_editModel);
        m_editModel.onEvent = [this](CUIEventBase*) {
            if (m_duringEvent)
                m_duringEvent();
            return true;
        };
        m_delivery.SetDeferUpdates(true);
    }

    void FireEvent(std::function<void()> duringEvent) {
        m_duringEvent = std::move(duringEvent);
        CActionEventImpl action(100);
        m_controller.FireEvent(&action);
        m_duringEvent = nullptr;
    }
    HRESULT Deliver(LONG id, const std::wstring& text) {
        return m_delivery.Deliver(id, CComVariant(text), m_window);
    }
    // Handles one posted message; false when there was none.
    bool HandleOne() {
        MSG msg{};
        if (!::PeekMessageW(&msg, m_window, 0, 0, PM_REMOVE))
            return false;
        ::DispatchMessageW(&msg);
        return true;
    }
    // What reached the edit model: its notification lines.
    std::vector<std::wstring> Applied() const {
        std::vector<std::wstring> lines;
        for (const auto& line : m_log)
            if (line.rfind(L"edit model 1", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    uitest::CallLog m_log;
    CUIController m_controller;
    uitest::CEditModelDouble m_editModel{m_log, &m_controller};
    CNotificationDelivery m_delivery{m_controller};
    CDeferralWindow m_window{m_delivery};
    std::function<void()> m_duringEvent;
};

TEST_F(NotificationDeliveryTest, TwoArrivingDuringAHandlerAreAppliedAfterItInOrderOnePerMessage) {
    FireEvent([this] {
        EXPECT_EQ(Deliver(110, L"7"), S_OK);
        EXPECT_EQ(Deliver(100, L"8"), S_OK);
        EXPECT_THAT(Applied(), IsEmpty());
    });
    EXPECT_THAT(Applied(), IsEmpty());
    ASSERT_TRUE(HandleOne());
    EXPECT_THAT(Applied(), ElementsAre(L"edit model 110 7"));
    ASSERT_TRUE(HandleOne());
    EXPECT_THAT(Applied(), ElementsAre(L"edit model 110 7", L"edit model 100 8"));
    EXPECT_FALSE(HandleOne());
}

TEST_F(NotificationDeliveryTest, AMessageHandledInsideAnotherHandlerDropsItsNotification) {
    FireEvent([this] { Deliver(110, L"7"); });
    FireEvent([this] {
        while (HandleOne()) {
        }
    });
    EXPECT_THAT(Applied(), IsEmpty());
    Deliver(100, L"8");
    EXPECT_THAT(Applied(), ElementsAre(L"edit model 100 8")) << "an idle controller applies at once";
}

TEST_F(NotificationDeliveryTest, WithoutDeferralANotificationIsAppliedAtOnceEvenDuringAHandler) {
    m_delivery.SetDeferUpdates(false);
    FireEvent([this] {
        Deliver(110, L"7");
        EXPECT_THAT(Applied(), ElementsAre(L"edit model 110 7"));
    });
    EXPECT_FALSE(HandleOne());
}

TEST_F(NotificationDeliveryTest, TheQueueHoldsCopiesOfTheData) {
    FireEvent([this] {
        VARIANT data;
        VariantInit(&data);
        data.vt = VT_BSTR;
        data.bstrVal = SysAllocString(L"7");
        m_delivery.Deliver(110, data, m_window);
        VariantClear(&data);
    });
    HandleOne();
    EXPECT_THAT(Applied(), ElementsAre(L"edit model 110 7"));
}

TEST_F(NotificationDeliveryTest, DataIsTurnedIntoTextAndWhatCannotBeIsRefusedUnapplied) {
    EXPECT_EQ(m_delivery.Deliver(110, CComVariant(42), m_window), S_OK);
    EXPECT_EQ(m_delivery.Deliver(110, CComVariant(), m_window), S_OK);
    EXPECT_THAT(Applied(), ElementsAre(L"edit model 110 42", L"edit model 110 "));

    m_log.clear();
    CComVariant object(static_cast<IUnknown*>(nullptr));
    EXPECT_EQ(m_delivery.Deliver(110, object, m_window), E_FAIL);
    EXPECT_EQ(Deliver(1, L"<DTMInfo userLevel='observer'"), E_FAIL);
    EXPECT_THAT(m_log, IsEmpty());
    EXPECT_EQ(m_controller.GetUserLevel(), L"");
}

} // namespace
