# shapefall: the two commands are `make play` and `make test`; both install what is missing first.
BUILD       ?= build
BUILD_SAN   ?= build-sanitize
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ARGS        ?=
PREFIX      ?= $(HOME)/.local
BUILD_FUZZ  ?= build-fuzz
FUZZ_CXX    ?= clang++-14
FUZZ_S      ?= 60
FUZZ_PARALLEL ?= 1
FUZZ_TARGETS ?=
TRIALS      ?= 500

.PHONY: all play test test-sanitize bench bootstrap configure build install clean format fuzz fuzz-build \
	fuzz-replay killtest web serve test-web bench-web bench-web-frames bench-web-drags server bench-server

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSHAPEFALL_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/shapefall $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The games server on 127.0.0.1:8090 with its SQLite file in its data directory (ARGS="--help" for the
# rest); it serves build-web/ too when `make web` has made it. Ctrl-C stops it cleanly.
server: build
	$(BUILD)/src/server/shapefall-server $(ARGS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails the run.
test-sanitize: bootstrap
	@cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHAPEFALL_WERROR=ON \
		-DSHAPEFALL_SANITIZE=ON -DSHAPEFALL_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The fuzz targets of tests/fuzz, built with clang's libFuzzer and the sanitizers (clang is installed when
# missing): `make fuzz` runs each (or those in FUZZ_TARGETS) for FUZZ_S seconds, FUZZ_PARALLEL at once;
# `make fuzz-replay` runs their corpora once.
fuzz-build:
	@SHAPEFALL_EXTRA_PACKAGES="clang-14 libclang-rt-14-dev" scripts/bootstrap
	@cmake -S . -B $(BUILD_FUZZ) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DSHAPEFALL_WERROR=ON -DSHAPEFALL_FUZZ=ON -DSHAPEFALL_TESTS=OFF -DSHAPEFALL_BENCH=OFF \
		$(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	FUZZ_PARALLEL=$(FUZZ_PARALLEL) scripts/fuzz $(BUILD_FUZZ) $(FUZZ_S) $(FUZZ_TARGETS)

fuzz-replay: fuzz-build
	cd $(BUILD_FUZZ) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest -R '^fuzz_corpus' --output-on-failure -j $(JOBS)

# Kills a saving game TRIALS times at random moments and checks that nothing saved was lost.
killtest: build
	$(BUILD)/tests/kill/kill_test --trials $(TRIALS)

# Every benchmark program, then a short table of the headline figures (scripts/bench_table.py).
bench: build
	@scripts/bench_table.py $(BUILD) $(ARGS)

# The games server's figures on SQLite and PostgreSQL: a million players on the board, reads, checks, the
# bytes of a run, the memory after a ten-minute load (ARGS="--players 100000 --minutes 1" for a short run).
bench-server: build
	$(BUILD)/bench/server/bench_server $(ARGS)

# The browser build: emscripten compiles the game into build-web/cmake, the site is put together in
# build-web/ (the page, code, data package, manifest, service worker, and icons drawn by the desktop binary).
WEB         ?= build-web
HOST        ?= 127.0.0.1
PORT        ?= 8080
# The release's optimisation (web/Web.cmake says why size: WEB_OPT=-O3 builds for speed).
WEB_OPT     ?= -Os;-flto
export NODE_PATH ?= /usr/share/nodejs

web: build
	@scripts/bootstrap web
	@[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
	@emcmake cmake -S . -B $(WEB)/cmake -DCMAKE_BUILD_TYPE=Release -DSHAPEFALL_WERROR=ON \
		"-DSHAPEFALL_WEB_OPT=$(WEB_OPT)" >/dev/null
	@cmake --build $(WEB)/cmake -j $(JOBS)
	@python3 web/make_site.py --source . --build $(WEB)/cmake --native $(BUILD)/shapefall --out $(WEB)

serve: web
	HOST=$(HOST) PORT=$(PORT) python3 web/serve.py $(WEB)

# The browser test (headless Chromium on a phone's screen) and the wasm tools against the native ones.
test-web: web
	@[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
	tests/web/run $(WEB)

# The browser build's start-up: first visits and cached reloads in headless Chromium (RUNS of each).
RUNS        ?= 7
bench-web: web
	@[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
	RUNS=$(RUNS) bench/web/run $(SITES)

# The browser build's play frames: WebGL draw calls, triangles, uploads and the game's work per frame of the
# bot's play on a stage with three monsters (SITES="before=DIR after=DIR" to compare sites side by side).
SITES       ?= main=$(WEB)
REACH       ?= 54
COUNT       ?= 30
SEED        ?= 1
bench-web-frames: web
	@[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
	bench/web/frames $(SITES)

# The player's hand in the browser: two-column drags at the game's step and at the step the lesson offers
# a player whose drags go too far, flicks and taps (REACH=54 COUNT=30 SEED=1).
bench-web-drags: web
	@[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
	REACH=$(REACH) COUNT=$(COUNT) SEED=$(SEED) bench/web/drags $(WEB)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(WEB)
