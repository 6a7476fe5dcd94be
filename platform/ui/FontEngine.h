// Internal to platform/ui: fonts resolved to the DejaVu faces and drawn with FreeType.
//
// Every face maps to DejaVu Sans, DejaVu Sans Bold or DejaVu Sans Mono; advances are whole pixels
// without kerning. FreeType is called with the engine's lock held. Without the font files the
// engine says so once on the debugger output and its glyphs are boxes.
#pragma once

#include "platform/ui/Gdi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui::detail {

enum class Face { Sans, SansBold, Mono, Count };

struct CFontKey {
    Face face = Face::Sans;
    int em = 11; // pixels
};

struct CFontMetrics {
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// A glyph's coverage (0..255), placed relative to the pen on the baseline: the bitmap's top-left
// is (left, -top).
struct CGlyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

class CFontEngine {
public:
    // folder: where DejaVuSans.ttf, DejaVuSans-Bold.ttf and DejaVuSansMono.ttf are.
    explicit CFontEngine(std::string folder);
    ~CFontEngine();
    CFontEngine(const CFontEngine&) = delete;
    CFontEngine& operator=(const CFontEngine&) = delete;

    // The engine GDI draws with (Debian's fonts-dejavu-core).
    static CFontEngine& Instance();

    CFontKey Resolve(const LOGFONTW& lf);
    CFontMetrics Metrics(const CFontKey& key);
    int Advance(const CFontKey& key, wchar_t ch);
    // angle: counter-clockwise, in tenths of a degree.
    CGlyph Glyph(const CFontKey& key, wchar_t ch, int angle = 0);
    // Whether the font files were found (the first use tells).
    bool HasFonts();

private:
    struct CState;
    // With m_lock held.
    bool LoadLocked();
    CGlyph RenderLocked(const CFontKey& key, wchar_t ch, int angle);
    CGlyph BoxLocked(const CFontKey& key, int angle);

    std::mutex m_lock;
    std::string m_folder;
    std::unique_ptr<CState> m_state;
    std::map<uint64_t, CGlyph> m_glyphs; // unrotated, by face, em and character
};

} // namespace ui::detail
