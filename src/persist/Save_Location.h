#pragma once
// Where the save file lives depends on the system the game runs on: on phones, next to the directory
// that the system gives the application for its data; elsewhere, under the game's data directory.
#include <string>

enum class Runtime_System { Android, IOS, Other };

struct Save_Location {
    Runtime_System system = Runtime_System::Other;
    // Android and iOS: the application's persistent-data directory, as the system gives it.
    std::string persistent_data_path;
    // Any other system: the game's data directory (--data-dir, else host::Default_Data_Directory()).
    std::string data_directory;

    static Save_Location Desktop(std::string data_directory) {
        return {Runtime_System::Other, {}, std::move(data_directory)};
    }
};
