// The about control: the DTM's about page as a user control that a frame opens by its ProgID.
#pragma once

#include "Lumivex/editmodel.h"

#include "userinterface/fdtactivexcontrol.h"

#include "platform/com/ErrorInfo.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/CompositeControl.h"

// The control's own dual interface; it adds no methods.
struct IDTMInformationView : IDispatch {
protected:
    ~IDTMInformationView() = default;
};
DTM_INTERFACE_IID(IDTMInformationView, "{C288DE15-1713-4000-85CB-64A191CFF7FF}");

inline constexpr CLSID CLSID_DTMInformationView = DTM_GUID("{FA6202DB-4A5F-474B-A38D-510F43DA8F5D}");
inline constexpr GUID LIBID_LumivexLib = DTM_GUID("{349C09F3-1CF9-499E-AFE9-7710E497BFDC}");
inline constexpr GUID APPID_Lumivex = DTM_GUID("{3E529E18-E006-414F-AE57-9079B897F010}");

// Notifications are applied as they come, also while an event is handled: the page has no edits
// that a notification could overtake. IDispatch is answered with IUpdateUI's.
class CDTMInformationView
    : public CFdtActiveXControl<CDTMInformationView, IDTMInformationView, IDTMInformationView,
                                ISupportErrorInfo, IUpdateUI, IDtmActiveXControl> {
public:
    enum { IDD = 104 };
    static constexpr wchar_t kProgId[] = L"Lumivex.DTMInformationView";

    CDTMInformationView();

    HRESULT FinalConstruct();
    void* QueryInterfaceExtra(REFIID riid);

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        return riid == IID_IDTMInformationView ? S_OK : S_FALSE;
    }

private:
    CEditModel m_editModel;
};
