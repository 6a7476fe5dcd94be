// Builds the controls of a view from the control elements of its layout description: the element
// name picks the class, the attributes configure it.
#pragma once

#include "userinterface/choicelist.h"
#include "userinterface/fdtbitenumeratedcontrol.h"
#include "userinterface/fdtcontrolbase.h"

#include "platform/base/Types.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <string>
#include <vector>

class IApplicationView;
class IUIController;

// The application's builder of the element names the factory does not know.
class ICustomFdtControlFactory {
public:
    virtual ~ICustomFdtControlFactory() = default;
    // Null for an element it does not build.
    virtual std::unique_ptr<IFdtControl> CreateControl(IXMLDOMNode* element, IApplicationView* parentView,
                                                       IUIController* controller) = 0;
};

// One per module; user-interface thread, not locked. Signed attributes that are not decimal numbers
// raise the conversion errors of CConversions; unsigned ones read as their leading digits.
class CFdtControlFactory {
public:
    static constexpr int kFirstControlId = 20000;

    virtual ~CFdtControlFactory() = default;
    CFdtControlFactory(const CFdtControlFactory&) = delete;
    CFdtControlFactory& operator=(const CFdtControlFactory&) = delete;

    static CFdtControlFactory& GetInstance();

    // Not owned; null keeps the factory installed before.
    void SetCustomControlFactory(ICustomFdtControlFactory* factory);
    // Null for no element, a node that is no element, or a name nobody builds. A control whose
    // building fails is destroyed with its windows before the error leaves.
    std::unique_ptr<IFdtControl> CreateControl(IXMLDOMNode* element, IApplicationView* parentView,
                                               IUIController* controller);
    // 20000, 20001, ... in the order controls are numbered; never reset.
    int NextControlId();

    // Creates the control's windows and runs configure on it; when configure throws, the windows
    // are destroyed and the control freed before the error leaves.
    template <class Control, class Configure>
    static std::unique_ptr<IFdtControl> CreateWindows(std::unique_ptr<Control> control,
                                                      Configure&& configure) {
        control->CreateControl();
        try {
            configure(*control);
        } catch (...) {
            control->DestroyControl();
            throw;
        }
        return control;
    }
    // The placement every control takes from its element: new row, column, the location unless it
    // is (0, 0), and the group type.
    static void ApplyPlacement(CFdtControlBase& control, IXMLDOMNode* element);

    // The attribute readers, also for the application's own controls. Flags are true only for "1".
    static bool ReadEnableIconTooltip(IXMLDOMNode* element); // searched in the whole document
    // Missing or 0: the next automatic id.
    int ReadControlId(IXMLDOMNode* element);
    static std::wstring ReadLabel(IXMLDOMNode* element);
    static std::wstring ReadUnit(IXMLDOMNode* element);
    static std::wstring ReadTag(IXMLDOMNode* element);
    static bool ReadEnabled(IXMLDOMNode* element);
    // False only for "0".
    static bool ReadNewRow(IXMLDOMNode* element);
    // A value that is no number gives 1.
    static int ReadColumn(IXMLDOMNode* element);
    static POINT ReadLocation(IXMLDOMNode* element);
    static int ReadControlWidth(IXMLDOMNode* element);
    static int ReadControlHeight(IXMLDOMNode* element);
    static int ReadLabelLines(IXMLDOMNode* element);
    static int ReadGroupType(IXMLDOMNode* element);
    static int ReadStringLength(IXMLDOMNode* element);
    static bool ReadAutoSize(IXMLDOMNode* element);
    // Missing: all ones, the bits of -1.
    static ULONG ReadActionId(IXMLDOMNode* element);
    static std::wstring ReadImagePath(IXMLDOMNode* element);
    static ULONG ReadResourceId(IXMLDOMNode* element);
    static SIZE ReadImageSize(IXMLDOMNode* element);
    // Caption and tag of each Choice below the element, in document order.
    static CChoiceList ReadChoices(IXMLDOMNode* element);
    // Label, tooltip and unsigned mask of each BitEnumerator below the element, in document order.
    static std::vector<CBitEnumerator> ReadBitEnumerators(IXMLDOMNode* element);

private:
    CFdtControlFactory() = default;

    ICustomFdtControlFactory* m_customFactory = nullptr;
    int m_nextControlId = kFirstControlId;
};
