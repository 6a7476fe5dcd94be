// A fresh folder for one test's files, removed with everything in it when the test ends.
#pragma once

#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace uitest {

class CTempFolder {
public:
    CTempFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        static int made = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("dtm-ui-" + std::string(test ? test->name() : "test") + "-" + std::to_string(::getpid()) +
                  "-" + std::to_string(++made));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The file's name in the folder, as the Windows functions take it.
    std::wstring File(const std::string& name) const { return win32::WindowsPath((m_path / name).string()); }

private:
    std::filesystem::path m_path;
};

} // namespace uitest
