// CObserveService: the parameters the observe user interface shows, and their document.
#pragma once

#include "DeviceModel/DescriptionServiceInterfaces.h"

#include <string>
#include <vector>

class CParameters;
class IUIManager;

// No lock of its own: the list is changed and read on the frame's apartment thread; the change
// notifications are only queued on the UI manager.
class CObserveService : public IObserveService {
public:
    CObserveService(CParameters* parameters, IUIManager* uiManager);

    void AddParameter(LONG parameterId) override;
    void RemoveParameter(LONG parameterId) override;
    // Listed ids without a parameter in the online data set are left out of the document only.
    std::wstring GetParameterDocument() override;

private:
    void NotifyChanged();

    std::vector<LONG> m_ids;
    CParameters* m_pParameters;
    IUIManager* m_pUIManager;
};
