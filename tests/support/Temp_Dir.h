/*
 * Draws random names until one can be created as a new directory, keeps that path for the object's
 * lifetime and deletes the tree in the destructor.
 */
#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it at the end.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class Temp_Dir {
public:
    Temp_Dir() {
        std::random_device rd;
        for (;;) {
            m_Path = std::filesystem::temp_directory_path() / ("shapefall-test-" + std::to_string(rd()));
            std::error_code ec;
            // False also when the name already exists, so a directory left by another run is not
            // taken over.
            if (std::filesystem::create_directory(m_Path, ec)) break;
        }
    }
    ~Temp_Dir() {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    // A copy's destructor would delete the directory under the other object.
    Temp_Dir(const Temp_Dir&) = delete;
    Temp_Dir& operator=(const Temp_Dir&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

private:
    std::filesystem::path m_Path;
};
