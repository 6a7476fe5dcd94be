#include "userinterface/fdtimagecontrol.h"
#include "userinterface/tests/AreaWindow.h"
#include "userinterface/tests/FactoryViewTest.h"
#include "userinterface/tests/TempFolder.h"

#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using uitest::Text;

class FdtImageControl : public uitest::CFactoryViewTest {
protected:
    // A 30 x 20 bitmap in the test's folder; its path in the Windows form.
    std::wstring Bmp(const std::string& name, COLORREF colour = RGB(0, 0, 255)) {
        uitest::WriteBmp((folder.Path() / name).string(), 30, 20, [=](int, int) { return colour; });
        return folder.File(name);
    }
    std::unique_ptr<IFdtControl> TryBuild(const std::wstring& element) {
        document = CGlobalUtilities::LoadXmlDocument(L"<GenericView>" + element + L"</GenericView>");
        return CFdtControlFactory::GetInstance().CreateControl(
            xmlcom::SelectSingleNode(document, L"/GenericView/*"), &view, &controller);
    }
    static SIZE BitmapSize(HBITMAP bitmap) {
        SIZE size{0, 0};
        CBitmapHandle(bitmap).GetSize(size);
        return size;
    }

    uitest::CTempFolder folder;
};

TEST_F(FdtImageControl, PathsAreTakenFromTheModuleFolderUnlessRootedAndSizesStretchOnlyWhenBothAreGiven) {
    const std::wstring absolute = Bmp("device.bmp");
    // The module holding the control is the test program.
    const std::filesystem::path moduleFolder =
        win32::NativePath(CGlobalUtilities::GetModuleDirectory(win32::ThisModule()));
    const std::string sub = "dtm-image-" + std::to_string(::getpid());
    std::filesystem::create_directories(moduleFolder / sub);
    std::filesystem::copy_file(folder.Path() / "device.bmp", moduleFolder / sub / "device.bmp",
                               std::filesystem::copy_options::overwrite_existing);
    const std::wstring relative = win32::WindowsPath(sub) + L"\\device.bmp";
    const std::wstring slashed = win32::SystemPath((folder.Path() / "device.bmp").string());

    struct Case {
        std::wstring path;
        const wchar_t* size;
        SIZE expected;
    };
    const Case cases[] = {
        {relative, L"", {30, 20}},
        {absolute, L"width='100' height='0'", {30, 20}},
        {slashed, L"width='100' height='50'", {100, 50}},
    };
    // Away from the module's folder, so that only the join can find the relative file.
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    for (const Case& c : cases) {
        auto* image =
            Build<CFdtImageControl>(L"<FdtImageControl imagePath='" + c.path + L"' " + c.size + L"/>");
        ASSERT_TRUE(image) << win32::NativePath(c.path);
        EXPECT_EQ(Text(c.expected), Text(BitmapSize(image->GetBitmap()))) << win32::NativePath(c.path);
        EXPECT_EQ(Text(c.expected), Text(image->GetSize())) << win32::NativePath(c.path);
        EXPECT_EQ(L"FdtImageControl", image->GetControlType());
    }
    std::filesystem::current_path(working);
    std::filesystem::remove_all(moduleFolder / sub);
}

TEST_F(FdtImageControl, ABitmapThatDoesNotLoadGivesNoControlAndLaterKeepsThePicture) {
    std::filesystem::path truncated = folder.Path() / "truncated.bmp";
    Bmp("whole.bmp");
    std::filesystem::copy_file(folder.Path() / "whole.bmp", truncated);
    std::filesystem::resize_file(truncated, 100);
    EXPECT_FALSE(TryBuild(L"<FdtImageControl imagePath='" + folder.File("missing.bmp") + L"'/>"));
    EXPECT_FALSE(TryBuild(L"<FdtImageControl imagePath='" + folder.File("truncated.bmp") + L"'/>"));

    auto* image =
        Build<CFdtImageControl>(L"<FdtImageControl imagePath='" + folder.File("whole.bmp") + L"'/>");
    ASSERT_TRUE(image);
    const HBITMAP shown = image->GetBitmap();
    Apply(image, L"<ControlData imagePath='" + folder.File("missing.bmp") + L"'/>");
    Apply(image, L"<ControlData imagePath='" + folder.File("truncated.bmp") + L"'/>");
    Apply(image, L"<ControlData width='x' imagePath='" + Bmp("other.bmp") + L"'/>");
    Apply(image, L"<ControlData width='10' height='10'/>");
    EXPECT_EQ(shown, image->GetBitmap());
    EXPECT_EQ(reinterpret_cast<LRESULT>(shown), image->SendMessage(STM_GETIMAGE, IMAGE_BITMAP));

    Apply(image, L"<ControlData width='40' height='10' imagePath='" + folder.File("other.bmp") + L"'/>");
    EXPECT_NE(shown, image->GetBitmap());
    EXPECT_EQ(Text(SIZE{40, 10}), Text(BitmapSize(image->GetBitmap())));
    EXPECT_EQ(reinterpret_cast<LRESULT>(image->GetBitmap()), image->SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
}

TEST_F(FdtImageControl, AClickSendsTheActionIdOnlyWhenThereIsOne) {
    const std::wstring path = Bmp("device.bmp");
    auto* silent = Build<CFdtImageControl>(L"<FdtImageControl imagePath='" + path + L"'/>");
    auto* acting =
        Build<CFdtImageControl>(L"<FdtImageControl imagePath='" + path +
                                L"' actionId='11' tag='pic'><Location x='0' y='40'/></FdtImageControl>");
    ASSERT_TRUE(silent && acting);
    robot.Click(*silent);
    robot.PumpUntilIdle();
    EXPECT_TRUE(controller.actions.empty());
    robot.Click(*acting);
    robot.PumpUntilIdle();
    ASSERT_EQ(1u, controller.actions.size());
    EXPECT_EQ(11, controller.actions[0].actionId);
    EXPECT_EQ(std::vector<std::wstring>{L""}, controller.resultData);
}

} // namespace
