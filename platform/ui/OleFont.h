// OLE's font object and colour values as controls hand them to their containers: a font described
// by name, size and style whose GDI font is made when it is first drawn with, and OLE_COLOR values
// that name either an RGB value or a system colour.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/ui/InPlaceControl.h"

#include <string>

// Currency: a 64-bit count of ten-thousandths; a font's size is in points.
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};
using TEXTMETRICOLE = TEXTMETRICW;
using HPALETTE = void*;

struct IFont : IUnknown {
    virtual HRESULT get_Name(BSTR* pName) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Size(CY* pSize) = 0;
    virtual HRESULT put_Size(CY size) = 0;
    virtual HRESULT get_Bold(BOOL* pBold) = 0;
    virtual HRESULT put_Bold(BOOL bold) = 0;
    virtual HRESULT get_Italic(BOOL* pItalic) = 0;
    virtual HRESULT put_Italic(BOOL italic) = 0;
    virtual HRESULT get_Underline(BOOL* pUnderline) = 0;
    virtual HRESULT put_Underline(BOOL underline) = 0;
    virtual HRESULT get_Strikethrough(BOOL* pStrikethrough) = 0;
    virtual HRESULT put_Strikethrough(BOOL strikethrough) = 0;
    virtual HRESULT get_Weight(SHORT* pWeight) = 0;
    virtual HRESULT put_Weight(SHORT weight) = 0;
    virtual HRESULT get_Charset(SHORT* pCharset) = 0;
    virtual HRESULT put_Charset(SHORT charset) = 0;
    virtual HRESULT get_hFont(HFONT* phFont) = 0;
    virtual HRESULT Clone(IFont** ppFont) = 0;
    virtual HRESULT IsEqual(IFont* pFontOther) = 0;
    virtual HRESULT SetRatio(LONG cyLogical, LONG cyHimetric) = 0;
    virtual HRESULT QueryTextMetrics(TEXTMETRICOLE* pTM) = 0;
    virtual HRESULT AddRefHfont(HFONT hFont) = 0;
    virtual HRESULT ReleaseHfont(HFONT hFont) = 0;
    virtual HRESULT SetHdc(HDC hDC) = 0;

protected:
    ~IFont() = default;
};
DTM_INTERFACE_IID(IFont, "{BEF6E002-A874-101A-8BBA-00AA00300CAB}");

// An RGB value (high byte 0, or 2 for a palette-relative one) as it stands; a system colour
// (0x80000000 | COLOR_*) as GetSysColor answers it. E_INVALIDARG for palette indexes (there are no
// palettes) and unknown system colours.
HRESULT OleTranslateColor(OLE_COLOR clr, HPALETTE hpal, COLORREF* pcolorref);

namespace ui {

// A GDI font of one description with its metrics, made once and kept for the process.
struct SharedFont {
    HFONT handle = nullptr;
    TEXTMETRICW metrics{};
};
const SharedFont& FontFor(const std::wstring& face, int points, LONG weight);

// The font object controls hand out: name, size and weight are read, the weight set through the
// bold flag. The GDI font is shared by every font object of the same description and lives with
// the process, so that many labels cost one font. A font object belongs to one thread; the table of shared
// fonts serves any.
class COleFont final : public CComObjectBase<COleFont, IFont> {
public:
    COleFont(std::wstring face, int points);

    HRESULT get_Name(BSTR* pName) override;
    HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Size(CY* pSize) override;
    HRESULT put_Size(CY) override { return E_NOTIMPL; }
    HRESULT get_Bold(BOOL* pBold) override;
    HRESULT put_Bold(BOOL bold) override;
    HRESULT get_Italic(BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Italic(BOOL) override { return E_NOTIMPL; }
    HRESULT get_Underline(BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Underline(BOOL) override { return E_NOTIMPL; }
    HRESULT get_Strikethrough(BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Strikethrough(BOOL) override { return E_NOTIMPL; }
    HRESULT get_Weight(SHORT* pWeight) override;
    HRESULT put_Weight(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Charset(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_Charset(SHORT) override { return E_NOTIMPL; }
    // The shared GDI font: the caller neither deletes nor keeps it beyond the object's changes.
    HRESULT get_hFont(HFONT* phFont) override;
    HRESULT Clone(IFont**) override { return E_NOTIMPL; }
    HRESULT IsEqual(IFont*) override { return E_NOTIMPL; }
    HRESULT SetRatio(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT QueryTextMetrics(TEXTMETRICOLE* pTM) override;
    HRESULT AddRefHfont(HFONT) override { return E_NOTIMPL; }
    HRESULT ReleaseHfont(HFONT) override { return E_NOTIMPL; }
    HRESULT SetHdc(HDC) override { return E_NOTIMPL; }

    const SharedFont& Shared();

private:
    std::wstring m_face;
    int m_points;
    LONG m_weight = FW_NORMAL;
    const SharedFont* m_shared = nullptr; // of the current description
};

} // namespace ui
