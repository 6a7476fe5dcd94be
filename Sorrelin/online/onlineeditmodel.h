// The application side of the online user interface: every value it shows is read from the device
// and every value the user enters is written to the device at once. Before anything else the DTM
// may check the device's identity and upload its data set (the progress display); then the frame
// comes from the DTM's layout, each shown view asks the DTM to read its parameters, the refreshing
// ones again on a timer, and the DTM's notifications bring the values in.
#pragma once

#include "Sorrelin/icyclicrefresh.h"
#include "Sorrelin/online/consistencyproxy.h"
#include "Sorrelin/timerview.h"

#include "Calderis/methodproxy.h"
#include "Calderis/viewhistory.h"
#include "parameterdescriptions/parameterdescriptionfactory.h"
#include "userinterface/editmodelbase.h"

#include "platform/com/ComPtr.h"
#include "platform/fdt/UserControlInterfaces.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

// User-interface thread only. Failures inside notifications, writes and timer ticks are dropped;
// elsewhere they leave as exceptions for the hosting code to answer.
class COnlineEditModel : public CEditModelBase, public ICyclicRefresh, public IConsistencyOwner {
public:
    COnlineEditModel();
    ~COnlineEditModel() override;
    COnlineEditModel(const COnlineEditModel&) = delete;
    COnlineEditModel& operator=(const COnlineEditModel&) = delete;

    // IUIEditModel
    void OnUpdateUI(int id, const std::wstring& data) override;
    // A check item that is neither "0", "1", "true" nor "false" throws.
    void CreateUI() override;
    void ReleaseDtm() override;
    bool HandleEvent(CUIEventBase* event) override;
    // Only while the DTM reports the state "Online".
    bool IsEditingAllowed() override;
    bool CanClose() override;
    void OnViewStateChanged(int viewId) override;

    bool OnActionEvent(CActionEvent* event) override;
    bool OnViewActivatedEvent(CViewActivatedEvent* event) override;
    bool OnViewRequestEvent(CViewRequestEvent* event) override;
    bool OnBitEnumSetEvent(CBitEnumSetEvent* event) override;
    bool OnComboBoxSetEvent(CComboBoxSetEvent* event) override;
    bool OnTextDataSetEvent(CTextDataSetEvent* event) override;
    bool OnGenericSetEvent(CGenericSetEvent* event) override;
    bool OnOptionSetEvent(COptionSetEvent* event) override;

    // One round of the cyclic reads.
    void RefreshCyclic() override;
    void LoadLayout() override;
    bool ShouldReportUploadFailure() override;

    // The print request, sent once the print button's posted message comes back to the control.
    void RequestPrint();

    // For the tests: the period of the cyclic reads and the timer that drives them.
    LONG GetRefreshPeriod() const { return m_refreshPeriod; }
    const CTimerView* GetTimerView() const { return m_timerView.get(); }
    const CConsistencyUploaderProxy& GetConsistencyProxy() const { return m_consistency; }

private:
    void StartConsistencyCheck();
    void CreateCloseButton();
    void ApplyIdentification();
    void ReadDtmState();
    void SetOnlineState(const std::wstring& state);
    void CreateToolbar();
    void ReadCyclicTimeInterval();
    void ReloadActiveView(bool requestParameters);
    std::wstring ApplyParameterHandling(IXMLDOMDocument2* data);
    void CollectRefreshingParameters(IXMLDOMDocument2* data);
    void RequestViewParameters(IXMLDOMDocument2* data);
    void QueueRead(LONG parameterId);
    void CancelPendingReads();
    void RefreshParameter(const std::wstring& data);
    void ReloadLayoutOfActiveView();
    void RebuildUI();
    void OnDTMInfo(const std::wstring& data);
    bool WriteValue(CDataEvent* event, LONG parameterId, const std::wstring& value);
    // The combo box's and the option buttons' write: the same rule for both.
    bool WriteChoice(CDataEvent* event, const CChoice& choice);
    bool StartsMethod(LONG action, const std::wstring& key);
    std::wstring ItemText(const wchar_t* name);
    CComPtr<IUserInteraction> GetUserInteraction() const;
    // The user acted (a view picked, a value written, a method started): after failed uploads the
    // next failure is told again.
    void OnUserAction();

    LONG m_mode = 0;
    std::unique_ptr<CParameterDescriptionFactory> m_parameterDescriptions;
    CMethodProxy m_methodProxy;
    CConsistencyUploaderProxy m_consistency{this};
    bool m_skipReload = false;
    bool m_isOnline = false;
    LONG m_refreshPeriod;
    std::vector<LONG> m_refreshingIds;
    bool m_navigationStateKnown = false;
    bool m_navigationHidden = false;
    CViewHistory m_viewHistory;
    CComPtr<IParameterAccess> m_parameterAccess;
    std::unique_ptr<CTimerView> m_timerView;
    // While the last upload failed, only what the user does reads the device: otherwise each
    // failed upload's restore would read, which starts the next upload, and so on.
    bool m_uploadFailed = false;
    bool m_failureReported = false;
    // Depth of the DTM's notifications being handled: activations inside them are not the user's.
    int m_notificationDepth = 0;
    bool m_loadingLayout = false;
    // The reload after the current activation queues reads.
    bool m_readOnReload = true;
};
