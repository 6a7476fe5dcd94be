// The observe user interface's edit model: one view of the parameters the DTM names for
// observation, read from the device through the DTM's pre-edit action at the chosen rate; the
// DTM answers each read with a value notification.
#pragma once

#include "Wendrake/wendrakedlg.h"

#include "Sorrelin/icyclicrefresh.h"
#include "userinterface/editmodelbase.h"

#include <memory>
#include <string>
#include <vector>

class CTimerView;

// User-interface thread only.
class CObserveEditModel : public CEditModelBase, public ICyclicRefresh, public IObserveRate {
public:
    static constexpr wchar_t kProgId[] = L"Wendrake.UICtrl";

    CObserveEditModel();
    ~CObserveEditModel() override;

    // Never throws: a notification that cannot be applied is dropped.
    void OnUpdateUI(int id, const std::wstring& data) override;
    void CreateUI() override;
    void ReleaseDtm() override;
    bool IsEditingAllowed() override;
    bool OnActionEvent(CActionEvent* event) override;

    // One read of every observed value; a failed read ends the round, the timer runs on.
    void RefreshCyclic() override;
    // Restarts the timer with the period.
    void SetUpdateRate(UINT milliseconds) override;

    // Null before CreateUI; the controller's.
    CWendrakeDlg* GetView() const { return m_view; }

private:
    void BuildLayout();
    void ReadDtmState();
    // Shows what the DTM observes now: rows that left it go, new ones come, the others stay as they
    // are. A list that does not load changes nothing and leaves the timer stopped.
    void LoadObservedParameters();
    void OnDtmInfo(const std::wstring& data);
    void OnParameterValue(const std::wstring& data);
    void StartTimer();
    void StopTimer();

    static constexpr LONG kMode = 2;

    bool m_online = false;
    UINT m_updatePeriod = 500;
    CComPtr<IParameterAccess> m_parameterAccess;
    std::unique_ptr<CTimerView> m_timerView;
    CWendrakeDlg* m_view = nullptr;
    std::vector<std::wstring> m_observedIds;
};
