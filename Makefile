# SPDX-License-Identifier: GPL-3.0-or-later
# Entry points: `make run` starts the program, `make test` builds and runs every test.
# Both install what is missing first (scripts/setup).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS  ?= $(shell nproc)
# Extra CMake options, e.g. CMAKE_FLAGS=-DLUMORA_WARNINGS_AS_ERRORS=ON (CI).
CMAKE_FLAGS ?=
# LeakSanitizer looks at the engine's and the programs' tests (labels unit and e2e); the widget
# tests (gui) are checked for leaks on demand (`make test-sanitize GUI_LEAKS=1`): they end with
# coroutines still waiting on a tool or a transfer, whose frames are never freed. Library leaks
# (scripts/sanitizer-suppressions.txt) are only recognised from full allocation stacks, which
# are slow to take.
# Memory errors and undefined behaviour always end a test.
GUI_LEAKS ?= 0
SANITIZER_COMMON_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitizer-suppressions.txt:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen
SANITIZER_LEAKS_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 $(SANITIZER_COMMON_ENV)
SANITIZER_NO_LEAKS_ENV = ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 $(SANITIZER_COMMON_ENV)

.PHONY: setup configure build run cli test test-fast test-sanitize bench screenshots package format clean

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@$(BUILD)/bin/Lumora_Youtube_Downloader

cli: build
	@$(BUILD)/src/cli/lumora $(ARGS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The quick loop: everything but the tests that run the real tools or whole programs.
test-fast: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) -LE e2e

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer (only what the
# tests need: no benchmarks, no developer tools; -O1 and line tables only, which is what the
# sanitizers' reports need and compiles and links markedly faster).
test-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_SANITIZE=ON \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
		-DLUMORA_BUILD_BENCH=OFF -DLUMORA_BUILD_TOOLS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	@cd $(SANITIZE_BUILD) && $(SANITIZER_LEAKS_ENV) ctest --output-on-failure -j$(JOBS) -L 'unit|e2e'
	@cd $(SANITIZE_BUILD) && $(if $(filter 1,$(GUI_LEAKS)),$(SANITIZER_LEAKS_ENV),$(SANITIZER_NO_LEAKS_ENV)) \
		ctest --output-on-failure -j$(JOBS) -L gui

bench: setup
	@cmake -S . -B $(BUILD) -DLUMORA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target lumora_bench lumora_batch_bench lumora lumora_startup_bench Lumora_Youtube_Downloader lumora_player_bench lumora_explorer_bench lumora_playlist_bench
	@$(BUILD)/bench/lumora_bench
	@$(BUILD)/bench/lumora_batch_bench
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench/lumora_explorer_bench
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench/lumora_playlist_bench
	@bench/engine_overhead.sh $(BUILD)/src/cli/lumora
	@bench/startup.sh $(BUILD)
	@bench/player.sh $(BUILD)

# The Debian package: build/lumora_<version>_<arch>.deb, installed with apt-get install ./….deb
package: build
	@cd $(BUILD) && cpack -G DEB

# Pictures of the window in both themes and several languages, under Xvfb.
screenshots: build
	@xvfb-run -a -s "-screen 0 1280x800x24" $(BUILD)/bin/lumora_screenshots $(BUILD)/screenshots

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD)
