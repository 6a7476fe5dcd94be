#include "userinterface/statusarea.h"

#include "userinterface/globalutilities.h"
#include "userinterface/sharedicons.h"
#include "userinterface/textprovider.h"

#include "common/Conversions.h"
#include "common/XMLComHelpers.h"

#include <iterator>

namespace {

constexpr int kNoIcon = 0;
constexpr int kNoText = -1;

struct PaneContent {
    int value;
    int iconId;
    int textId;
};

// What each value shows; a value not listed falls to the entry marked as fallback by the caller.
constexpr PaneContent kConnection[] = {
    {kConnectionConnected, 5, 0},         {kConnectionDisconnected, 2, 1},
    {kConnectionGoingOnline, 4, kNoText}, {kConnectionGoingOffline, 3, kNoText},
    {kConnectionAborted, 1, kNoText},
};
constexpr PaneContent kDataSet[] = {
    {kDataSetDefault, kNoIcon, 6},
    {kDataSetValidModified, 31, 3},
    {kDataSetInvalidModified, 30, 4},
    {kDataSetAllDataLoaded, kNoIcon, 5},
};
constexpr PaneContent kLock[] = {
    {kLockDataSet, 6, 8},
    {kLockDataSetLocked, 7, 9},
    {kLockDevice, 8, 10},
    {kLockDeviceLocked, 9, 11},
};
constexpr PaneContent kDeviceStatus[] = {
    {kDeviceStatusFailure, 12, 13},
    {kDeviceStatusFunctionalCheck, 13, 14},
    {kDeviceStatusOffSpecification, 35, 15},
    {kDeviceStatusMaintenanceRequired, 11, 16},
    {kDeviceStatusOk, 36, 17},
};
constexpr PaneContent kCommunicating{1, 16, 7};
constexpr PaneContent kModifiedInDevice{1, 37, 25};
constexpr PaneContent kDirectMode{1, 15, 26};

template <size_t N> const PaneContent* Find(const PaneContent (&table)[N], int value) {
    for (const PaneContent& entry : table)
        if (entry.value == value)
            return &entry;
    return nullptr;
}

struct StateName {
    const wchar_t* name;
    int value;
};
constexpr StateName kConnectionNames[] = {
    {L"Online", kConnectionConnected},
    {L"GoingOnline", kConnectionGoingOnline},
    {L"Aborted", kConnectionAborted},
    {L"GoingOffline", kConnectionGoingOffline},
};
constexpr StateName kDataSetNames[] = {
    {L"default", kDataSetDefault},
    {L"validModified", kDataSetValidModified},
    {L"invalidModified", kDataSetInvalidModified},
    {L"allDataLoaded", kDataSetAllDataLoaded},
};

template <size_t N> int ValueOf(const StateName (&names)[N], const std::wstring& text, int fallback) {
    for (const StateName& entry : names)
        if (text == entry.name)
            return entry.value;
    return fallback;
}

constexpr int kPaneIds[] = {
    CStatusArea::kConnectionPane,
    CStatusArea::kCommunicationPane,
    CStatusArea::kLockPane,
    CStatusArea::kDataSetPane,
    CStatusArea::kModifiedInDevicePane,
    CStatusArea::kDirectModePane,
    CStatusArea::kDeviceStatusPane,
    CStatusArea::kSparePane,
    CStatusArea::kMessagePane,
};
// The last pane takes the rest.
constexpr int kPaneWidths[] = {120, 24, 140, 24, 24, 24, 24, 24};

} // namespace

CStatusArea::CStatusArea() : m_subclass(this, 1) {}

CStatusArea::~CStatusArea() {
    if (m_statusBar.IsWindow())
        m_statusBar.DestroyWindow();
}

HWND CStatusArea::Create(HWND parent) {
    if (!m_statusBar.Create(parent, L"",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SBARS_TOOLTIPS,
                            ATL_IDW_STATUS_BAR))
        return nullptr;
    m_subclass.SubclassWindow(m_statusBar);
    m_statusBar.SetPanes(kPaneIds, static_cast<int>(std::size(kPaneIds)), false);
    int borders[3] = {};
    m_statusBar.GetBorders(borders);
    int edges[std::size(kPaneIds)] = {};
    int right = 0;
    for (size_t i = 0; i < std::size(kPaneWidths); ++i) {
        right += (i == 0 ? 0 : borders[2]) + kPaneWidths[i];
        edges[i] = right;
    }
    edges[std::size(kPaneIds) - 1] = -1;
    m_statusBar.SetParts(static_cast<int>(std::size(edges)), edges);
    return m_statusBar;
}

int CStatusArea::GetHeight() const {
    RECT bar{};
    if (!m_statusBar.IsWindow() || !m_statusBar.GetWindowRect(&bar))
        return 0;
    return bar.bottom - bar.top;
}

void CStatusArea::Move(int x, int y, int width, int height, bool repaint) {
    m_statusBar.MoveWindow(x, y, width, height, repaint ? TRUE : FALSE);
}

std::wstring CStatusArea::GetText(int id) const {
    return m_textResource ? m_textResource->GetTextById(id) : std::wstring();
}

void CStatusArea::ClearPane(int paneId) {
    m_statusBar.SetPaneText(paneId, L"");
    m_statusBar.SetPaneTipText(paneId, L"");
    m_statusBar.SetPaneIcon(paneId, nullptr);
}

void CStatusArea::ShowInPane(int paneId, int iconId, int textId) {
    if (iconId != kNoIcon)
        m_statusBar.SetPaneIcon(paneId, CSharedIcons::GetIcon(iconId));
    if (textId != kNoText)
        m_statusBar.SetPaneText(paneId, GetText(textId).c_str());
}

void CStatusArea::ShowAsTip(int paneId, int iconId, int textId) {
    if (iconId != kNoIcon)
        m_statusBar.SetPaneIcon(paneId, CSharedIcons::GetIcon(iconId));
    if (textId != kNoText)
        m_statusBar.SetPaneTipText(paneId, GetText(textId).c_str());
}

void CStatusArea::SetText(const std::wstring& text) {
    m_statusBar.SetPaneText(kMessagePane, text.c_str());
}

void CStatusArea::SetConnectionState(int state) {
    ClearPane(kConnectionPane);
    const PaneContent* shown = Find(kConnection, state);
    if (!shown)
        shown = Find(kConnection, kConnectionDisconnected);
    ShowInPane(kConnectionPane, shown->iconId, shown->textId);
}

void CStatusArea::SetDataSetState(int state) {
    ClearPane(kDataSetPane);
    const PaneContent* shown = Find(kDataSet, state);
    if (!shown)
        shown = Find(kDataSet, kDataSetDefault);
    ShowAsTip(kDataSetPane, shown->iconId, shown->textId);
}

void CStatusArea::SetLockState(int state) {
    ClearPane(kLockPane);
    if (const PaneContent* shown = Find(kLock, state))
        ShowInPane(kLockPane, shown->iconId, shown->textId);
}

void CStatusArea::SetDeviceStatus(int status) {
    ClearPane(kDeviceStatusPane);
    if (const PaneContent* shown = Find(kDeviceStatus, status))
        ShowAsTip(kDeviceStatusPane, shown->iconId, shown->textId);
}

void CStatusArea::SetCommunicating(bool communicating) {
    m_statusBar.SetPaneText(kCommunicationPane, L"");
    m_statusBar.SetPaneTipText(kCommunicationPane, L"");
    if (communicating) {
        m_statusBar.KillTimer(kCommunicationTimer);
        ShowAsTip(kCommunicationPane, kCommunicating.iconId, kCommunicating.textId);
    } else {
        m_statusBar.SetTimer(kCommunicationTimer, kCommunicationLingerMs);
    }
}

LRESULT CStatusArea::OnTimer(UINT, WPARAM, LPARAM, BOOL&) {
    m_statusBar.KillTimer(kCommunicationTimer);
    m_statusBar.SetPaneIcon(kCommunicationPane, nullptr);
    m_statusBar.SetPaneTipText(kCommunicationPane, L"");
    return 0;
}

void CStatusArea::SetModifiedInDevice(bool modified) {
    ClearPane(kModifiedInDevicePane);
    if (modified)
        ShowAsTip(kModifiedInDevicePane, kModifiedInDevice.iconId, kModifiedInDevice.textId);
}

void CStatusArea::SetDirectMode(bool direct) {
    ClearPane(kDirectModePane);
    if (direct)
        ShowAsTip(kDirectModePane, kDirectMode.iconId, kDirectMode.textId);
}

void CStatusArea::SetConnectionStateText(const std::wstring& text) {
    SetConnectionState(ValueOf(kConnectionNames, text, kConnectionDisconnected));
}

void CStatusArea::SetDataSetStateText(const std::wstring& text) {
    SetDataSetState(ValueOf(kDataSetNames, text, kDataSetDefault));
}

void CStatusArea::OnUpdateUI(int id, const std::wstring& data) {
    if (id != 1)
        return;
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(data);
    if (!document)
        xmlcom::ThrowPointer();
    auto read = [&document](const wchar_t* xpath) {
        return CGlobalUtilities::GetNodeValue(document, xpath, L"");
    };
    if (const std::wstring state = read(L"//@state"); !state.empty())
        SetConnectionStateText(state);
    if (const std::wstring dataSet = read(L"//@dataSetState"); !dataSet.empty())
        SetDataSetStateText(dataSet);
    if (const std::wstring communicating = read(L"//@isCommunicating"); !communicating.empty())
        SetCommunicating(communicating == L"1");
    if (const std::wstring modified = read(L"//@modifiedInDevice"); !modified.empty())
        SetModifiedInDevice(CConversions::to_bool(modified));
}
