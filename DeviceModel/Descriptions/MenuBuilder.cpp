#include "DeviceModel/Descriptions/MenuBuilder.h"

#include "DeviceModel/Descriptions/DescriptionXml.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/BrandingManager.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DataType.h"
#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/MethodInterfaces.h"
#include "DeviceModel/NumericParameter.h"
#include "DeviceModel/OperationsInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/UserInfoInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/Translator.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "platform/base/Format.h"

using xmlcom::Check;

using descxml::Append;
using descxml::SelectElement;
using descxml::SetAttribute;

namespace {

const wchar_t kTemplate[] = L"<UILayoutDescription><NavigationArea/><ApplicationArea enableIconTooltip='1'>\t"
                            L"<GenericView viewId='0' layoutManager='SingleColumnLayout'/></ApplicationArea>"
                            L"</UILayoutDescription>";

std::wstring Unsigned(LONG value) {
    return std::to_wstring(static_cast<ULONG>(value));
}

bool IsIn(LONG code, LONG first, LONG last) {
    return code >= first && code <= last;
}

// Entries that take a place in the view, whether or not a control comes out of them.
bool TakesAPlace(LONG kind) {
    switch (kind) {
    case ENTRY_PARAMETER:
    case ENTRY_METHOD:
    case ENTRY_CAPTION:
    case ENTRY_STATIC_TEXT:
    case ENTRY_PARAMETER_REFERENCE:
    case ENTRY_IMAGE:
    case ENTRY_FLOAT_BAR:
    case ENTRY_CUSTOM_DIALOG:
        return true;
    default:
        return false;
    }
}

} // namespace

CMenuBuilder::CMenuBuilder(CParameters* parameters, CCommunicationService* communication,
                           ICommonServices* commonServices, IDocumentationService* documentation,
                           IDTMBase* dtmBase, IAuditService* auditService, IOperations* operations)
    : CUIServiceBase(parameters, communication, commonServices, documentation, dtmBase, auditService,
                     operations),
      m_pCurrentStore(parameters ? parameters->GetCurrentStore() : nullptr) {}

CMenuBuilder::~CMenuBuilder() = default;

ULONG CMenuBuilder::GetUserRoles(IUserInfo* user) {
    if (!user)
        return ROLE_OBSERVER;
    ULONG roles = ROLE_OBSERVER;
    try {
        switch (user->GetUserLevel()) {
        case 1:
            roles = ROLE_OPERATOR;
            break;
        case 2:
            roles = ROLE_MAINTENANCE;
            break;
        case 3:
            roles = ROLE_PLANNING_ENGINEER;
            break;
        default:
            break;
        }
        if (user->IsAdministrator())
            roles |= ROLE_ADMINISTRATOR;
        if (user->IsOEMService())
            roles |= ROLE_OEM_SERVICE;
    } catch (...) {
        // A malformed document: the bits read so far stand.
    }
    return roles;
}

// Declaration ------------------------------------------------------------------------------------

void CMenuBuilder::AddMenuTree(const std::wstring& progId, bool hideNavigation) {
    auto tree = std::make_unique<MenuTree>();
    tree->progId = progId;
    tree->hideNavigation = hideNavigation;
    tree->root = std::make_unique<CMenuItemBase>(ROOT_MENU_ID, L"", nullptr, true);
    tree->root->AddRoles(ROLE_ALL);
    m_pCurrentItem = tree->root.get();
    m_trees.push_back(std::move(tree));
}

void CMenuBuilder::AppendEntry(LONG kind, bool visible, const std::function<void(MenuEntry&)>& fill) {
    if (!m_pCurrentItem) {
        LogError(L"A menu entry was declared outside any menu tree");
        return;
    }
    auto entry = std::make_unique<MenuEntry>();
    entry->kind = kind;
    entry->visible = visible;
    if (fill)
        fill(*entry);
    m_pCurrentItem->AddEntry(entry.release());
}

void CMenuBuilder::AddParameter(LONG parameterId, bool visible, bool readOnly, bool autoSize,
                                LONG helpContextId) {
    AppendEntry(ENTRY_PARAMETER, visible, [&](MenuEntry& e) {
        e.id = parameterId;
        e.readOnly = readOnly;
        e.autoSize = autoSize;
        e.helpContextId = helpContextId;
    });
}

void CMenuBuilder::AddCustomDialog(LONG id) {
    AppendEntry(ENTRY_CUSTOM_DIALOG, true, [&](MenuEntry& e) { e.id = id; });
}

void CMenuBuilder::AddFloatBar(LONG parameterId, bool horizontal, bool visible) {
    AppendEntry(ENTRY_FLOAT_BAR, visible, [&](MenuEntry& e) {
        e.id = parameterId;
        e.horizontal = horizontal;
    });
}

void CMenuBuilder::AddMethod(const std::wstring& methodName, bool visible) {
    AppendEntry(ENTRY_METHOD, visible, [&](MenuEntry& e) { e.text = methodName; });
}

void CMenuBuilder::AddCaption(const std::wstring& label, bool visible) {
    AppendEntry(ENTRY_CAPTION, visible, [&](MenuEntry& e) { e.text = label; });
}

void CMenuBuilder::AddStaticText(const std::wstring& text, bool visible) {
    AppendEntry(ENTRY_STATIC_TEXT, visible, [&](MenuEntry& e) { e.text = text; });
}

void CMenuBuilder::AddParameterReference(LONG startId, const std::vector<IndexStep>& steps, bool visible,
                                         bool readOnly) {
    AppendEntry(ENTRY_PARAMETER_REFERENCE, visible, [&](MenuEntry& e) {
        e.id = startId;
        e.indexSteps = steps;
        e.readOnly = readOnly;
    });
}

void CMenuBuilder::AddImage(const std::wstring& imagePath) {
    AppendEntry(ENTRY_IMAGE, true, [&](MenuEntry& e) { e.text = imagePath; });
}

void CMenuBuilder::NewColumn() {
    AppendEntry(ENTRY_NEW_COLUMN, true, nullptr);
    if (m_pCurrentItem)
        m_pCurrentItem->SetDoubleColumn(true);
}

void CMenuBuilder::NewRow() {
    AppendEntry(ENTRY_NEW_ROW, true, nullptr);
    if (m_pCurrentItem)
        m_pCurrentItem->SetDoubleColumn(true);
}

void CMenuBuilder::SetVerticalDivider(bool verticalDivider) {
    if (!m_pCurrentItem)
        return;
    m_pCurrentItem->SetVerticalDivider(verticalDivider);
    m_pCurrentItem->SetDoubleColumn(true);
}

void CMenuBuilder::AddRoles(ULONG roles) {
    if (m_pCurrentItem)
        m_pCurrentItem->AddRoles(roles);
}

void CMenuBuilder::OpenMenu(LONG menuId, const std::wstring& name, const std::wstring& label, bool visible,
                            LONG helpContextId, bool mapped) {
    if (!m_pCurrentItem) {
        LogError(L"A menu was declared outside any menu tree", name);
        return;
    }
    auto item = std::make_unique<CMenuItemBase>(menuId, label, m_pCurrentItem, visible);
    item->SetHelpContextId(helpContextId);
    IMenuItem* opened = item.get();
    m_pCurrentItem->AddChild(item.release());
    m_pCurrentItem = opened;
    INameLookup* lookup = m_pCommonServices ? m_pCommonServices->GetLookup() : nullptr;
    if (lookup && !lookup->HasID(menuId))
        lookup->Register(menuId, name);
    if (mapped)
        m_idMap[menuId] = opened;
}

void CMenuBuilder::BeginMenu(LONG menuId, const std::wstring& name, const std::wstring& label, bool visible,
                             LONG helpContextId) {
    OpenMenu(menuId, name, label, visible, helpContextId, true);
}

void CMenuBuilder::BeginAutoMenu(const std::wstring& label, const std::wstring& name, bool visible) {
    const LONG id = ++m_autoMenuId;
    OpenMenu(id, name.empty() ? text::Format(L"MenuItem%d", id) : name, label, visible, -1, false);
}

IMenuItem* CMenuBuilder::EndMenu() {
    if (!m_pCurrentItem || !m_pCurrentItem->GetParent()) {
        LogError(L"EndMenu without an open menu is ignored");
        return m_pCurrentItem;
    }
    IMenuItem* parent = m_pCurrentItem->GetParent();
    if (!parent->GetParent()) {
        // A closed top-level menu: whoever may see the tree sees what was declared without roles.
        const ULONG rootRoles = parent->GetRoles();
        std::function<void(IMenuItem*)> fill = [&](IMenuItem* item) {
            if (item->GetRoles() == 0)
                item->AddRoles(rootRoles);
            for (LONG i = 0; i < item->GetChildCount(); ++i)
                fill(item->GetChild(i));
        };
        fill(m_pCurrentItem);
    }
    m_pCurrentItem = parent;
    return parent;
}

IMenuItem* CMenuBuilder::FindMenu(LONG menuId) {
    auto it = m_idMap.find(menuId);
    return it != m_idMap.end() ? it->second : nullptr;
}

CMenuBuilder::MenuTree* CMenuBuilder::FindTree(const std::wstring& progId) const {
    for (const auto& tree : m_trees) {
        if (tree->progId == progId)
            return tree.get();
    }
    return nullptr;
}

IMenuItem* CMenuBuilder::FindVisibleMenu(IMenuItem* item, LONG menuId) const {
    if (!item)
        return nullptr;
    if (item->GetId() == menuId && (item->GetRoles() & m_userRoles) != 0)
        return item;
    for (LONG i = 0; i < item->GetChildCount(); ++i) {
        if (IMenuItem* found = FindVisibleMenu(item->GetChild(i), menuId))
            return found;
    }
    return nullptr;
}

IMenuItem* CMenuBuilder::FindMenuByName(ULONG roles, const std::wstring& progId, const std::wstring& name) {
    INameLookup* lookup = m_pCommonServices ? m_pCommonServices->GetLookup() : nullptr;
    MenuTree* tree = FindTree(progId);
    if (!lookup || !tree || !lookup->HasName(name))
        return nullptr;
    CAutoLock lock(m_requestLock);
    const ULONG saved = m_userRoles;
    m_userRoles = roles;
    IMenuItem* found = FindVisibleMenu(tree->root.get(), lookup->GetIDForName(name));
    m_userRoles = saved;
    return found;
}

CPrimitiveParameter* CMenuBuilder::GetPrimitiveParameter(LONG storeId, LONG parameterId) {
    if (!m_pParameters)
        return nullptr;
    CVirtualMemory* store = m_pParameters->GetStore(storeId);
    if (!store || !store->Contains(parameterId))
        return nullptr;
    CParameterBase* parameter = store->GetParameter(parameterId);
    if (!parameter || parameter->GetKind() != KIND_PRIMITIVE)
        return nullptr;
    return dynamic_cast<CPrimitiveParameter*>(parameter);
}

// Layout requests --------------------------------------------------------------------------------

void CMenuBuilder::StartRequest(IUserInfo* user, LONG storeId) {
    if (!m_pParameters)
        throw std::runtime_error("No parameter registry");
    m_pCurrentStore = m_pParameters->GetStore(storeId);
    m_userRoles = GetUserRoles(user);
}

void CMenuBuilder::AddNavigationEntry(IXMLDOMNode* parentElement, IMenuItem* item, bool topLevel) {
    CComPtr<IXMLDOMElement> entry = NewElement(L"Entry");
    SetAttribute(entry, L"label", item->GetLabel());
    SetAttribute(entry, L"assignedApplicationViewId", Unsigned(item->GetId()));
    if (topLevel)
        SetAttribute(entry, L"tag", L"RootItem");
    Append(parentElement, entry);
    for (LONG i = 0; i < item->GetChildCount(); ++i) {
        IMenuItem* child = item->GetChild(i);
        if (child && child->IsVisible() && (child->GetRoles() & m_userRoles) != 0)
            AddNavigationEntry(entry, child, false);
    }
}

std::wstring CMenuBuilder::GetLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId) {
    CAutoLock lock(m_requestLock);
    StartRequest(user, storeId);
    m_document = GetXMLLoader().LoadFromString(kTemplate, false, GetNullNamespaceManager());
    CComPtr<IXMLDOMElement> root = SelectElement(m_document, L"/UILayoutDescription");
    CComPtr<IXMLDOMElement> navigation = SelectElement(m_document, L"//NavigationArea");
    if (!root || !navigation)
        xmlcom::ThrowPointer();
    if (MenuTree* tree = FindTree(progId)) {
        SetAttribute(root, L"progId", tree->progId);
        SetAttribute(navigation, L"hide", tree->hideNavigation ? L"1" : L"0");
        try {
            IMenuItem* top = tree->root.get();
            for (LONG i = 0; i < top->GetChildCount(); ++i) {
                IMenuItem* child = top->GetChild(i);
                if (child && child->IsVisible() && (child->GetRoles() & m_userRoles) != 0)
                    AddNavigationEntry(navigation, child, true);
            }
        } catch (...) {
            // What was written so far stands.
        }
    }
    CTranslator().TranslateAttributeValues(m_document);
    std::wstring answer = descxml::Xml(m_document);
    m_document = nullptr;
    return answer;
}

std::wstring CMenuBuilder::GetMenuLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId,
                                                    LONG menuId) {
    CAutoLock lock(m_requestLock);
    std::wstring answer = kTemplate;
    StartRequest(user, storeId);
    MenuTree* tree = FindTree(progId);
    if (!tree)
        return answer;
    try {
        m_document = GetXMLLoader().LoadFromString(kTemplate, false, GetNullNamespaceManager());
        CComPtr<IXMLDOMElement> root = SelectElement(m_document, L"/UILayoutDescription");
        CComPtr<IXMLDOMElement> navigation = SelectElement(m_document, L"//NavigationArea");
        CComPtr<IXMLDOMElement> area = SelectElement(m_document, L"//ApplicationArea");
        if (!root || !navigation || !area)
            xmlcom::ThrowPointer();
        SetAttribute(root, L"progId", tree->progId);
        SetAttribute(navigation, L"hide", tree->hideNavigation ? L"1" : L"0");
        if (IMenuItem* menu = FindVisibleMenu(tree->root.get(), menuId)) {
            WriteView(menu, area);
            CTranslator().TranslateAttributeValues(m_document);
            answer = descxml::Xml(m_document);
        }
    } catch (...) {
        LogCaughtException(L"CMenuBuilder::GetMenuLayoutDescription", DTM_SOURCE_FILE, __LINE__);
        answer = kTemplate;
    }
    m_document = nullptr;
    return answer;
}

// Views ------------------------------------------------------------------------------------------

CComPtr<IXMLDOMElement> CMenuBuilder::NewElement(const wchar_t* name) {
    CComPtr<IXMLDOMElement> element;
    CComBSTR elementName(name);
    Check(m_document->createElement(elementName, &element), m_document.p);
    if (!element)
        xmlcom::ThrowPointer();
    return element;
}

void CMenuBuilder::WriteView(IMenuItem* menu, IXMLDOMElement* applicationArea) {
    if (!menu || !m_pCurrentStore)
        return;
    m_newRow = L"1";
    m_column = L"0";
    const bool doubleColumn = menu->IsDoubleColumn();
    CComPtr<IXMLDOMElement> view =
        SelectElement(applicationArea, L"./GenericView[@viewId=\"" + Unsigned(menu->GetId()) + L"\"]");
    if (!view) {
        view = NewElement(L"GenericView");
        SetAttribute(view, L"viewId", Unsigned(menu->GetId()));
        SetAttribute(view, L"layoutManager", doubleColumn ? L"DoubleColumnLayout" : L"SingleColumnLayout");
        if (doubleColumn)
            SetAttribute(view, L"verticalDivider", menu->HasVerticalDivider() ? L"1" : L"0");
        if (menu->GetHelpContextId() >= 0)
            SetAttribute(view, L"helpContextId", std::to_wstring(menu->GetHelpContextId()));
        Append(applicationArea, view);
    }
    if (menu->GetEntryCount() == 0) {
        CComPtr<IXMLDOMElement> picture = NewElement(L"FdtImageControl");
        SetAttribute(picture, L"tag", L"");
        SetAttribute(picture, L"imagePath",
                     m_pBrandingManager ? m_pBrandingManager->GetLargeDevicePicturePath(L"")
                                        : std::wstring());
        PlaceControl(picture, view, doubleColumn);
        return;
    }
    for (LONG i = 0; i < menu->GetEntryCount(); ++i) {
        const MenuEntry* entry = menu->GetEntry(i);
        if (!entry || !entry->visible)
            continue;
        WriteEntry(*entry, view, doubleColumn);
    }
}

void CMenuBuilder::WriteEntry(const MenuEntry& entry, IXMLDOMElement* view, bool doubleColumn) {
    CComPtr<IXMLDOMElement> control;
    switch (entry.kind) {
    case ENTRY_PARAMETER:
        control = BuildParameterControl(entry.id, entry.readOnly, entry.autoSize, entry.helpContextId);
        break;
    case ENTRY_PARAMETER_REFERENCE: {
        CParameterBase* element = nullptr;
        try {
            element = ResolveParameterReference(entry.id, *m_pCurrentStore, entry.indexSteps);
        } catch (const std::exception&) {
        } catch (const CBaseException&) {
        }
        if (element)
            control = BuildParameterControl(element->GetId(), entry.readOnly, false, -1);
        break;
    }
    case ENTRY_METHOD:
        control = BuildMethodControlXml(entry.text);
        break;
    case ENTRY_CAPTION:
    case ENTRY_STATIC_TEXT:
        control = NewElement(entry.kind == ENTRY_CAPTION ? L"FdtCaptionControl" : L"FdtStaticTextControl");
        SetAttribute(control, L"label", entry.text);
        break;
    case ENTRY_IMAGE:
        control = NewElement(L"FdtImageControl");
        SetAttribute(control, L"tag", L"");
        SetAttribute(control, L"imagePath", entry.text);
        break;
    case ENTRY_FLOAT_BAR:
        if (m_pCurrentStore->Contains(entry.id) &&
            dynamic_cast<CNumericParameter*>(m_pCurrentStore->GetParameter(entry.id))) {
            control = NewElement(L"FdtFloatBarControl");
            SetAttribute(control, L"tag", Unsigned(entry.id));
            SetAttribute(control, L"horizontalBar", entry.horizontal ? L"1" : L"0");
        }
        break;
    case ENTRY_CUSTOM_DIALOG:
        control = NewElement(L"FdtCustomDialogControl");
        SetAttribute(control, L"tag", Unsigned(entry.id));
        break;
    case ENTRY_NEW_COLUMN:
        m_column = L"1";
        return;
    case ENTRY_NEW_ROW:
        m_newRow = L"1";
        m_column = L"0";
        return;
    default:
        return;
    }
    if (control)
        PlaceControl(control, view, doubleColumn);
    if (TakesAPlace(entry.kind))
        m_newRow = L"0";
}

void CMenuBuilder::PlaceControl(IXMLDOMElement* control, IXMLDOMElement* view, bool doubleColumn) {
    if (doubleColumn) {
        CComPtr<IXMLDOMElement> location = SelectElement(control, L"./Location");
        if (!location) {
            location = NewElement(L"Location");
            Append(control, location);
        }
        SetAttribute(location, L"newRow", m_newRow);
        SetAttribute(location, L"column", m_column);
    }
    Append(view, control);
}

CComPtr<IXMLDOMElement> CMenuBuilder::BuildParameterControl(LONG parameterId, bool readOnly, bool autoSize,
                                                            LONG helpContextId) {
    if (!m_pCurrentStore->Contains(parameterId))
        return nullptr;
    CParameterBase* parameter = m_pCurrentStore->GetParameter(parameterId);
    if (!parameter)
        return nullptr;
    const std::wstring tag = Unsigned(parameterId);
    if (parameter->GetKind() == KIND_IMAGE) {
        auto* image = dynamic_cast<CImageParameter*>(parameter);
        CComPtr<IXMLDOMElement> control = NewElement(L"FdtImageControl");
        SetAttribute(control, L"tag", tag);
        SetAttribute(control, L"imagePath", image ? MakeAbsolutePath(GetText(image->GetImagePath())) : L"");
        return control;
    }
    auto* primitive =
        parameter->GetKind() == KIND_PRIMITIVE ? dynamic_cast<CPrimitiveParameter*>(parameter) : nullptr;
    if (!primitive || !primitive->IsVisible())
        return nullptr;

    const LONG code = primitive->GetDataType();
    const auto help = [&](CComPtr<IXMLDOMElement>& control, LONG id) {
        if (id != -1)
            SetAttribute(control, L"helpContextID", std::to_wstring(id));
    };
    const auto disabled = [&](CComPtr<IXMLDOMElement>& control, bool off) {
        if (off)
            SetAttribute(control, L"enabled", L"0");
    };
    // tag, helpContextID, autoSize with stringLength, enabled.
    const auto common = [&](const wchar_t* name, bool size, LONG helpId, bool off) {
        CComPtr<IXMLDOMElement> control = NewElement(name);
        SetAttribute(control, L"tag", tag);
        help(control, helpId);
        auto* string = dynamic_cast<CStringParameter*>(primitive);
        if (size && string) {
            SetAttribute(control, L"autoSize", L"1");
            SetAttribute(control, L"stringLength", std::to_wstring(string->GetLength()));
        }
        disabled(control, off);
        return control;
    };

    if (IsIn(code, EUInt8, EUInt32) || IsIn(code, EInt8, EInt32) || code == EFloat || code == EDouble) {
        CComPtr<IXMLDOMElement> control = NewElement(L"FdtNumericControl");
        SetAttribute(control, L"tag", tag);
        disabled(control, readOnly);
        help(control, helpContextId);
        if (auto* numeric = dynamic_cast<CNumericParameter*>(primitive)) {
            const std::wstring format = numeric->GetEditFormat();
            if (!format.empty())
                SetAttribute(control, L"editFormat", format);
        }
        return control;
    }
    if (IsIn(code, EIndex8, EIndex32))
        return common(L"FdtCustomComboBoxControl", false, -1, readOnly);
    if (IsIn(code, EEnum8, EEnum32)) {
        auto* enumeration = dynamic_cast<CEnumParameter*>(primitive);
        if (!enumeration || enumeration->GetPresentationStyle() != 2)
            return common(L"FdtCustomComboBoxControl", false, helpContextId, readOnly);
        CComPtr<IXMLDOMElement> control = NewElement(L"FdtOptionControl");
        SetAttribute(control, L"tag", tag);
        help(control, helpContextId);
        disabled(control, readOnly);
        for (const auto& value : enumeration->GetPossibleValues())
            CUILayoutDescriptionWriter::AddChoice(control, GetText(value->GetDescription()),
                                                  std::to_wstring(value->GetValue()));
        return control;
    }
    if (IsIn(code, EBitEnum8, EBitEnum32)) {
        auto* bits = dynamic_cast<CBitEnumParameter*>(primitive);
        CComPtr<IXMLDOMElement> control =
            NewElement(bits && bits->GetLEDFlag() == 1 ? L"FdtLEDControl" : L"FdtBitEnumeratedControl");
        SetAttribute(control, L"tag", tag);
        disabled(control, readOnly);
        CComPtr<IXMLDOMElement> list = NewElement(L"BitEnumeratorList");
        Append(control, list);
        if (bits) {
            for (const auto& bit : bits->GetPossibleValues()) {
                CComPtr<IXMLDOMElement> entry = NewElement(L"BitEnumerator");
                SetAttribute(entry, L"label", L"{" + bit->GetDescription() + L"}");
                SetAttribute(entry, L"value", std::to_wstring(bit->GetValue()));
                if (!bit->GetHelp().empty())
                    SetAttribute(entry, L"tooltip", L"{" + bit->GetHelp() + L"}");
                SetAttribute(entry, L"status", L"ok");
                Append(list, entry);
            }
        }
        return control;
    }
    if (code == EPackedAscii)
        return common(L"FdtPackedAsciiControl", autoSize, -1, readOnly);
    if (code == EAscii || code == EBitString || code == 91)
        return common(L"FdtTextControl", autoSize, helpContextId, readOnly);
    if (code == EOctetString || IsIn(code, 100, 103))
        return common(L"FdtTextControl", autoSize, -1, readOnly);
    if (code == EDate || code == 92)
        return common(L"FdtDatePickerControl", false, helpContextId, readOnly);
    if (code == 104)
        return common(L"FdtTextControl", autoSize, -1, true);
    return nullptr;
}

CComPtr<IXMLDOMElement> CMenuBuilder::BuildMethodControlXml(const std::wstring& methodName) {
    if (!m_pOperations)
        return nullptr;
    // An unknown name raises here and ends the view request.
    IMethod* method = m_pOperations->GetMethodByName(methodName);
    if (!method || !method->IsValid())
        return nullptr;
    const bool labelled = method->HasIcon() || method->HasButtonText();
    CComPtr<IXMLDOMElement> control = NewElement(labelled ? L"FdtLabelButtonControl" : L"FdtButtonControl");
    SetAttribute(control, L"tag", methodName);
    if (method->HasIcon())
        SetAttribute(control, L"icon", MakeAbsolutePath(GetText(method->GetIcon())));
    if (method->HasButtonText())
        SetAttribute(control, L"buttonText", GetText(method->GetButtonText()));
    try {
        INameLookup* lookup = m_pCommonServices ? m_pCommonServices->GetLookup() : nullptr;
        if (!lookup)
            throw std::runtime_error("No name lookup");
        SetAttribute(control, L"actionId", Unsigned(lookup->GetIDForName(methodName)));
    }
    DTM_CATCH_AND_CONVERT(L"CMenuBuilder::BuildMethodControlXml")
    return control;
}
