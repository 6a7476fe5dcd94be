#include "userinterface/sharedicons.h"
#include "userinterface/tests/TempFolder.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/Image.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const fs::path kResourceFile = DTM_GANTRY_RESOURCES_PATH;

// Bare names are looked for on the library path; the test program's folder has no resource file.
void SearchBareNamesIn(const fs::path& folder) {
    ::setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
}

// A 16 x 16 icon of one colour, the caller's.
HICON MakeIcon(COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HBITMAP bits = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bits);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ICONINFO info{TRUE, 0, 0, nullptr, bits};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(bits);
    return icon;
}

DWORD UserObjects() {
    return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
}

class SharedIcons : public ::testing::Test {
protected:
    void SetUp() override { SearchBareNamesIn(kResourceFile.parent_path()); }
    void TearDown() override { ::unsetenv("LD_LIBRARY_PATH"); }
};

TEST_F(SharedIcons, TwoUsersShareOneLoadThatLastsUntilTheLastUnload) {
    const DWORD before = UserObjects();
    CSharedIcons::LoadIcons();
    for (int id = 1; id <= 37; ++id)
        EXPECT_NE(nullptr, CSharedIcons::GetIcon(id)) << id;
    EXPECT_EQ(nullptr, CSharedIcons::GetIcon(0));
    EXPECT_EQ(nullptr, CSharedIcons::GetIcon(38));
    const HICON five = CSharedIcons::GetIcon(5);
    const DWORD loaded = UserObjects();

    CSharedIcons::LoadIcons();
    EXPECT_EQ(five, CSharedIcons::GetIcon(5));
    EXPECT_EQ(loaded, UserObjects());

    CSharedIcons::UnloadIcons();
    EXPECT_EQ(five, CSharedIcons::GetIcon(5));
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(ui::IconPixels(five, &w, &h, &pixels));
    EXPECT_EQ(16, w);

    CSharedIcons::UnloadIcons();
    EXPECT_EQ(nullptr, CSharedIcons::GetIcon(5));
    EXPECT_EQ(before, UserObjects());
}

TEST_F(SharedIcons, AddedIconsTakeTheNextIdOrNoneAndGoWithTheSet) {
    const DWORD before = UserObjects();
    CSharedIcons::LoadIcons();
    const HICON five = CSharedIcons::GetIcon(5);
    HICON extra = MakeIcon(RGB(255, 0, 0));
    HICON refused = MakeIcon(RGB(0, 255, 0));

    EXPECT_EQ(38, CSharedIcons::AddIcon(extra, 0));
    EXPECT_EQ(extra, CSharedIcons::GetIcon(38));
    EXPECT_EQ(0, CSharedIcons::AddIcon(refused, 5));
    EXPECT_EQ(five, CSharedIcons::GetIcon(5));
    DestroyIcon(refused);

    CSharedIcons::UnloadIcons();
    EXPECT_EQ(nullptr, CSharedIcons::GetIcon(38));
    EXPECT_EQ(before, UserObjects());
}

TEST_F(SharedIcons, AnEmptySetNumbersFromOneAndAnUnmatchedUnloadDoesNotStopTheNextLoad) {
    HICON first = MakeIcon(RGB(0, 0, 255));
    EXPECT_EQ(1, CSharedIcons::AddIcon(first, 0));
    CSharedIcons::UnloadIcons(); // nobody loaded: destroys the added icon, the count stays 0
    CSharedIcons::UnloadIcons();
    EXPECT_EQ(nullptr, CSharedIcons::GetIcon(1));

    CSharedIcons::LoadIcons();
    EXPECT_NE(nullptr, CSharedIcons::GetIcon(1));
    CSharedIcons::UnloadIcons();
    EXPECT_EQ(nullptr, CSharedIcons::GetIcon(1));
}

TEST_F(SharedIcons, AnIconFileThatIsMissingOrDamagedAddsNothing) {
    uitest::CTempFolder folder;
    std::ofstream(folder.Path() / "damaged.ico") << "not an icon";
    for (const char* name : {"missing.ico", "damaged.ico"}) {
        EXPECT_EQ(-1, CSharedIcons::AddIconFromFile(folder.File(name), 0)) << name;
        EXPECT_EQ(nullptr, CSharedIcons::GetIcon(1)) << name;
    }
}

// A module of its own, copied into a folder: its icon set looks for the file beside it first, then
// by bare name.
class ProbeModule {
public:
    explicit ProbeModule(const fs::path& folder) {
        const fs::path copy = folder / "probe.so";
        fs::copy_file(DTM_ICON_PROBE_PATH, copy);
        m_module = LoadLibraryW(win32::WindowsPath(copy.string()).c_str());
    }
    ~ProbeModule() {
        if (m_module)
            FreeLibrary(m_module);
    }
    bool Loaded() const { return m_module != nullptr; }
    int Call(const char* name) const {
        auto* function = reinterpret_cast<int (*)()>(GetProcAddress(m_module, name));
        return function ? function() : -1;
    }

private:
    HMODULE m_module = nullptr;
};

TEST(SharedIconFile, IsTakenBesideTheModuleElseByBareNameAndItsAbsenceLeavesEveryIconNull) {
    struct Case {
        const char* name;
        bool besideModule;
        bool onSearchPath;
        const char* decoyOnSearchPath; // a damaged file of the same name
        int icons;
    };
    const Case cases[] = {
        {"beside the module wins", true, false, "damaged", 37},
        {"by bare name", false, true, nullptr, 37},
        {"nowhere", false, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        uitest::CTempFolder moduleFolder, searchFolder;
        const fs::path fileName = kResourceFile.filename();
        if (c.besideModule)
            fs::copy_file(kResourceFile, moduleFolder.Path() / fileName);
        if (c.onSearchPath)
            fs::copy_file(kResourceFile, searchFolder.Path() / fileName);
        if (c.decoyOnSearchPath)
            std::ofstream(searchFolder.Path() / fileName) << c.decoyOnSearchPath;
        SearchBareNamesIn(searchFolder.Path());

        ProbeModule probe(moduleFolder.Path());
        ASSERT_TRUE(probe.Loaded()) << c.name;
        EXPECT_EQ(c.icons, probe.Call("IconProbeLoad")) << c.name;
        EXPECT_EQ(0, probe.Call("IconProbeUnload")) << c.name;
        ::unsetenv("LD_LIBRARY_PATH");
    }
}

TEST(IconMapping, MapsBothWaysAndAnswersZeroForWhatItLacks) {
    CIconMapping mapping;
    mapping.AddMapping(3, 7);
    mapping.AddMapping(0, 0);
    EXPECT_EQ(7, mapping.GetIndex(3));
    EXPECT_EQ(3, mapping.GetId(7));
    EXPECT_EQ(0, mapping.GetIndex(4));
    mapping.AddMapping(3, 2); // the reverse entry of 7 stays
    EXPECT_EQ(2, mapping.GetIndex(3));
    EXPECT_EQ(3, mapping.GetId(7));
    mapping.Clear();
    EXPECT_EQ(0, mapping.GetIndex(3));
    EXPECT_EQ(0, mapping.GetId(2));
}

} // namespace
