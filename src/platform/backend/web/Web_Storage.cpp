#include "platform/backend/web/Web_Storage.h"

#include <emscripten.h>

#include "base/Files.h"

// JavaScript of the page, which the formatter must leave alone.
// clang-format off
// The storage, from the page: mount and load (or take what web/pre.js loaded before main), or write
// back. Each reports through a call into C.
EM_JS(void, web_storage_open, (const char* dir), {
    var path = UTF8ToString(dir);
    // Loaded already, before main() (web/pre.js).
    var early = Module.shapefallStorage;
    if (early && early.dir === path && early.ok !== null) {
        _web_storage_loaded(early.ok ? 1 : 0);
        return;
    }
    try {
        FS.mkdir(path);
    } catch (e) {
    }
    var usable = false;
    try {
        usable = typeof indexedDB !== "undefined" && indexedDB !== null;
    } catch (e) {
    }
    if (!usable) {
        _web_storage_loaded(0);
        return;
    }
    try {
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        _web_storage_loaded(0);
        return;
    }
    FS.syncfs(
        true, function(err) {
            if (err) {
                try {
                    FS.unmount(path);
                    FS.mkdir(path);
                } catch (e) {
                }
                _web_storage_loaded(0);
            } else {
                _web_storage_loaded(1);
            }
        });
});

EM_JS(void, web_storage_sync, (), {
    FS.syncfs(
        false, function(err) { _web_storage_written(err ? 0 : 1); });
});
// clang-format on

namespace host::web {

namespace {
struct State {
    std::string dir;
    std::function<void(bool)> ready;
    std::function<void()> failed;
    bool usable = false;
    bool syncing = false, again = false, reported = false;
};
State& S() {
    static State s;
    return s;
}
} // namespace

void Web_Storage::Open(const std::string& dir, std::function<void(bool ok)> ready) {
    S().dir = dir;
    S().ready = std::move(ready);
    web_storage_open(dir.c_str());
}

void Web_Storage::Write_Back() {
    State& s = S();
    if (!s.usable) return;
    if (s.syncing) {
        s.again = true;
        return;
    }
    s.syncing = true;
    web_storage_sync();
}

void Web_Storage::On_Failure(std::function<void()> failed) {
    S().failed = std::move(failed);
}

bool Web_Storage::Usable() {
    return S().usable;
}

} // namespace host::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void web_storage_loaded(int ok) {
    using namespace host::web;
    State& s = S();
    s.usable = ok != 0;
    if (s.usable) {
        // Every whole file written into the directory goes back to the storage.
        const std::string prefix = s.dir + "/";
        host::Set_Write_Observer([prefix](const std::filesystem::path& p) {
            if (p.string().rfind(prefix, 0) == 0) Web_Storage::Write_Back();
        });
    }
    if (s.ready) {
        auto ready = std::move(s.ready);
        s.ready = nullptr;
        ready(s.usable);
    }
}
EMSCRIPTEN_KEEPALIVE void web_storage_written(int ok) {
    using namespace host::web;
    State& s = S();
    s.syncing = false;
    if (!ok && !s.reported) {
        s.reported = true;
        if (s.failed) s.failed();
    }
    if (s.again) {
        s.again = false;
        Web_Storage::Write_Back();
    }
}
}
