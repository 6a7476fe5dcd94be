// The COM shell of a parameterisation user interface: the control class the frame creates by
// ProgID, its class-table entry and its registry keys. Each deliverable instantiates it with the
// table of its own identities and its own edit model:
//
//     inline constexpr ControlIdentity kMyControl{...};
//     using CMyCtrl = CUserControl<kMyControl, CMyEditModel>;
//     com::ThisComModule().AddClass(ControlClassEntry<kMyControl, CMyCtrl>());  // at load time
//
// A deliverable that needs a window message of its own derives from the instantiation and
// overrides OnControlMessage.
#pragma once

#include "userinterface/fdtactivexcontrol.h"
#include "userinterface/iuieditmodel.h"
#include "userinterface/usercontrolregistration.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/ComModule.h"
#include "platform/com/ErrorInfo.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/CompositeControl.h"
#include "platform/ui/Dialog.h"
#include "platform/win32/Module.h"

#include <string>

// What differs between the deliverables that share the shell.
struct ControlIdentity {
    CLSID clsid;
    IID controlInterface; // the control's own dual interface
    GUID typeLibrary;     // named by the class's "TypeLib" key
    GUID appId;
    const wchar_t* progId; // versioned
    const wchar_t* versionIndependentProgId;
    const wchar_t* description; // of the class and both ProgID keys
    const wchar_t* appIdName;   // default value of HKCR\AppID\{appId}
    const wchar_t* appIdModule; // HKCR\AppID\<appIdModule> names the AppID
    short dialogWidth;          // dialog units
    short dialogHeight;
};

// The control's own interface; it adds nothing to IDispatch. One interface type per deliverable.
template <const ControlIdentity& Identity> struct IKorvanePyrel1Ctrl : IDispatch {
protected:
    ~IKorvanePyrel1Ctrl() = default;
};
template <const ControlIdentity& Identity> struct InterfaceId<IKorvanePyrel1Ctrl<Identity>> {
    static constexpr IID value = Identity.controlInterface;
};

// The control's dialog resource: a child dialog without items; the host makes its frame in code.
constexpr int kControlDialogId = 104;
// The keys beyond the standard ones: the control keys of the class and the module's AppID.
HRESULT WriteControlKeys(const ControlIdentity& identity, bool doRegister, const std::wstring& modulePath);

// The edit model is a member, made after the bases and gone before them. User-interface thread only.
template <const ControlIdentity& Identity, class EditModel>
class CUserControl : public CFdtActiveXControl<CUserControl<Identity, EditModel>,
                                               IKorvanePyrel1Ctrl<Identity>, IKorvanePyrel1Ctrl<Identity>,
                                               ISupportErrorInfo, IUpdateUI, IDtmActiveXControl> {
public:
    enum { IDD = kControlDialogId };

    CUserControl() {
        ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &DialogTemplate());
        this->SetProgId(Identity.versionIndependentProgId);
        this->SetDeferUpdates(true);
        this->SetEditModel(&m_editModel);
    }

    static const ui::DialogTemplate& DialogTemplate() {
        static const ui::DialogTemplate dialog{WS_CHILD | DS_SETFONT,
                                               WS_EX_CONTROLPARENT,
                                               0,
                                               0,
                                               Identity.dialogWidth,
                                               Identity.dialogHeight,
                                               L"",
                                               8,
                                               L"MS Sans Serif",
                                               {}};
        return dialog;
    }

    // IDispatch is the one of IUpdateUI.
    void* QueryInterfaceExtra(REFIID riid) {
        if (riid == IID_IDispatch)
            return static_cast<IUpdateUI*>(this);
        return nullptr;
    }

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        return riid == Identity.controlInterface ? S_OK : S_FALSE;
    }
    EditModel& GetEditModel() { return m_editModel; }

private:
    EditModel m_editModel;
};

template <const ControlIdentity& Identity>
HRESULT ControlRegistryHook(bool doRegister, const std::wstring& path) {
    return WriteControlKeys(Identity, doRegister, path);
}

// The class-table entry of the control: apartment-threaded, with its control keys.
template <const ControlIdentity& Identity, class Control> com::ComClassEntry ControlClassEntry() {
    return {Identity.clsid,
            Identity.progId,
            Identity.versionIndependentProgId,
            Identity.description,
            L"Apartment",
            {},
            &com::CreateComInstance<Control>,
            &ControlRegistryHook<Identity>};
}
