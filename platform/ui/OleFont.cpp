#include "platform/ui/OleFont.h"

#include "platform/ui/SystemInfo.h"

#include <cwchar>
#include <map>
#include <mutex>
#include <tuple>

HRESULT OleTranslateColor(OLE_COLOR clr, HPALETTE, COLORREF* pcolorref) {
    constexpr int kSystemColors = COLOR_MENUBAR + 1;
    COLORREF rgb = 0;
    switch (clr >> 24) {
    case 0x00:
    case 0x02:
        rgb = clr & 0xFFFFFF;
        break;
    case 0x80:
        if ((clr & 0xFFFFFF) >= kSystemColors)
            return E_INVALIDARG;
        rgb = GetSysColor(int(clr & 0xFFFFFF));
        break;
    default:
        return E_INVALIDARG;
    }
    if (pcolorref)
        *pcolorref = rgb;
    return S_OK;
}

namespace ui {

const SharedFont& FontFor(const std::wstring& face, int points, LONG weight) {
    static std::mutex lock;
    static std::map<std::tuple<std::wstring, int, LONG>, SharedFont> fonts;
    std::lock_guard guard(lock);
    SharedFont& font = fonts[{face, points, weight}];
    if (!font.handle) {
        LOGFONTW lf{};
        lf.lfHeight = -(points * 96 + 36) / 72;
        lf.lfWeight = weight;
        wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        font.handle = CreateFontIndirectW(&lf);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font.handle);
        GetTextMetricsW(dc, &font.metrics);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    return font;
}

COleFont::COleFont(std::wstring face, int points) : m_face(std::move(face)), m_points(points) {}

HRESULT COleFont::get_Name(BSTR* pName) {
    if (!pName)
        return E_POINTER;
    *pName = com::AllocBstr(m_face);
    return S_OK;
}

HRESULT COleFont::get_Size(CY* pSize) {
    if (!pSize)
        return E_POINTER;
    pSize->int64 = LONGLONG(m_points) * 10000;
    return S_OK;
}

HRESULT COleFont::get_Bold(BOOL* pBold) {
    if (!pBold)
        return E_POINTER;
    *pBold = m_weight >= FW_BOLD;
    return S_OK;
}

HRESULT COleFont::put_Bold(BOOL bold) {
    LONG weight = bold ? FW_BOLD : FW_NORMAL;
    if (weight != m_weight) {
        m_weight = weight;
        m_shared = nullptr;
    }
    return S_OK;
}

HRESULT COleFont::get_Weight(SHORT* pWeight) {
    if (!pWeight)
        return E_POINTER;
    *pWeight = SHORT(m_weight);
    return S_OK;
}

HRESULT COleFont::get_hFont(HFONT* phFont) {
    if (!phFont)
        return E_POINTER;
    *phFont = Shared().handle;
    return *phFont ? S_OK : E_FAIL;
}

HRESULT COleFont::QueryTextMetrics(TEXTMETRICOLE* pTM) {
    if (!pTM)
        return E_POINTER;
    *pTM = Shared().metrics;
    return Shared().handle ? S_OK : E_FAIL;
}

const SharedFont& COleFont::Shared() {
    if (!m_shared)
        m_shared = &FontFor(m_face, m_points, m_weight);
    return *m_shared;
}

} // namespace ui
