# Entry points: `make run` starts the program, `make test` builds and runs every test.
# Both install what is missing first (scripts/setup).
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: setup configure build run cli test bench screenshots format clean

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@$(BUILD)/bin/Lumora_Youtube_Downloader

cli: build
	@$(BUILD)/src/cli/lumora $(ARGS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: setup
	@cmake -S . -B $(BUILD) -DLUMORA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target lumora_bench lumora lumora_startup_bench lumora_playlist_bench Lumora_Youtube_Downloader
	@$(BUILD)/bench/lumora_bench
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench/lumora_playlist_bench
	@bench/engine_overhead.sh $(BUILD)/src/cli/lumora
	@bench/startup.sh $(BUILD)

# Pictures of the window in both themes and several languages, under Xvfb.
screenshots: build
	@xvfb-run -a -s "-screen 0 1280x800x24" $(BUILD)/bin/lumora_screenshots $(BUILD)/screenshots

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD)
