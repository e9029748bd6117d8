#include "platform/backend/web/Web_Storage.h"

#include <emscripten.h>
#include <utility>
#include <vector>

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
                return;
            }
            // What the storage holds: the files just loaded, with their times.
            IDBFS.getLocalSet(FS.lookupPath(path).node.mount, function(e, set) {
                var held = null;
                if (!e) {
                    held = {};
                    for (var p in set.entries)
                        held[p] = set.entries[p].timestamp;
                }
                Module.shapefallStorage = {ok : true, dir : path, held : held};
            });
            _web_storage_loaded(1);
        });
});

// One write-back (see Web_Storage.h): every file whose time differs from the one the storage holds is
// put, every file gone is deleted, in one transaction made and committed now. Its end is reported with
// `id`, good only when it and every transaction still open when it was made were kept (a file an earlier
// one failed to keep is put again by the next write-back). Without the set of what the storage holds, the
// file system's own write-back does it.
EM_JS(void, web_storage_sync, (int id), {
    var storage = Module.shapefallStorage || {};
    var held = storage.held;
    var dir = storage.dir;
    var db = dir && IDBFS.dbs[dir];
    if (!db || !held) {
        FS.syncfs(false, function(err) { _web_storage_written(id, err ? 0 : 1); });
        return;
    }
    var open = storage.open || (storage.open = []);
    var before = open.slice();
    var own = new Promise(function(resolve) {
        try {
            write(resolve);
        } catch (e) {
            resolve(false);
        }
    });
    function write(resolve) {
        var local = null;
        try {
            IDBFS.getLocalSet(FS.lookupPath(dir).node.mount, function(e, set) {
                if (!e) local = set.entries;
            });
        } catch (e) {
        }
        if (!local) return resolve(false);
        var put = [];
        var gone = [];
        for (var p in local)
            if (!held[p] || held[p].getTime() !== local[p].timestamp.getTime()) put.push(p);
        for (var q in held)
            if (!local[q]) gone.push(q);
        if (put.length === 0 && gone.length === 0) return resolve(true);
        var tx;
        try {
            tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite", {durability : "strict"});
            var store = tx.objectStore(IDBFS.DB_STORE_NAME);
            put.sort().forEach(function(f) {
                IDBFS.loadLocalEntry(f, function(e, entry) {
                    if (e) throw e;
                    store.put(entry, f);
                });
            });
            gone.sort().reverse().forEach(function(f) { store.delete(f); });
        } catch (e) {
            try {
                if (tx) tx.abort();
            } catch (e2) {
            }
            return resolve(false);
        }
        // Taken for held from now on; forgotten again when the transaction fails, so that the next
        // write-back puts them again.
        put.forEach(function(f) { held[f] = local[f].timestamp; });
        gone.forEach(function(f) { delete held[f]; });
        tx.oncomplete = function() { resolve(true); };
        tx.onabort = function() {
            put.forEach(function(f) { delete held[f]; });
            gone.forEach(function(f) { held[f] = new Date(0); });
            resolve(false);
        };
        tx.onerror = function(e) {
            if (e && e.preventDefault) e.preventDefault();
        };
        // Handed to the browser now, not when this task ends: a page killed next has it kept.
        if (tx.commit) tx.commit();
    }
    open.push(own);
    own.then(function() { open.splice(open.indexOf(own), 1); });
    Promise.all(before.concat([own])).then(function(all) {
        _web_storage_written(id, all.every(function(ok) { return ok; }) ? 1 : 0);
    });
});
// clang-format on

namespace host::web {

namespace {
struct State {
    std::string dir;
    std::function<void(bool)> ready;
    std::function<void()> failed;
    bool usable = false, reported = false;
    int issued = 0; // write-backs made, numbered from 1
    // The flushes waiting, each for the write-back of its number.
    std::vector<std::pair<int, std::function<void(bool)>>> waiting;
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
    web_storage_sync(++s.issued);
}

void Web_Storage::Flush(std::function<void(bool kept)> done) {
    State& s = S();
    if (!s.usable) {
        if (done) done(false);
        return;
    }
    Write_Back();
    if (done) s.waiting.emplace_back(s.issued, std::move(done));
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
EMSCRIPTEN_KEEPALIVE void web_storage_written(int id, int ok) {
    using namespace host::web;
    State& s = S();
    if (!ok && !s.reported) {
        s.reported = true;
        if (s.failed) s.failed();
    }
    for (auto it = s.waiting.begin(); it != s.waiting.end(); ++it)
        if (it->first == id) {
            std::function<void(bool)> done = std::move(it->second);
            s.waiting.erase(it);
            done(ok != 0);
            return;
        }
}
}
