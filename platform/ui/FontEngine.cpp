#include "platform/ui/FontEngine.h"

#include "platform/base/Text.h"
#include "platform/win32/Debug.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace ui::detail {

namespace {

constexpr const char* kFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"};
constexpr int kDefaultEm = 11;
constexpr int kMaxEm = 1000;
// DejaVu's vertical metrics in font units, for the boxes drawn without the files.
constexpr double kAscender = 1901.0 / 2048.0;
constexpr double kDescender = 483.0 / 2048.0;

bool NamesFixedFace(std::wstring face) {
    for (auto& c : face)
        c = static_cast<wchar_t>(std::towlower(c));
    for (const wchar_t* part : {L"courier", L"mono", L"consol", L"fixed", L"terminal", L"lucida console"})
        if (face.find(part) != std::wstring::npos)
            return true;
    return false;
}

uint64_t GlyphKey(const CFontKey& key, wchar_t ch) {
    return (uint64_t(key.face) << 48) | (uint64_t(key.em) << 32) | uint32_t(ch);
}

} // namespace

struct CFontEngine::CState {
    FT_Library library = nullptr;
    FT_Face faces[int(Face::Count)] = {};
    bool loaded = false;
    bool missing = false;
};

CFontEngine::CFontEngine(std::string folder)
    : m_folder(std::move(folder)), m_state(std::make_unique<CState>()) {}

CFontEngine::~CFontEngine() {
    for (FT_Face f : m_state->faces)
        if (f)
            FT_Done_Face(f);
    if (m_state->library)
        FT_Done_FreeType(m_state->library);
}

CFontEngine& CFontEngine::Instance() {
    static CFontEngine* engine = new CFontEngine("/usr/share/fonts/truetype/dejavu"); // never destroyed
    return *engine;
}

bool CFontEngine::LoadLocked() {
    if (m_state->loaded)
        return !m_state->missing;
    m_state->loaded = true;
    std::string missing;
    if (FT_Init_FreeType(&m_state->library) != 0) {
        m_state->library = nullptr;
        missing = "the FreeType library";
    }
    for (int i = 0; m_state->library && i < int(Face::Count); ++i) {
        std::string path = m_folder + "/" + kFiles[i];
        if (FT_New_Face(m_state->library, path.c_str(), 0, &m_state->faces[i]) != 0) {
            m_state->faces[i] = nullptr;
            missing += (missing.empty() ? "" : ", ") + path;
        }
    }
    if (!missing.empty()) {
        m_state->missing = true;
        std::wstring line = L"Fonts: missing " + text::FromUtf8(missing) +
                            L" (install fonts-dejavu-core); text is drawn as boxes\n";
        OutputDebugStringW(line.c_str());
    }
    return !m_state->missing;
}

bool CFontEngine::HasFonts() {
    std::lock_guard<std::mutex> g(m_lock);
    return LoadLocked();
}

CFontKey CFontEngine::Resolve(const LOGFONTW& lf) {
    CFontKey key;
    bool fixed = (lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN ||
                 NamesFixedFace(lf.lfFaceName);
    key.face = fixed ? Face::Mono : lf.lfWeight >= FW_SEMIBOLD ? Face::SansBold : Face::Sans;
    if (lf.lfHeight < 0) {
        key.em = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A cell height: the em is what leaves room for the ascender and descender.
        double cell = kAscender + kDescender;
        std::lock_guard<std::mutex> g(m_lock);
        if (LoadLocked()) {
            FT_Face f = m_state->faces[int(key.face)];
            cell = double(f->ascender - f->descender) / f->units_per_EM;
        }
        key.em = static_cast<int>(std::lround(lf.lfHeight / cell));
    } else {
        key.em = kDefaultEm;
    }
    key.em = std::clamp(key.em, 1, kMaxEm);
    return key;
}

CFontMetrics CFontEngine::Metrics(const CFontKey& key) {
    CFontMetrics m;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (LoadLocked()) {
            FT_Face f = m_state->faces[int(key.face)];
            FT_Set_Pixel_Sizes(f, 0, FT_UInt(key.em));
            m.ascent = int((f->size->metrics.ascender + 63) >> 6);
            m.descent = int((-f->size->metrics.descender + 63) >> 6);
            m.maxCharWidth = int((f->size->metrics.max_advance + 63) >> 6);
        } else {
            m.ascent = int(std::ceil(key.em * kAscender));
            m.descent = int(std::ceil(key.em * kDescender));
        }
    }
    m.aveCharWidth = Advance(key, L'x');
    if (m.maxCharWidth == 0)
        m.maxCharWidth = Advance(key, L'W');
    return m;
}

int CFontEngine::Advance(const CFontKey& key, wchar_t ch) {
    return Glyph(key, ch).advance;
}

CGlyph CFontEngine::Glyph(const CFontKey& key, wchar_t ch, int angle) {
    std::lock_guard<std::mutex> g(m_lock);
    if (angle % 3600 != 0)
        return LoadLocked() ? RenderLocked(key, ch, angle) : BoxLocked(key, angle);
    auto it = m_glyphs.find(GlyphKey(key, ch));
    if (it != m_glyphs.end())
        return it->second;
    CGlyph glyph = LoadLocked() ? RenderLocked(key, ch, 0) : BoxLocked(key, 0);
    m_glyphs.emplace(GlyphKey(key, ch), glyph);
    return glyph;
}

CGlyph CFontEngine::RenderLocked(const CFontKey& key, wchar_t ch, int angle) {
    FT_Face f = m_state->faces[int(key.face)];
    FT_Set_Pixel_Sizes(f, 0, FT_UInt(key.em));
    CGlyph glyph;
    // The advance comes from the unrotated, hinted glyph: whole pixels along the baseline.
    if (FT_Load_Char(f, FT_ULong(ch), FT_LOAD_DEFAULT) == 0)
        glyph.advance = int((f->glyph->advance.x + 32) >> 6);
    if (angle % 3600 != 0) {
        double a = angle * M_PI / 1800.0;
        FT_Matrix m{FT_Fixed(std::cos(a) * 0x10000), FT_Fixed(-std::sin(a) * 0x10000),
                    FT_Fixed(std::sin(a) * 0x10000), FT_Fixed(std::cos(a) * 0x10000)};
        FT_Set_Transform(f, &m, nullptr);
    }
    FT_Error error = FT_Load_Char(f, FT_ULong(ch), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
    FT_Set_Transform(f, nullptr, nullptr);
    if (error != 0)
        return glyph;
    const FT_Bitmap& b = f->glyph->bitmap;
    glyph.left = f->glyph->bitmap_left;
    glyph.top = f->glyph->bitmap_top;
    glyph.width = int(b.width);
    glyph.rows = int(b.rows);
    glyph.coverage.resize(size_t(glyph.width) * glyph.rows);
    for (int y = 0; y < glyph.rows; ++y)
        std::copy_n(b.buffer + ptrdiff_t(y) * b.pitch, glyph.width,
                    glyph.coverage.data() + size_t(y) * glyph.width);
    return glyph;
}

CGlyph CFontEngine::BoxLocked(const CFontKey& key, int angle) {
    CGlyph glyph;
    glyph.advance = std::max(1, int(std::lround(key.em * 0.6)));
    int w = std::max(1, glyph.advance - 1);
    int h = std::max(1, int(std::lround(key.em * 0.7)));
    bool upright = (angle / 900) % 2 == 0;
    glyph.width = upright ? w : h;
    glyph.rows = upright ? h : w;
    glyph.top = glyph.rows;
    glyph.coverage.assign(size_t(glyph.width) * glyph.rows, 0);
    for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (x == 0 || y == 0 || x == glyph.width - 1 || y == glyph.rows - 1)
                glyph.coverage[size_t(y) * glyph.width + x] = 255;
    return glyph;
}

} // namespace ui::detail
